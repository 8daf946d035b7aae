// What a screen reader hears without moving the focus: the main window's status line as it
// changes, and what a search or a run found, as the window shows it. Each is told as Orca speaks
// news from an object without the focus: an object of role Notification, named by the text, that
// becomes showing (Qt's bridge turns ObjectShow into object:state-changed:showing). Unnamed parts
// are named: the main window's "_" and "X", the splitter bars, the draw's detail window.
#include "AccessibleScope.h"
#include "WindowTestSupport.h"
#include "analysis/fFrequenza.h"
#include "analysis/fSistemi.h"
#include "archive/fMaster.h"
#include "archive/frmRicercaDettaglio.h"
#include "controls/Caption.h"
#include "controls/Splitter.h"
#include "controls/TextPane.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "mainwindow/fConsense.h"
#include "ui/AccessibleNews.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace windowtest;
using testsupport::AccessibleScope;

namespace {

class ScreenReaderNews : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
    // The news heard: the text of each notification that became showing.
    static QStringList told(const AccessibleScope& heard)
    {
        QStringList out;
        for (const AccessibleScope::Event& e : heard.of(QAccessible::ObjectShow))
            if (e.role == QAccessible::Notification)
                out << e.name;
        return out;
    }
    template <class W>
    W* open(const char* form, const char* tag)
    {
        return qobject_cast<W*>(FormFactory::openForm(QString::fromLatin1(form), QString::fromLatin1(tag)));
    }
};

// Each new text of the status line is heard as Orca hears an object without the focus: a
// notification of the main window, named by the text, becomes showing, after its name was told
// changed (so that a screen reader that kept its last name reads the new one). The status line
// itself is told renamed, with its new name. Emptied, or written again the same, it tells nothing.
TEST_F(ScreenReaderNews, TheStatusLineIsHeardAsItChanges)
{
    loadMain();
    main->show();
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    Caption* status = part<Caption>(main, "capStatBar");
    for (const QString& text : {QStringLiteral("Addestramento delle reti neurali in corso, attendere..."),
                                QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti...")}) {
        SCOPED_TRACE(text.toStdString());
        heard.events.clear();
        mFuncApp::StBarMessage(text, QStringLiteral("ricerca"));
        const auto shown = heard.of(QAccessible::ObjectShow);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].role, QAccessible::Notification);
        EXPECT_EQ(shown[0].name, text);
        ASSERT_TRUE(shown[0].object);
        EXPECT_EQ(static_cast<QWidget*>(shown[0].object)->window(), main.data()) << "a notice of the main window";
        EXPECT_FALSE(static_cast<QWidget*>(shown[0].object)->isVisible()) << "nothing shows on screen";
        // The notice's new name is told before it shows.
        std::vector<QAccessible::Event> order;
        for (const AccessibleScope::Event& e : heard.events)
            if (e.object == shown[0].object)
                order.push_back(e.type);
        EXPECT_EQ(order, (std::vector<QAccessible::Event>{QAccessible::NameChanged, QAccessible::ObjectShow}));
        // The status line's own change of name carries the new name.
        const auto renamed = heard.of(QAccessible::NameChanged, text);
        ASSERT_FALSE(renamed.empty());
        EXPECT_TRUE(std::any_of(renamed.begin(), renamed.end(), [&](const AccessibleScope::Event& e) {
            return e.object == status && e.role == QAccessible::StaticText;
        }));
    }
    heard.events.clear();
    mFuncApp::StBarMessage(QStringLiteral("ATTENDERE: Ricerca delle ruote convergenti..."), QStringLiteral("ricerca"));
    mFuncApp::StBarMessage(QString());
    EXPECT_EQ(told(heard), QStringList{});
    EXPECT_EQ(status->caption(), QString());
}

