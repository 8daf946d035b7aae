// The analysis windows open whole or not at all: one opened while another program holds the
// archive says why once and does not stay open; opened again once the file is free, it is whole.
// Their Help buttons open the help document at their own sections. Those that close on Esc from
// any of their controls, with a drop-down list open: Esc closes the list only, as the list's own
// key; the next Esc closes the window.
#include "WindowTestSupport.h"
#include "analysis/fRuoteSelection.h"
#include "archive/fMaster.h"
#include "archive/frmRicercaDettaglio.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "forms/mFunctionsWindows.h"
#include "runtime/Dates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QWindow>

using namespace windowtest;

namespace {

class WindowOpenings : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
    int visibleWheels()
    {
        ado::RecordsetPtr rs;
        EXPECT_TRUE(gConnection->rsOpen(rs, QStringLiteral("SELECT count(*) AS n FROM ruote WHERE isvisible=1")));
        return rs ? int(rs->value(QStringLiteral("n")).toDouble()) : -1;
    }
};

// What a window shows once it opened whole: its wheel list holds every visible wheel, its period
// boxes hold dates, its drop-down lists are filled. How many such parts it has.
int expectWhole(QWidget* w, int wheels, const char* form)
{
    int parts = 0;
    for (QListWidget* list : w->findChildren<QListWidget*>(QStringLiteral("lstRuote"))) {
        EXPECT_EQ(list->count(), wheels) << form;
        ++parts;
    }
    for (const char* name : {"dtpDa", "dtpA"})
        for (QLineEdit* box : w->findChildren<QLineEdit*>(QString::fromLatin1(name))) {
            EXPECT_TRUE(rt::readDate(box->text())) << form << ' ' << name << " \"" << box->text().toStdString() << '"';
            ++parts;
        }
    for (const char* name : {"cmbQtaNums", "cmbNumGiocate", "cmbColonne", "cmbGaranzia"})
        for (QComboBox* list : w->findChildren<QComboBox*>(QString::fromLatin1(name))) {
            EXPECT_GT(list->count(), 0) << form << ' ' << name;
            ++parts;
        }
    return parts;
}

// The ids of the document's elements.
QStringList sectionsOf(const QString& path)
{
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("\\bid=\"([^\"]+)\""));
    for (auto it = id.globalMatch(QString::fromUtf8(testsupport::readAll(path))); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}
// Esc pressed and released as a keyboard gives it, through the window system to `w`'s window.
void esc(QWidget* w) { QTest::keyClick(w->windowHandle(), Qt::Key_Escape); }

} // namespace

TEST_F(WindowOpenings, AWindowOpenedWhileTheFileIsHeldSaysWhyOnceAndOpensWholeOnceItIsFree)
{
    const int wheels = visibleWheels();
    ASSERT_GT(wheels, 0);
    const char* forms[] = {"fMarkov",   "fAI2",        "frmCirrato", "fDistanze", "frmAmbiTerni",
                           "fFrequenza", "fSistemi", "fMaster",    "fEstrattore"};
    for (const char* form : forms) {
        const QString name = QString::fromLatin1(form);
        boxes.shown.clear();
        {
            testsupport::DbLock held(archive->path(), testsupport::DbLock::Kind::Exclusive);
            ASSERT_TRUE(held.held());
            EXPECT_EQ(FormFactory::openForm(name, QStringLiteral("t")), nullptr) << form;
        }
        ASSERT_EQ(boxes.count(), 1u) << form << ": " << boxes.lines().join(u'\n').toStdString();
        EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << form;
        EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\nUn altro programma sta usando l'archivio: riprovare più tardi.")))
            << form << ": " << boxes.text(0).toStdString();
        EXPECT_TRUE(mFunctions::loadedForms().isEmpty()) << form;
        flushDeletes();
        QApplication::processEvents(); // the user's next action

        boxes.shown.clear();
        QWidget* w = FormFactory::openForm(name, QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        ASSERT_TRUE(waitFor([&] { return !mFunctions::loadedForms().isEmpty(); })) << form;
        EXPECT_EQ(boxes.lines(), QStringList()) << form;
        EXPECT_GT(expectWhole(w, wheels, form), 0) << form;
        ASSERT_TRUE(closeAllForms()) << form;
    }
}

// A draw's detail, opened from the search's list while another program holds the archive: it
// cannot read its draw, so it does not open; one box says why. Once the file is free it opens
// with the draw. The detail shows itself before it reads: taken at that read, the file leaves no
// detail behind, on screen or among the open windows.
TEST_F(WindowOpenings, ADetailThatCannotReadItsDrawDoesNotOpen)
{
    auto* search = qobject_cast<fMaster*>(FormFactory::openForm(QStringLiteral("fMaster"), QStringLiteral("t")));
    ASSERT_TRUE(search);
    click(part<QCheckBox>(search, "chkFilter"));
    QTest::keyClicks(part<QLineEdit>(search, "txtNumeri"), QStringLiteral("10"));
    part<QLineEdit>(search, "dtpDa")->setText(QStringLiteral("01/01/2025"));
    emit part<isButton>(search, "cmdCercaNumeri")->Click();
    ASSERT_TRUE(waitFor([&] { return !search->searchRunning(); }));
    ctlList* list = part<ctlList>(search, "listDate");
    ASSERT_GT(list->Rows(), 0);
    // The windows open, and the title each draw's detail gives itself once it read its draw; then
    // each detail on screen.
    const auto shown = [] {
        QStringList out;
        for (QWidget* w : mFunctions::loadedForms())
            out << mFunctions::formName(w) + u'|' + w->windowTitle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmRicercaDettaglio*>(w) && w->isVisible())
                out << QStringLiteral("on screen|") + w->windowTitle();
        return out;
    };
    const auto noDetail = [] {
        mFunctions::FrmCloseALL(QStringLiteral("frmRicercaDettaglio"), QString());
        flushDeletes();
    };
    expectHeldClicksSayWhyAndChangeNothing(boxes, archive->path(),
                                           {{"held before the detail opens", noDetail,
                                             [&](const std::function<void()>& hold) {
                                                 hold();
                                                 emit list->DblClick(1, 3);
                                             }},
                                            {"held at the detail's read of its draw", noDetail,
                                             [&](const std::function<void()>& hold) {
                                                 const AtDrawRead atRead(1, hold);
                                                 emit list->DblClick(1, 3);
                                             }}},
                                           shown);
    const QStringList opened = shown();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("frmRicercaDettaglio|Concorso N° "))) << opened[1].toStdString();
    EXPECT_TRUE(opened[2].startsWith(QStringLiteral("on screen|Concorso N° "))) << opened[2].toStdString();
}

