// The layout of the windows the launch buttons open: every control can be brought whole into view
// on a small screen (inside the window, or by its scroll area, whose bars are on the screen), the
// view stays where the user left it while a run changes the controls, a text box shows its text
// from the start, and their panes follow a dragged splitter bar once, when it is released.
#include "WindowTestSupport.h"
#include "controls/Splitter.h"
#include "controls/isButton.h"
#include "forms/DesignArea.h"
#include "forms/FormFactory.h"
#include "forms/FormLook.h"
#include "mainwindow/fConsense.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <functional>
#include <optional>

#include <string>
#include <vector>

using namespace windowtest;

namespace {

// The part of `w` the user sees, in the window's coordinates: its rectangle cut by every
// ancestor's (a scroll area's viewport among them).
QRect seenPart(QWidget* w, QWidget* window)
{
    QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return seen & window->rect();
}

// Qt's own parts of a control (a scroll area's viewport, its bars) are not the program's.
bool internalPart(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

// Scrolls the area so that as much of `w` shows as the view holds, its top left first (the
// area's own ensureWidgetVisible follows a text box's cursor instead).
void scrollTo(QScrollArea* a, QWidget* w)
{
    const QRect r(w->mapTo(a->widget(), QPoint(0, 0)), w->size());
    const QSize view = a->viewport()->size();
    auto place = [](QScrollBar* bar, int from, int length, int viewLength) {
        int v = bar->value();
        if (from + length > v + viewLength)
            v = from + length - viewLength;
        if (from < v)
            v = from;
        bar->setValue(v);
    };
    place(a->horizontalScrollBar(), r.x(), r.width(), view.width());
    place(a->verticalScrollBar(), r.y(), r.height(), view.height());
}

// The named controls of `window` that cannot be brought into view, each as "name (seen part)".
std::vector<std::string> outOfReach(QWidget* window)
{
    std::vector<std::string> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || internalPart(w) || !w->isVisibleTo(window) || w->width() <= 0 ||
            w->height() <= 0)
            continue;
        // Scroll every area that holds it so that it shows, outermost first; what is seen at most
        // is the control, or the innermost area's view of it when the control is larger.
        std::vector<QScrollArea*> areas;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (auto* a = qobject_cast<QScrollArea*>(p); a && a->widget() && a->widget()->isAncestorOf(w))
                areas.insert(areas.begin(), a);
        QSize limit = window->size();
        for (QScrollArea* a : areas) {
            scrollTo(a, w);
            limit = a->viewport()->size();
        }
        QCoreApplication::processEvents();
        const QRect seen = seenPart(w, window);

        const int needW = std::min(w->width(), limit.width());
        const int needH = std::min(w->height(), limit.height());
        if (seen.width() < needW || seen.height() < needH)
            out.push_back(w->objectName().toStdString() + " (" + std::to_string(seen.width()) + "x" +
                          std::to_string(seen.height()) + " of " + std::to_string(w->width()) + "x" +
                          std::to_string(w->height()) + ")");
        for (QScrollArea* a : areas) {
            a->horizontalScrollBar()->setValue(0);
            a->verticalScrollBar()->setValue(0);
        }
    }
    return out;
}

// A run disables, hides and enables the controls of its window, the one with the keyboard among
// them (a clicked button keeps it): the view of the design stays where the user left it.
void expectViewStaysWhileControlsChange(QWidget* window)
{
    auto* area = window->findChild<DesignArea*>();
    if (!area)
        return;
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    window->activateWindow();
    for (QWidget* w : area->widget()->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || internalPart(w) || !w->isVisibleTo(window) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        across->setValue(across->maximum() / 2);
        down->setValue(down->maximum() / 2);
        const int left = across->value(), top = down->value();
        w->setFocus(Qt::MouseFocusReason);
        w->setEnabled(false);
        w->setEnabled(true);
        w->setFocus(Qt::MouseFocusReason);
        w->hide();
        w->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(across->value(), left) << w->objectName().toStdString();
        EXPECT_EQ(down->value(), top) << w->objectName().toStdString();
    }
    across->setValue(0);
    down->setValue(0);
}

class WindowLayout : public ShippedSettingsTest {};