// "Cerca" in "Estrazioni" is heard with the count its list's caption shows.
TEST_F(ScreenReaderNews, ASearchInEstrazioniIsHeardWithItsCount)
{
    loadMain();
    main->show();
    QPointer<fMaster> w = open<fMaster>("fMaster", "Storico");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->searchRunning(); }));
    AccessibleScope heard;
    part<QLineEdit>(w, "dtpDa")->setText(QStringLiteral("01/01/2023"));
    part<QLineEdit>(w, "dtpA")->setText(QStringLiteral("31/12/2023"));
    emit part<isButton>(w, "cmdCercaNumeri")->Click();
    ASSERT_TRUE(waitFor([&] { return !w->searchRunning(); }));
    const QString count = part<Caption>(w, "capDate")->caption();
    ASSERT_TRUE(count.startsWith(QStringLiteral("Trovate "))) << count.toStdString();
    EXPECT_EQ(part<ctlList>(w, "listDate")->Rows(), count.split(u' ')[1].toInt());
    // The status line's "Elaborazione in corso..." first, then the count, from the search's window.
    EXPECT_EQ(told(heard), (QStringList{QStringLiteral("Elaborazione in corso...Attendere..."), count}));
    const auto shown = heard.of(QAccessible::ObjectShow, count);
    const auto notice = std::find_if(shown.begin(), shown.end(), [](const AccessibleScope::Event& e) {
        return e.role == QAccessible::Notification;
    });
    ASSERT_NE(notice, shown.end());
    EXPECT_EQ(static_cast<QWidget*>(notice->object)->window(), w.data()) << "a notice of the search's window";
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// "Elabora" in "Frequenza" is heard with the top of its ranking, as its list shows it: each
// column's title with its value.
TEST_F(ScreenReaderNews, ARunOfFrequenzaIsHeardWithTheTopOfItsRanking)
{
    loadMain();
    main->show();
    QPointer<fFrequenza> w = open<fFrequenza>("fFrequenza", "Frequenze");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->loadRunning(); }));
    AccessibleScope heard;
    emit part<isButton>(w, "cmdCercaNumeri")->Click();
    ASSERT_TRUE(waitFor([&] { return !w->loadRunning(); }));
    ctlList* top = part<ctlList>(w, "lstTopTen");
    ASSERT_GE(top->Rows(), 1);
    const QString first = QStringLiteral("RIT. %1, RUOTA %2, NUMERO %3")
                              .arg(top->cell(1, 2).text(), top->cell(1, 3).text(), top->cell(1, 4).text());
    EXPECT_EQ(told(heard), (QStringList{QStringLiteral("Elaborazione in corso...Attendere..."), first}));
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// "Sistema integrale" in "Sistemi" is heard with the count of combinations its caption shows.
TEST_F(ScreenReaderNews, AnIntegralSystemIsHeardWithItsCount)
{
    QPointer<fSistemi> w = open<fSistemi>("fSistemi", "Sistemi");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->running(); }));
    AccessibleScope heard;
    part<ctlNumSel>(w, "ctlNumbers")->SetNumbersFromStr(QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    part<QLineEdit>(w, "txtNColonne")->setText(QStringLiteral("3"));
    emit part<isButton>(w, "cmdSisIntegrale")->Click();
    EXPECT_EQ(part<Caption>(w, "capNCombiFound")->caption(), QStringLiteral("120 combinazioni."));
    EXPECT_EQ(told(heard), QStringList{QStringLiteral("120 combinazioni.")});
    EXPECT_EQ(boxes.lines(), QStringList{});
}

// The notice that has a text heard never shows, however its window is shown again, and never
// takes a click: a click on the window's corner reaches the control there.
TEST_F(ScreenReaderNews, TheNoticeNeverShowsNorTakesAClick)
{
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    for (const bool toldFirst : {true, false}) {
        SCOPED_TRACE(toldFirst ? "told before its window shows" : "told, its window shown again");
        QWidget window;
        window.resize(300, 200);
        auto* corner = new QPushButton(QStringLiteral("Cerca"), &window);
        corner->setGeometry(0, 0, 120, 40);
        int clicks = 0;
        QObject::connect(corner, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
        if (toldFirst)
            ui::announce(corner, QStringLiteral("Trovate 7 estrazioni."));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (!toldFirst) {
            ui::announce(corner, QStringLiteral("Trovate 7 estrazioni."));
            window.hide();
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        auto* notice = window.findChild<QWidget*>(QStringLiteral("accessibleNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_FALSE(notice->isVisible());
        EXPECT_EQ(window.childAt(10, 10), corner);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks, 1) << "the click on the corner was taken";
    }
}

// Nothing is told while no assistive technology listens: no notice is made.
TEST_F(ScreenReaderNews, NothingIsToldWhileNoScreenReaderListens)
{
    loadMain();
    main->show();
    ASSERT_FALSE(AccessibleScope::active());
    mFuncApp::StBarMessage(QStringLiteral("Elaborazione in corso...Attendere..."));
    EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("accessibleNotice")), nullptr);
}

// The notice and the windows' reports are read line by line: each read-only pane keeps a caret
// that Down moves, and stays read-only.
TEST_F(ScreenReaderNews, TheNoticeAndTheReportsHaveACaret)
{
    const auto expectCaret = [](QPlainTextEdit* pane, const std::string& where) {
        EXPECT_TRUE(pane->isReadOnly()) << where;
        EXPECT_TRUE(pane->textInteractionFlags() & Qt::TextSelectableByKeyboard) << where;
        const QString text = pane->toPlainText();
        pane->moveCursor(QTextCursor::Start);
        QTest::keyClick(pane, Qt::Key_Down);
        if (pane->document()->blockCount() > 1)
            EXPECT_EQ(pane->textCursor().blockNumber(), 1) << where;
        QTest::keyClicks(pane, QStringLiteral("x"));
        EXPECT_EQ(pane->toPlainText(), text) << where;
    };
    fConsense notice;
    notice.show();
    expectCaret(part<TextPane>(&notice, "txtAvviso"), "fConsense");
    int reports = 0;
    for (const char* form : {"fMaster", "fSistemi", "fAI2"}) {
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents();
        for (TextPane* pane : w->findChildren<TextPane*>())
            if (pane->isReadOnly()) {
                ++reports;
                expectCaret(pane, std::string(form) + '.' + pane->objectName().toStdString());
            }
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_GE(reports, 3);
}

// Space on "Riduci a icona" collapses the main window and is heard: the keyboard goes to the one
// control left on screen, "Ripristina", told once as the focus. Collapsed, Tab and Shift+Tab stop
// only there (not on "Riduci a icona" and "Chiudi", outside the window); Space on "Ripristina"
// brings the window back with the keyboard on "Riduci a icona" again.
TEST_F(ScreenReaderNews, CollapsingTheMainWindowIsHeardAndLeavesOneStop)
{
    AccessibleScope heard;
    ASSERT_TRUE(AccessibleScope::active());
    loadMain();
    main->showFromStartup();
    ASSERT_TRUE(waitFor([this] { return main->isActiveWindow(); }));
    auto* minimize = part<QPushButton>(main, "cmdCapMinimize");
    auto* menu = part<isButton>(main, "cmdMenu");
    minimize->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    heard.events.clear();
    QTest::keyClick(minimize, Qt::Key_Space);
    ASSERT_TRUE(main->isCollapsed());
    EXPECT_EQ(QApplication::focusWidget(), menu);
    QStringList focus;
    for (const AccessibleScope::Event& e : heard.of(QAccessible::Focus))
        focus << e.name;
    EXPECT_EQ(focus, QStringList{QStringLiteral("Ripristina")});
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Tab ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), menu) << "Tab left the only control shown for "
                                                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    for (const char* name : {"cmdCapMinimize", "cmdCapExit"})
        EXPECT_FALSE(part<QPushButton>(main, name)->isVisible()) << name << " is a stop outside the window";
    QTest::keyClick(menu, Qt::Key_Space);
    ASSERT_FALSE(main->isCollapsed());
    EXPECT_EQ(QApplication::focusWidget(), minimize);
    EXPECT_TRUE(minimize->isVisible());
    EXPECT_TRUE(part<QPushButton>(main, "cmdCapExit")->isVisible());
    EXPECT_FALSE(menu->isVisible());
}

