// Every window is used by keyboard alone: Tab walks through all its enabled controls, one stop
// each (a list or grid is one stop), and comes back round to the first; Shift+Tab walks the same
// round backwards. Controls that use Tab themselves (the draw grid while a draw is typed, a text
// pane) are left with Ctrl+Tab and Ctrl+Shift+Tab.
#include "WindowTestSupport.h"
#include "ArchiveText.h"
#include "analysis/fRuoteSelection.h"
#include "archive/frmRicercaDettaglio.h"
#include "cirrato/window/fCirratoDetail.h"
#include "controls/ctlGridNum.h"
#include "mainwindow/fConsense.h"
#include "mainwindow/fInfo.h"
#include "mainwindow/frmZozuz.h"
#include "markov/window/fAboutMarkov.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <algorithm>
#include <string>
#include <vector>

using namespace windowtest;

namespace {

// A control as a failure names it: its name, or its class within its parent's name.
std::string nameOf(const QWidget* w)
{
    if (!w)
        return "(nothing)";
    if (!w->objectName().isEmpty())
        return w->objectName().toStdString();
    const QWidget* p = w->parentWidget();
    return std::string(w->metaObject()->className()) + " in " + (p ? nameOf(p) : std::string("(none)"));
}

std::string namesOf(std::vector<QWidget*> ws, bool sorted)
{
    std::vector<std::string> names;
    for (const QWidget* w : ws)
        names.push_back(nameOf(w));
    if (sorted)
        std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names)
        out += n + "; ";
    return out;
}

// Of a group of option buttons, Tab stops at the one picked (the first while none is); the arrows
// move among them.
bool optionPassedOver(const QWidget* w)
{
    const auto* option = qobject_cast<const QRadioButton*>(w);
    if (!option || !option->group())
        return false;
    const QButtonGroup* group = option->group();
    return option != (group->checkedButton() ? group->checkedButton() : group->buttons().front());
}

// The controls of `window` Tab is to stop at: shown, enabled, taking the focus by Tab and not
// handing it on to another.
std::vector<QWidget*> tabStops(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && !optionPassedOver(w))
            stops.push_back(w);
    return stops;
}

// Where the focus is after each of `steps` presses of Tab (or Shift+Tab, as the desktop sends it),
// typed as the user types them, to the control that has the focus. Each control Tab reaches is on
// screen within its window, where its focus mark can be seen.
std::vector<QWidget*> walk(int steps, bool forward)
{
    std::vector<QWidget*> seen;
    for (int i = 0; i < steps; ++i) {
        QWidget* at = QApplication::focusWidget();
        if (!at)
            break;
        QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* reached = QApplication::focusWidget();
        seen.push_back(reached);
        if (reached) {
            const QRect place(reached->mapTo(reached->window(), QPoint()), reached->size());
            EXPECT_TRUE(reached->window()->rect().intersects(place)) << nameOf(reached) << " has the focus out of sight";
        }
    }
    return seen;
}

// Tab walks once round `window` through each of its stops, and Shift+Tab the same round back.
void expectTabWalksRound(QWidget* window)
{
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
    std::vector<QWidget*> stops = tabStops(window);
    ASSERT_FALSE(stops.empty());
    QWidget* first = QApplication::focusWidget();
    if (std::find(stops.begin(), stops.end(), first) == stops.end()) {
        // A window that opens with the focus on none of its controls gives it by Tab.
        QTest::keyClick(window, Qt::Key_Tab);
        first = QApplication::focusWidget();
    }
    ASSERT_NE(std::find(stops.begin(), stops.end(), first), stops.end()) << "the focus is on " << nameOf(first);
    const int n = int(stops.size());

    const std::vector<QWidget*> ahead = walk(n, true);
    ASSERT_EQ(int(ahead.size()), n) << "the focus left the window: " << namesOf(ahead, false);
    EXPECT_EQ(ahead.back(), first) << "Tab did not come back round to " << nameOf(first) << ": " << namesOf(ahead, false);
    EXPECT_EQ(namesOf(ahead, true), namesOf(stops, true)) << "in the order walked: " << namesOf(ahead, false);
    std::vector<QWidget*> once = ahead;
    std::sort(once.begin(), once.end());
    EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a stop taken twice: " << namesOf(ahead, false);

    // Shift+Tab from the first: the same stops, the other way round.
    ASSERT_EQ(QApplication::focusWidget(), first);
    const std::vector<QWidget*> back = walk(n, false);
    std::vector<QWidget*> expected;
    for (int i = n - 2; i >= 0; --i)
        expected.push_back(ahead[size_t(i)]);
    expected.push_back(first);
    EXPECT_EQ(namesOf(back, false), namesOf(expected, false));
}

class TabWalk : public ShippedSettingsTest {
protected:
    void TearDown() override
    {
        closeAllForms();
        ShippedSettingsTest::TearDown();
    }
    // The date of the newest draw, as the detail windows are given it.
    static QString newestDraw()
    {
        const auto& rows = testsupport::archiveRows();
        return std::max_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.date < b.date; })
            ->date.toString(QStringLiteral("dd/MM/yyyy"));
    }
};

} // namespace