// Counts the resize events of a widget.
class ResizeCount : public QObject {
public:
    explicit ResizeCount(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    ~ResizeCount() override
    {
        if (m_w)
            m_w->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_w && e->type() == QEvent::Resize)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> m_w;
};

// A mouse event on the bar at a point of the screen.
void mouse(QWidget* bar, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(bar->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &e);
}

int edge(const QRect& r, bool across) { return across ? r.height() : r.width(); }

// The first control of that name, in the order a splitter finds its panes (a pane's name may recur
// inside a control it holds).
QWidget* named(QWidget* window, const char* name)
{
    QWidget* w = window->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control named ") + name);
    return w;
}

} // namespace

TEST_F(WindowLayout, EveryControlOfTheNineWindowsCanBeBroughtIntoView)
{
    struct Window {
        const char* button;
        const char* form;
    };
    const Window windows[] = {
        {"cmdStorico", "fMaster"},    {"cmdFrequenze", "fFrequenza"}, {"cmdSistemi", "fSistemi"},
        {"cmdCirratoSis", "frmCirrato"}, {"cmdAI", "fAI2"},           {"cmdStatistiche", "fDistanze"},
        {"cmdAmbiTerni", "frmAmbiTerni"}, {"cmdMarkov", "fMarkov"},    {"cmdEsportaEstr", "fEstrattore"},
    };
    // Inner sizes: the size the restore button gives the window on the test screen (smaller than
    // the designs), the common laptop screen, the smallest supported one, and the first maximised
    // under a window manager's title bar and panel.
    const QSize sizes[] = {{}, {1366, 768}, {1024, 768}, {1366, 705}};

    ProgramWindows::install();
    loadMain();
    for (const Window& win : windows) {
        SCOPED_TRACE(win.form);
        emit part<isButton>(main, win.button)->Click();
        QWidget* window = mFunctions::frmFindByName(QString::fromLatin1(win.form));
        ASSERT_NE(window, nullptr);
        QTest::qWait(20);
        for (const QSize& size : sizes) {
            SCOPED_TRACE(size.isValid() ? std::to_string(size.width()) + "x" + std::to_string(size.height()) : "restored");
            window->showNormal();
            if (window->minimumSize() == window->maximumSize()) {
                // A window of fixed size must fit the screen whole.
                const QSize screen = size.isValid() ? size : window->screen()->availableSize();
                EXPECT_LE(window->width(), screen.width());
                EXPECT_LE(window->height(), screen.height());
            } else if (size.isValid()) {
                window->resize(size);
                QCoreApplication::processEvents();
                EXPECT_EQ(window->size(), size) << "the window is as large as the screen inside";
            }
            QCoreApplication::processEvents();
            const std::vector<std::string> lost = outOfReach(window);
            std::string list;
            for (const std::string& s : lost)
                list += "\n  " + s;
            EXPECT_TRUE(lost.empty()) << lost.size() << " controls out of reach:" << list;
            // The bars that scroll the window are on the screen, where the user can take them.
            const auto* area = window->findChild<DesignArea*>();
            if (area && !size.isValid()) {
                for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
                    const QRect place(bar->mapToGlobal(QPoint()), bar->size());
                    if (bar->isVisible()) {
                        EXPECT_TRUE(window->screen()->availableGeometry().contains(place))
                            << "bar at " << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
                    }
                }
            }
            // A text longer than its box shows from its start.
            for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
                if (box->isVisibleTo(window) && !box->text().isEmpty()) {
                    EXPECT_EQ(box->cursorPositionAt(QPoint(box->contentsRect().left(), box->height() / 2)), 0)
                        << box->objectName().toStdString() << " \"" << box->text().toStdString() << "\"";
                }
            }
            if (size == QSize(1366, 768) || size == QSize(1024, 768)) {
                const QString name = QString::fromLatin1(window->metaObject()->className()) + u'-' + QString::number(size.width());
                EXPECT_FALSE(saveToGallery(window, name).isEmpty());
            }
            if (size == QSize(1024, 768))
                expectViewStaysWhileControlsChange(window);
        }
        window->close();
        flushDeletes();
    }
}