// The main window's "_" and "X" are read by what they do, and so is the menu button of the
// collapsed window (a picture only).
TEST_F(ScreenReaderNews, TheMainWindowsCaptionButtonsAreReadByWhatTheyDo)
{
    loadMain();
    main->show();
    main->cmdCapMinimize_Click();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(part<isButton>(main, "cmdMenu"));
    EXPECT_EQ(menu->role(), QAccessible::Button);
    EXPECT_EQ(menu->text(QAccessible::Name), QStringLiteral("Ripristina"));
    main->cmdMenu_Click();
    const struct {
        const char* button;
        const char* name;
    } cases[] = {{"cmdCapMinimize", "Riduci a icona"}, {"cmdCapExit", "Chiudi"}};
    for (const auto& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part<QPushButton>(main, c.button));
        EXPECT_EQ(a->role(), QAccessible::Button) << c.button;
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.name)) << c.button;
    }
    EXPECT_EQ(part<QPushButton>(main, "cmdCapMinimize")->text(), QStringLiteral("_")) << "the caption stays";
    EXPECT_EQ(part<QPushButton>(main, "cmdCapExit")->text(), QStringLiteral("X"));
}

// Every splitter bar of the windows is a separator named "Divisore" that takes no focus: a click
// on it leaves the keyboard where it was.
TEST_F(ScreenReaderNews, TheSplitterBarsAreNamedAndTakeNoFocus)
{
    int bars = 0;
    for (const char* form : {"fMaster", "fFrequenza", "fSistemi", "frmAmbiTerni", "fDistanze", "fAI2", "frmCirrato",
                             "fMarkov"}) {
        QPointer<QWidget> w = FormFactory::openForm(QString::fromLatin1(form), QStringLiteral("t"));
        ASSERT_TRUE(w) << form;
        QApplication::processEvents();
        for (Splitter* s : w->findChildren<Splitter*>()) {
            ++bars;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(s->bar());
            EXPECT_EQ(a->role(), QAccessible::Separator) << form;
            EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Divisore")) << form;
            EXPECT_EQ(s->bar()->focusPolicy(), Qt::NoFocus) << form;
        }
        w->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return w.isNull();
        }));
    }
    EXPECT_GE(bars, 7);

    QPointer<fFrequenza> w = open<fFrequenza>("fFrequenza", "Frequenze");
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitFor([&] { return !w->loadRunning() && w->isActiveWindow(); }));
    auto* from = part<QLineEdit>(w, "dtpDa");
    from->setFocus();
    QWidget* bar = part<Splitter>(w, "Splitter1")->bar();
    const QPoint middle = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
    EXPECT_EQ(QApplication::focusWidget(), from);
}

// The draw's detail window is read as a window named by its title, not as a pane.
TEST_F(ScreenReaderNews, TheDrawsDetailIsAWindowNamedByItsTitle)
{
    frmRicercaDettaglio detail;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&detail);
    EXPECT_EQ(a->role(), QAccessible::Window);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Dettaglio Estrazione"));
}

} // namespace
