/*
 * Tests three small windows: the wheel-group picker frmZozuz, the notice fConsense and the about
 * box fInfo. Each part has its own fixture on top of WindowTest, and finds controls by object name
 * with part<>(), so renaming a control breaks the lookups. The picker tests also follow the main
 * window's topmost flag, which the picker takes away while it is up and gives back when it closes.
 * Windows that block in a modal loop are driven by a zero-delay timer queued before the blocking
 * call.
 */
#include "WindowTestSupport.h"
#include "HookScopes.h"
#include "PasteIntoPanes.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "mainwindow/fConsense.h"
#include "mainwindow/fInfo.h"
#include "mainwindow/frmZozuz.h"
#include "runtime/Shell.h"
#include "ui/look/Fonts.h"

#include <optional>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>

using namespace windowtest;

namespace {

// ---- Wheel-group picker ----

class Picker : public WindowTest {
protected:
    // Reads the flag from the window itself, not from the switch, since the tests are about the
    // state the picker changes.
    bool mainTopmost() const { return main->windowFlags() & Qt::WindowStaysOnTopHint; }
    // The main window's "On Top" switch, clicked as the user clicks it.
    void setOnTop(bool onTop)
    {
        // click() toggles the box and emits clicked(), which setChecked() would not. The
        // comparison keeps a box that already has the wanted state from being toggled out of it.
        QCheckBox* box = part<QCheckBox>(main, "chkOnTop");
        if (box->isChecked() != onTop)
            box->click();
    }
    // The main window up, with "On Top" as given.
    void showMain(bool onTop)
    {
        loadMain();
        main->showFromStartup();
        setOnTop(onTop);
        // An ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
        // test goes on.
        ASSERT_EQ(mainTopmost(), onTop);
    }
};

TEST_F(Picker, DesignAndLook)
{
    showMain(true);
    // The picker is never shown in this test, so the topmost check at the end holds from
    // construction on, before any show().
    frmZozuz p;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Seleziona un gruppo di ruote ZOZUZ"));
    // At 15 twips to a pixel, 3810 / 15 = 254 and 1755 / 15 = 117.
    EXPECT_EQ(p.size(), QSize(254, 117)); // 3810 x 1755 twips
    QRadioButton* roma = part<QRadioButton>(&p, "optZozuz0");
    QRadioButton* milano = part<QRadioButton>(&p, "optZozuz1");
    isButton* ok = part<isButton>(&p, "cmdOK");
    isButton* cancel = part<isButton>(&p, "cmdCancel");
    EXPECT_EQ(roma->text(), QStringLiteral("ROMA (RM-CA-FI-RN)"));
    EXPECT_EQ(milano->text(), QStringLiteral("MILANO (MI-GE-TO-VE)"));
    EXPECT_EQ(part<QRadioButton>(&p, "optZozuz2")->text(), QStringLiteral("NAPOLI (NA-BA-PA)"));
    EXPECT_TRUE(roma->isChecked());
    EXPECT_EQ(ok->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(cancel->Caption(), QStringLiteral("Annulla"));
    // The shared looks of the window.
    EXPECT_EQ(milano->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(milano->font().family(), QStringLiteral("Verdana"));
    for (isButton* b : {ok, cancel}) {
        EXPECT_EQ(b->Style(), 8);
        EXPECT_EQ(b->HighlightColor(), 0x80C0FFu);
        EXPECT_EQ(b->MaskColor(), 0x0080FFu);
    }
    // While it is up the main window is not topmost.
    EXPECT_FALSE(mainTopmost());
}

TEST_F(Picker, EachWayOfClosingGivesItsResultAndRestoresTheMainWindow)
{
    // Cases that do not select must leave both results at rest: b_Selected false and the group
    // string empty. OkAtOnce touches no radio button, so it gives the group of the button checked
    // by default, ROMA.
    enum class Way { OkAtOnce, OkNapoli, OkMilano, Cancel, CloseBox, Escape };
    struct Case {
        Way way;
        bool selected;
        QString group;
    } cases[] = {
        {Way::OkAtOnce, true, QStringLiteral("RM,CA,FI,RN")}, {Way::OkNapoli, true, QStringLiteral("NA,BA,PA")},
        {Way::OkMilano, true, QStringLiteral("MI,GE,TO,VE")}, {Way::Cancel, false, QString()},
        {Way::CloseBox, false, QString()},                   {Way::Escape, false, QString()},
    };
    showMain(false);
    // Both starting states are needed: with false alone, a picker that never restored the flag
    // would pass, and with true alone, one that always set it would.
    for (bool onTop : {false, true}) {
        setOnTop(onTop);
        for (const Case& c : cases) {
            // A scoped enum has no stream output, so the failure messages carry its number,
            // counted from 0 for OkAtOnce.
            const int way = int(c.way);
            frmZozuz p;
            QRadioButton* napoli = part<QRadioButton>(&p, "optZozuz2");
            p.show();
            EXPECT_FALSE(mainTopmost()) << way;
            switch (c.way) {
            case Way::OkAtOnce: p.cmdOK_Click(); break;
            case Way::OkNapoli: napoli->click(); p.cmdOK_Click(); break;
            case Way::OkMilano: part<QRadioButton>(&p, "optZozuz1")->click(); p.cmdOK_Click(); break;
            // Another group is picked before cancelling, so a choice leaking out of a cancelled
            // picker would show up as "NA,BA,PA" instead of an empty string.
            case Way::Cancel: napoli->click(); p.cmdCancel_Click(); break;
            case Way::CloseBox: napoli->click(); p.close(); break;
            case Way::Escape: QTest::keyClick(&p, Qt::Key_Escape); break;
            }
            EXPECT_FALSE(p.isVisible()) << way;
            EXPECT_EQ(p.b_Selected, c.selected) << way;
            EXPECT_EQ(p.s_ruote_selected, c.group) << way;
            // The picker is still in scope here, so the flag has to come back on closing and not
            // only in the destructor.
            EXPECT_EQ(mainTopmost(), onTop) << way << " on top " << onTop;
        }
    }
}

// Windows below the main window's layer open the picker by its form name.
TEST_F(Picker, ModalPickerByFormNameAndTheCallerTickingTheGroup)
{
    showMain(true);
    QListWidget wheels;
    wheels.setSelectionMode(QAbstractItemView::MultiSelection);
    ASSERT_TRUE(mDB::CaricaListaRuote(&wheels));
    // Rows selected beforehand: the list expected below holds only the three wheels of the group,
    // so ticking a group must also clear selected rows outside it.
    wheels.item(0)->setSelected(true);
    wheels.item(7)->setSelected(true);
    // Queued before PickZozuzGroup() blocks, the lambda runs inside the picker's own event loop.
    // Finding the picker through activeModalWidget() also proves that it was opened modally.
    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<frmZozuz*>(QApplication::activeModalWidget());
        ASSERT_TRUE(p);
        EXPECT_FALSE(mainTopmost());
        part<QRadioButton>(p, "optZozuz2")->click();
        click(part<isButton>(p, "cmdOK"));
    });
    const std::optional<QString> group = mFuncApp::PickZozuzGroup();
    ASSERT_TRUE(group);
    mFuncApp::LstCheckRuoteByAlias(&wheels, *group);
    // The codes come back in another order than the picker's own "NA,BA,PA".
    EXPECT_EQ(mFuncApp::ListSelectedToCsv(&wheels, false, true), QStringLiteral("BA,NA,PA"));
    EXPECT_TRUE(mainTopmost());

    QTimer::singleShot(0, [&] {
        auto* p = qobject_cast<frmZozuz*>(QApplication::activeModalWidget());
        ASSERT_TRUE(p);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    // A dismissed picker gives an empty optional, so the caller can tell it from a chosen group.
    EXPECT_FALSE(mFuncApp::PickZozuzGroup());
    EXPECT_TRUE(mainTopmost());
}

// A picker still up when the main window closes: when it goes, the closed main window stays
// hidden and out of the topmost state.
TEST_F(Picker, PickerEndingAfterTheMainWindowClosedLeavesItClosed)
{
    showMain(true);
    frmZozuz p;
    p.show();
    ASSERT_TRUE(main->close());
    // The picker's closing code runs while the main window object still exists but is already
    // closed. The checks below dereference main, so they depend on this.
    ASSERT_FALSE(main.isNull()); // destroyed later, by the event loop
    p.cmdCancel_Click();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(mainTopmost());
}

// showMain() is not called here, so there is no topmost state to take away or restore, and the
// default group must still come through.
TEST_F(Picker, WithoutAMainWindowThePickerStillWorks)
{
    frmZozuz p;
    p.show();
    p.cmdOK_Click();
    EXPECT_EQ(p.s_ruote_selected, QStringLiteral("RM,CA,FI,RN"));
    EXPECT_EQ(boxes.count(), 0u);
}

// ---- Notice ----

class Notice : public WindowTest {};

TEST_F(Notice, TextByteForByte)
{
    const QString t = fConsense::noticeText();
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    // Splitting after the last CR LF leaves an empty 20th piece, index 19. The three index groups
    // below (empty, ending in a blank, not ending in one) together cover indexes 0 to 18 once
    // each.
    ASSERT_EQ(lines.size(), 20); // 19 lines, each ended by CR LF
    EXPECT_EQ(lines[19], QString());
    for (int empty : {2, 11, 14, 17})
        EXPECT_EQ(lines[empty], QString()) << empty;
    // Lines that end with blanks.
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("reale. ")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("d'azzardo. ")));
    EXPECT_TRUE(lines[7].endsWith(QStringLiteral("colpa grave,  ")));
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral("dell'attivita', ")));
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral("indiretto, ")));
    EXPECT_TRUE(lines[16].endsWith(QStringLiteral("computer. ")));
    for (int i : {0, 1, 3, 6, 10, 12, 13, 15, 18})
        EXPECT_FALSE(lines[i].endsWith(u' ')) << i;
    // Compared as UTF-8 bytes because this line holds a typographic apostrophe (E2 80 99) and an
    // accented capital E (C3 88), unlike the plain apostrophes in the other lines checked here.
    EXPECT_EQ(lines[12].toUtf8(), QByteArray("IL GIOCO PUO\xE2\x80\x99 PROVOCARE DIPENDENZA ED \xC3\x88 VIETATO AI MINORI DI 18 ANNI"));
    EXPECT_EQ(lines[16], QStringLiteral("Se il licenziatario non concorda, deve premere l'apposito bottone \"NON sono d'accordo\" per terminare il "
                                        "programma e disinstallarlo dal proprio computer. "));
    EXPECT_EQ(lines[18], QStringLiteral("Per maggiori informazioni leggere la licenza d'uso cliccando sul link sottostante: \"Licenza d' uso\""));
    // size() counts UTF-16 units and includes the 19 CR LF pairs, 38 units. Any edit to the
    // wording changes the hash below, and usually this number too.
    EXPECT_EQ(t.size(), 1329);
    // The whole text, as transcribed separately from the notice, in UTF-8.
    EXPECT_EQ(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha1).toHex(),
              QByteArray("7febfe4d4fb6361277504c30c11f0eb5fb33ff43"));
}