// Each splitter of the windows is the program's own: a drag of its bar moves nothing until the
// button is released; then its first pane grows by the drag, once, and the window lays its panes
// out as its design says.
TEST_F(WindowLayout, DraggingABarMovesThePanesOnceOnRelease)
{
    struct Bar {
        const char* button;
        const char* form;
        const char* splitter;
        const char* pane1;
        // The window's layout of the panes after the drag.
        std::function<void(QWidget*)> laidOut;
    };
    const auto same = [](QWidget* w, const char* a, const char* b, auto side) {
        EXPECT_EQ(side(named(w, a)), side(named(w, b))) << a << " against " << b;
    };
    const auto width = [](QWidget* w) { return w->width(); };
    const auto bottom = [](QWidget* w) { return w->y() + w->height(); };
    const auto height = [](QWidget* w) { return w->height(); };
    const Bar bars[] = {
        {"cmdStorico", "fMaster", "splitterBase", "pic1",
         [&](QWidget* w) {
             same(w, "txtStatistiche", "picInfo", width);
             same(w, "ctlRicerchePersonale", "pic1", width);
         }},
        {"cmdFrequenze", "fFrequenza", "Splitter1", "picCmd",
         [&](QWidget* w) { same(w, "ctlFrequenze", "picFrequenza", width); }},
        {"cmdSistemi", "fSistemi", "splitterBase", "picCmdLeft",
         [&](QWidget* w) {
             same(w, "picHeader1", "picCmdLeft", width);
             same(w, "picCmd1", "picCmdLeft", width);
         }},
        {"cmdSistemi", "fSistemi", "splitterRight", "picRightTop",
         [&](QWidget* w) { same(w, "txtCombiRes", "picRight", width); }},
        {"cmdCirratoSis", "frmCirrato", "Splitter1", "Picture1",
         [&](QWidget* w) { same(w, "ctlPlotVIZU", "picPlotter", width); }},
        {"cmdAI", "fAI2", "Splitter1", "picBase",
         [&](QWidget* w) {
             same(w, "txtRes", "picRes", width);
             EXPECT_EQ(bottom(named(w, "picCommands")), height(named(w, "picBase")));
         }},
        {"cmdStatistiche", "fDistanze", "Splitter2", "picTop",
         [&](QWidget* w) { same(w, "picPeriodo", "picTop", width); }},
        {"cmdStatistiche", "fDistanze", "Splitter1", "picDettaglio",
         [&](QWidget* w) {
             same(w, "lstRes2", "picDettaglio", width);
             same(w, "picButtons2", "picIA", width);
         }},
        {"cmdAmbiTerni", "frmAmbiTerni", "Splitter2", "picBase1",
         [&](QWidget* w) { same(w, "lstRes", "picBase1", width); }},
        {"cmdAmbiTerni", "frmAmbiTerni", "Splitter1", "picFiltri",
         [&](QWidget* w) {
             same(w, "txtResStat", "picRes", width);
             EXPECT_EQ(bottom(named(w, "txtResStat")), height(named(w, "picRes")));
         }},
        {"cmdMarkov", "fMarkov", "Splitter1", "Splitter3",
         [&](QWidget* w) {
             same(w, "capSettings", "picSettings", width);
             same(w, "capForecast", "picForecast", width);
         }},
        {"cmdMarkov", "fMarkov", "Splitter3", "picSettings",
         [&](QWidget* w) { EXPECT_EQ(bottom(named(w, "lblSearch")), height(named(w, "picSettings"))); }},
        {"cmdMarkov", "fMarkov", "Splitter2", "picForecast",
         [&](QWidget* w) { same(w, "txtRes", "picRes", height); }},
    };

    ProgramWindows::install();
    loadMain();
    for (const Bar& b : bars) {
        SCOPED_TRACE(std::string(b.form) + " " + b.splitter);
        emit part<isButton>(main, b.button)->Click();
        QWidget* window = mFunctions::frmFindByName(QString::fromLatin1(b.form));
        ASSERT_NE(window, nullptr);
        window->showNormal();
        window->resize(1800, 1100); // large enough for the whole design
        QTest::qWait(20);
        auto* splitter = part<Splitter>(window, b.splitter);
        QWidget* pane1 = named(window, b.pane1);
        QWidget* bar = splitter->bar();
        const bool across = splitter->Orientation() == 1;
        const QRect before = pane1->geometry();
        const int posBefore = splitter->CurrSplitterPos();
        ResizeCount moved(pane1);
        int resized = 0;
        QObject::connect(splitter, &Splitter::Resize, window, [&] { ++resized; });

        const QPoint start = bar->mapToGlobal(bar->rect().center());
        const QPoint step = across ? QPoint(0, 10) : QPoint(10, 0);
        mouse(bar, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(bar, QEvent::MouseMove, start + i * step, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(splitter->CurrSplitterPos(), posBefore + 40 * 15) << "the bar follows the pointer";
        EXPECT_EQ(pane1->geometry(), before) << "the pane waits for the release";
        EXPECT_EQ(resized, 0);
        mouse(bar, QEvent::MouseButtonRelease, start + 4 * step, Qt::LeftButton, Qt::NoButton);

        EXPECT_EQ(moved.count, 1) << "the pane moves once";
        EXPECT_GT(resized, 0);
        EXPECT_EQ(edge(pane1->geometry(), across), edge(before, across) + 40);
        EXPECT_EQ(splitter->SplitterPos(), posBefore + 40 * 15);
        b.laidOut(window);
        QObject::disconnect(splitter, nullptr, window, nullptr);
        window->close();
        flushDeletes();
    }
}

// The search window, opened maximised, is used for a while between restores: its design area
// scrolled with the wheel, another maximised window opened over it and closed. Every restore
// brings it back to the same place within the work area, not only the first.
TEST_F(WindowLayout, EveryRestoreOfAMaximisedWindowLiesWithinTheWorkArea)
{
    ProgramWindows::install();
    loadMain();
    emit part<isButton>(main, "cmdStorico")->Click();
    QWidget* window = mFunctions::frmFindByName(QStringLiteral("fMaster"));
    ASSERT_NE(window, nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(window->isMaximized());
    const QRect area = window->screen()->availableGeometry();
    auto setState = [&](Qt::WindowState state) {
        window->windowHandle()->setWindowState(state);
        QTest::qWait(20);
    };
    auto* design = window->findChild<DesignArea*>();
    ASSERT_NE(design, nullptr);
    std::optional<QRect> first;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        setState(Qt::WindowNoState);
        ASSERT_FALSE(window->isMaximized());
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " " << window->frameGeometry().width()
            << "x" << window->frameGeometry().height();
        if (!first)
            first = window->frameGeometry();
        EXPECT_EQ(window->frameGeometry(), *first);

        setState(Qt::WindowMaximized);
        const QPointF at(design->viewport()->rect().center());
        QWheelEvent wheel(at, design->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(design->viewport(), &wheel);
        EXPECT_GT(design->verticalScrollBar()->value(), 0) << "the design area scrolled";
        emit part<isButton>(main, "cmdFrequenze")->Click();
        QTest::qWait(20);
        if (QWidget* other = mFunctions::frmFindByName(QStringLiteral("fFrequenza")))
            other->close();
        flushDeletes();
        window->activateWindow();
    }
    window->close();
    flushDeletes();
}

// A window of fixed size on a screen whose work area cannot hold it with its frame (the export
// window on a screen of 1600x1000 at a scale of 2, the start notice on one of 683x384: tests of
// their own): it opens within the work area, its design scrolls, and every control, the buttons at
// its bottom among them, is brought into view by Tab. On a screen that holds it, it is its
// design's size, and no bar shows.
TEST_F(WindowLayout, AWindowOfFixedSizeFitsTheRoomItsScreenGives)
{
    const struct {
        const char* window;
        std::function<QWidget*()> open;
        QSize design;
        std::vector<const char*> bottom;
    } windows[] = {
        {"fEstrattore", [] { return FormFactory::openForm(QStringLiteral("fEstrattore"), QStringLiteral("t")); }, {780, 560},
         {"cmdCercaNumeri", "cmdExport"}},
        {"fConsense", [] { return new fConsense; }, {589, 352}, {"cmdAccetto", "cmdNonAccetto"}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window);
        QPointer<QWidget> window = w.open();
        ASSERT_TRUE(window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const QRect area = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height() << " in "
                                          << area.width() << "x" << area.height();
        const auto* design = window->findChild<DesignArea*>();
        ASSERT_NE(design, nullptr);
        if (area.size().shrunkBy(FormLook::frameMargins(window)).expandedTo(w.design) == area.size().shrunkBy(FormLook::frameMargins(window))) {
            EXPECT_EQ(window->size(), w.design);
            EXPECT_FALSE(design->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(design->verticalScrollBar()->isVisible());
        } else {
            EXPECT_LT(window->height(), w.design.height());
        }
        const std::vector<std::string> lost = outOfReach(window);
        EXPECT_TRUE(lost.empty()) << lost.size() << " controls out of reach, the first " << (lost.empty() ? "" : lost.front());
        for (const char* name : w.bottom) {
            SCOPED_TRACE(name);
            QWidget* button = part<QWidget>(window, name);
            for (int tab = 0; tab < 40 && !button->hasFocus(); ++tab)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(button->hasFocus());
            EXPECT_EQ(seenPart(button, window).size(), button->size()) << "shown whole once Tab reaches it";
        }
        window->close();
        ASSERT_TRUE(waitFor([&] {
            flushDeletes();
            return window.isNull();
        }));
    }
}
