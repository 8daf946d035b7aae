// The program's own wiring of the main window: "Aggiorna estr." runs the archive update.
#include "LocalHttpServer.h"
#include "WindowTestSupport.h"
#include "controls/isButton.h"
#include "mainwindow/ProgramWindows.h"
#include "update/UpdateSettings.h"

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