TEST_F(Notice, Window)
{
    fConsense n;
    EXPECT_EQ(n.windowTitle(), QStringLiteral("Avviso all'utente"));
    EXPECT_EQ(n.size(), QSize(589, 352)); // 8835 x 5280 twips
    EXPECT_EQ(part<Caption>(&n, "capTitle")->caption(), QStringLiteral("AVVISO ALL'UTENTE"));
    QPlainTextEdit* text = part<QPlainTextEdit>(&n, "txtAvviso");
    EXPECT_TRUE(text->isReadOnly());
    // QPlainTextEdit hands its text back with a bare LF between blocks, so the CR LF pairs are
    // reduced before comparing.
    EXPECT_EQ(text->toPlainText(), fConsense::noticeText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(text->font().bold());
    EXPECT_EQ(part<isButton>(&n, "cmdAccetto")->Caption(), QStringLiteral("Sono d'accordo"));
    EXPECT_EQ(part<isButton>(&n, "cmdNonAccetto")->Caption(), QStringLiteral("NON sono d'accordo"));
    // The window has not been shown, so isVisible() would be false for any child. isVisibleTo()
    // tells whether the button would appear along with its window.
    EXPECT_FALSE(part<isButton>(&n, "cmdLicenza")->isVisibleTo(&n));
    EXPECT_FALSE(n.bAccepted);
}

// The nineteen lines show whole (no scrolling), in the design's frame: a fixed border and a close
// box, no minimise or maximise box.
TEST_F(Notice, ShowsItsLinesWholeInTheDesignsFrame)
{
    fConsense n;
    n.show();
    // Lets pending show and layout events run, so that the scroll bar range and cursor rectangle
    // below reflect the final geometry.
    QApplication::processEvents();
    QPlainTextEdit* text = part<QPlainTextEdit>(&n, "txtAvviso");
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(text->verticalScrollBar()->isVisible());
    QTextCursor end(text->document());
    end.movePosition(QTextCursor::End);
    // The end position lies on the empty block after the last line break, so even that one has to
    // fit. cursorRect() is in viewport coordinates, hence the comparison with the viewport's
    // height.
    EXPECT_LE(text->cursorRect(end).bottom(), text->viewport()->height());
    EXPECT_TRUE(text->font().bold());
    // QFontInfo reports the font really in use, while font() gives only the one requested.
    EXPECT_EQ(QFontInfo(text->font()).family(), ui::substituteFamily(QStringLiteral("Arial")));
    // A range, not a fixed size, leaves room for text shrunk to fit. A font sized in pixels would
    // report -1 and fail the lower bound.
    EXPECT_LE(text->font().pointSizeF(), 8.25);
    EXPECT_GT(text->font().pointSizeF(), 6);

    const Qt::WindowFlags frame = n.windowFlags();
    // The type is a multi-bit value inside the flags, so it is masked out and compared whole. The
    // hints are single bits and can be tested one by one.
    EXPECT_EQ(frame & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(frame.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(frame.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(frame.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(frame.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(n.minimumSize(), n.maximumSize());
}

TEST_F(Notice, EachWayOfClosing)
{
    enum class Way { Accept, Decline, CloseBox };
    for (Way way : {Way::Accept, Way::Decline, Way::CloseBox}) {
        fConsense n;
        // exec() blocks until the notice closes, so the action is queued first. With the notice as
        // context object, the timer cannot fire after it is destroyed.
        QTimer::singleShot(0, &n, [&] {
            switch (way) {
            case Way::Accept: click(part<isButton>(&n, "cmdAccetto")); break;
            case Way::Decline: click(part<isButton>(&n, "cmdNonAccetto")); break;
            case Way::CloseBox: n.close(); break;
            }
        });
        n.exec();
        EXPECT_FALSE(n.isVisible());
        // Only the accept button sets bAccepted; the close box counts as a refusal, just like the
        // decline button.
        EXPECT_EQ(n.bAccepted, way == Way::Accept) << int(way);
    }
}

// Nothing on the clipboard, pasted into the notice's text pane.
TEST_F(Notice, AnEmptyClipboardPastesNothing)
{
    fConsense n;
    n.show();
    pastetest::expectPanesIgnoreAnEmptyClipboard(&n);
}

// ---- About ----

class About : public WindowTest {};

TEST_F(About, TextsAndTheWebSite)
{
    // Set before the window is built, because the caption checked below contains this title after
    // "Welcome to ".
    mFunctions::setApplicationTitle(QStringLiteral("Ruvello VIZU v4.0.0"));
    SysParam.httpRoot = QStringLiteral("https://example.org/ruvello");
    QList<QUrl> opened;
    // The optional lets the hook end at reset(), before the checks. The list it fills by reference
    // is declared first, so it outlives the hook.
    std::optional<testsupport::ShellScope> shellHook;
    shellHook.emplace([&](const QUrl& u) {
        opened << u;
        return true;
    });
    fInfo a;
    EXPECT_EQ(a.windowTitle(), QStringLiteral("Info"));
    EXPECT_EQ(a.size(), QSize(339, 199)); // 5085 x 2985 twips
    EXPECT_EQ(part<Caption>(&a, "capTitle")->caption(), QStringLiteral("Welcome to Ruvello VIZU v4.0.0"));
    EXPECT_EQ(part<QLabel>(&a, "lblProduct")->text(), QStringLiteral("RUVELLO"));
    EXPECT_EQ(part<QLabel>(&a, "lblThanks")->text(), QStringLiteral("Grazie per aver scelto Ruvello"));
    a.cmdSito_Click();
    a.cmdLicenza_Click();
    shellHook.reset();
    // An ASSERT, since the lines below index both entries. The root has no trailing slash; the
    // licence address is the root followed by "/licenza.htm".
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/ruvello")));
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://example.org/ruvello/licenza.htm")));
}

TEST_F(About, EscClosesIt)
{
    fInfo a;
    a.show();
    // Press and release are sent apart, as keyClick() would hide which one closes the window. The
    // press must leave it open, unlike a plain QDialog, which rejects on the press of Escape.
    QTest::keyPress(&a, Qt::Key_Escape);
    EXPECT_TRUE(a.isVisible());
    QTest::keyRelease(&a, Qt::Key_Escape);
    EXPECT_FALSE(a.isVisible());
}

} // namespace