// The Help buttons open the help document beside the program at their own window's section, and
// the document has a section for every window.
TEST_F(WindowOpenings, EachHelpButtonOpensTheDocumentAtItsWindowsSection)
{
    // The shipped setting names the document in the program folder, where the build puts it.
    SysParam.appPath = QStringLiteral(RUVELLO_BIN_DIR);
    ASSERT_TRUE(mMain::loadSysParam());
    const QString document = QStringLiteral(RUVELLO_BIN_DIR "/help/index.htm");
    const QStringList sections = sectionsOf(document);
    ASSERT_FALSE(sections.isEmpty()) << document.toStdString();
    EXPECT_EQ(sections, sectionsOf(testsupport::sourcePath(QStringLiteral("help/index.htm")))); // the build's copy is current

    const struct {
        const char* form;
        const char* section;
    } buttons[] = {
        {"fMaster", "cerca-estrazioni"}, {"fFrequenza", "frequenza"}, {"fSistemi", "sistemi"},
        {"frmCirrato", "cirrato"},       {"fAI2", "intelligenza-artificiale"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.form);
        QWidget* w = FormFactory::openForm(QString::fromLatin1(b.form), QStringLiteral("t"));
        ASSERT_NE(w, nullptr);
        auto* help = w->findChild<isButton*>(QStringLiteral("cmdHelp"));
        ASSERT_NE(help, nullptr);
        testsupport::ShellScope shell;
        emit help->Click();
        ASSERT_EQ(shell.opened.size(), 1);
        const QUrl url = shell.opened.front();
        EXPECT_EQ(url.adjusted(QUrl::RemoveFragment).toLocalFile(), document);
        EXPECT_EQ(url.fragment(), QString::fromLatin1(b.section));
        EXPECT_EQ(sections.count(QString::fromLatin1(b.section)), 1);
        w->close();
    }
    EXPECT_EQ(boxes.count(), 0u) << boxes.lines().join(u'\n').toStdString();

    // The windows without a Help button have their sections too, as do the main window and the update.
    for (const char* section : {"finestra-principale", "distanze-ambi", "distanze-ia", "markov", "esporta", "aggiorna"})
        EXPECT_EQ(sections.count(QString::fromLatin1(section)), 1) << section;
}

TEST_F(WindowOpenings, EscInAnOpenListClosesTheListOnlyAndTheNextOneTheWindow)
{
    const char* forms[] = {"fMaster", "fFrequenza", "fSistemi", "frmCirrato", "fRuoteSelection"};
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        QPointer<QWidget> w = qstrcmp(form, "fRuoteSelection") == 0
                                  ? new fRuoteSelection // the systems window's wheel picker
                                  : FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QPointer<QComboBox> list;
        for (QComboBox* c : w->findChildren<QComboBox*>())
            if (!list && c->isVisible() && c->isEnabled() && c->count() > 1)
                list = c;
        ASSERT_TRUE(list);
        list->setFocus();
        list->showPopup();
        ASSERT_TRUE(waitFor([&] { return list->view()->isVisible(); }));
        ASSERT_EQ(QApplication::activePopupWidget(), list->view()->window());

        esc(w);
        QCoreApplication::processEvents();
        flushDeletes();
        ASSERT_TRUE(w && list);
        EXPECT_FALSE(list->view()->isVisible());
        EXPECT_TRUE(w->isVisible());

        esc(w);
        EXPECT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull() || !w->isVisible();
        }));
        delete w.data();
    }
}