TEST_F(TabWalk, TabGoesRoundEveryWindowThroughEachEnabledControlOnce)
{
    const auto form = [](const char* name) {
        return [name]() -> QWidget* { return FormFactory::openForm(QString::fromLatin1(name), QStringLiteral("t")); };
    };
    const struct {
        const char* window;
        std::function<QWidget*()> open;
        std::function<void(QWidget*)> arrange = {};
    } windows[] = {
        {"mdiForm3",
         [this]() -> QWidget* {
             loadMain();
             main->showFromStartup();
             return main;
         }},
        {"fConsense", [] { return new fConsense; }},
        {"fInfo", [] { return new fInfo; }},
        {"frmZozuz", [] { return new frmZozuz; }},
        {"fMaster", form("fMaster")},
        // With "Ricerca avanz." ticked the numbers field is shown too.
        {"fMaster, advanced search", form("fMaster"), [](QWidget* w) { click(part<QCheckBox>(w, "chkFilter")); }},
        {"fEstrattore", form("fEstrattore")},
        {"frmRicercaDettaglio",
         [] {
             auto* d = new frmRicercaDettaglio;
             d->dtRicerca = newestDraw();
             return d;
         }},
        {"fFrequenza", form("fFrequenza")},
        {"fDistanze", form("fDistanze")},
        {"frmAmbiTerni", form("frmAmbiTerni")},
        {"fSistemi", form("fSistemi")},
        {"fRuoteSelection", [] { return new fRuoteSelection; }},
        {"fAI2", form("fAI2")},
        {"fMarkov", form("fMarkov")},
        {"fAboutMarkov", [] { return new fAboutMarkov; }},
        {"frmCirrato", form("frmCirrato")},
        {"fCirratoDetail",
         [] {
             auto* d = new fCirratoDetail;
             d->dtRicerca = newestDraw();
             d->s_ruote = QStringLiteral("BA,CA,FI");
             return d;
         }},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QPointer<QWidget> window = w.open();
        ASSERT_TRUE(window);
        if (w.arrange) {
            window->show();
            w.arrange(window);
        }
        expectTabWalksRound(window);
        EXPECT_EQ(boxes.lines(), QStringList()) << "a Tab showed a box";
        boxes.shown.clear();
        if (window != main) {
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->close();
            waitFor([&] {
                flushDeletes();
                return window.isNull();
            });
        }
    }
}

// The draw grid while a draw is typed and the text panes use Tab themselves: Ctrl+Tab and
// Ctrl+Shift+Tab leave them for the control Tab and Shift+Tab reach from their stop. The grid
// keeps the number typed, as when a click leaves it; a pane types no tab.
TEST_F(TabWalk, CtrlTabLeavesTheControlsThatUseTab)
{
    const struct {
        const char* window;
        const char* control;
        // Brings the control into the state where Tab is its own; the widget that then has the
        // focus.
        std::function<QWidget*(QWidget* control)> enter;
        // What the control holds once left.
        std::function<QString(QWidget* control)> held;
        QString expected;
    } cases[] = {
        {"fMaster", "ctlGridNum",
         [](QWidget* control) -> QWidget* {
             auto* grid = static_cast<ctlGridNum*>(control);
             grid->setEditMode(true);
             grid->grid()->setFocus();
             grid->grid()->setCellSelected(2, 3);
             // The first digit opens the cell's editor, which takes the next.
             QTest::keyClick(grid->grid(), Qt::Key_4);
             QTest::keyClick(grid->editor(), Qt::Key_2);
             EXPECT_TRUE(grid->grid()->isEditing());
             return grid->editor();
         },
         [](QWidget* control) { return static_cast<ctlGridNum*>(control)->GetCellText(2, 3); }, QStringLiteral("42")},
        {"frmCirrato", "txtTrainingset",
         [](QWidget* control) {
             auto* pane = static_cast<QPlainTextEdit*>(control);
             pane->clear();
             pane->setFocus();
             QTest::keyClicks(pane, QStringLiteral("1,2"));
             return pane;
         },
         [](QWidget* control) { return static_cast<QPlainTextEdit*>(control)->toPlainText(); }, QStringLiteral("1,2")},
    };
    boxes.answer = rt::BoxAnswer::Yes; // the draw typed is dropped with its window
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        QPointer<QWidget> window = FormFactory::openForm(QString::fromLatin1(c.window), QStringLiteral("t"));
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* control = part<QWidget>(window, c.control);
        for (const bool ahead : {true, false}) {
            SCOPED_TRACE(ahead ? "Ctrl+Tab" : "Ctrl+Shift+Tab");
            const Qt::Key tab = ahead ? Qt::Key_Tab : Qt::Key_Backtab;
            const Qt::KeyboardModifiers shift = ahead ? Qt::NoModifier : Qt::ShiftModifier;
            // Where plain Tab goes from the control's stop: the grid's out of edit mode, where
            // Tab is not its own.
            QWidget* stop = c.enter(control);
            if (auto* grid = qobject_cast<ctlGridNum*>(control)) {
                grid->grid()->setFocus();
                grid->setEditMode(false);
                stop = grid->grid();
            }
            QTest::keyClick(stop, tab, shift);
            QWidget* reached = QApplication::focusWidget();
            ASSERT_TRUE(reached);
            ASSERT_FALSE(control->isAncestorOf(reached) || reached == control) << nameOf(reached);

            QWidget* typing = c.enter(control);
            ASSERT_EQ(QApplication::focusWidget(), typing);
            QTest::keyClick(typing, tab, shift | Qt::ControlModifier);
            EXPECT_EQ(QApplication::focusWidget(), reached) << nameOf(QApplication::focusWidget());
            EXPECT_EQ(c.held(control), c.expected);
        }
        window->close();
    }
}
