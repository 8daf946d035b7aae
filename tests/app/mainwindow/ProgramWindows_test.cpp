// The program's own wiring of the main window: "Aggiorna estr." runs the archive update.
#include "LocalHttpServer.h"
#include "WindowTestSupport.h"
#include "controls/isButton.h"
#include "mainwindow/ProgramWindows.h"
#include "update/UpdateSettings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace windowtest;

namespace {
class ProgramWiring : public WindowTest {
protected:
    void TearDown() override
    {
        resetUpdateSettings();
        WindowTest::TearDown();
    }
};
} // namespace

TEST_F(ProgramWiring, AggiornaEstrDownloadsTheOperatorsArchive)
{
    testhttp::LocalHttpServer server;
    server.set(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip"), {404, "<html>not here</html>"});
    UpdateSettings settings = buildUpdateSettings();
    settings.archiveUrl = server.url(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip"));
    setUpdateSettings(settings);
    mMain::setProgramFolder(db.folder());

    ProgramWindows::install();
    loadMain();
    emit part<isButton>(main, "cmdUpdate")->Click(); // "Aggiorna estr."
    EXPECT_EQ(server.hits(QStringLiteral("/STORICO_ESTRAZIONI_LOTTO/storico.zip")), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.text(0), QStringLiteral("Errore durante lo scaricamento degli aggiornamenti"));

    // The update is done with the connector: closing the program releases it.
    std::weak_ptr<cConnectionDB> connector = gConnection;
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(connector.expired());
}

TEST_F(ProgramWiring, TheProgramIsCalledRuvello)
{
    ProgramWindows::install();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("Ruvello"));
}

// The boxes' standard buttons read Italian whatever the machine's locale (the tests run in C).
TEST_F(ProgramWiring, BoxButtonsReadItalian)
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_it.qm")))
        GTEST_SKIP() << "Qt's Italian translation is not installed (Debian package qt6-translations-l10n)";
    ProgramWindows::install();
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    auto shown = [&](QMessageBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
    EXPECT_EQ(shown(QMessageBox::Yes), QStringLiteral("Sì"));
    EXPECT_EQ(shown(QMessageBox::No), QStringLiteral("No"));
    EXPECT_EQ(shown(QMessageBox::Ok), QStringLiteral("OK"));
}
