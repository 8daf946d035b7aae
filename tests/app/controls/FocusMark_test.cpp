// The mark of a focus given from the keyboard: a button reached by Tab shows it, a clicked one
// looks as it always has; a list shows it around its current row, or around itself.
#include "ControlsTestKit.h"
#include "DevicePixels.h"
#include "controls/ctlList.h"
#include "forms/mFuncApp.h"
#include "mainwindow/fConsense.h"
#include "ui/access/FocusRules.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// The button's own pixels inside the band of three along its edges, where each style draws its
// frame (and some a frame of their own for the focus).
QRect inner(const QImage& img) { return QRect(3, 3, img.width() - 6, img.height() - 6); }

double contrast(Color a, Color b) { return ui::contrastRatio(ui::toQColor(a), ui::toQColor(b)); }

struct Difference {
    int pixels = 0;
    double leastContrast = 21;
};

// The inner pixels of `marked` that differ from `plain`, and their least contrast with it.
Difference compare(const QImage& marked, const QImage& plain)
{
    Difference d;
    const QRect r = inner(plain);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (pixel(marked, x, y) != pixel(plain, x, y)) {
                ++d.pixels;
                d.leastContrast = std::min(d.leastContrast, contrast(pixel(marked, x, y), pixel(plain, x, y)));
            }
    return d;
}

void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// A host with two buttons of one look side by side: `from` holds the focus to start with.
struct Pair {
    isButton* from;
    isButton* to;
};

struct Case {
    const char* what;
    isButton::Design design;
    int w;
    int h;
    bool hot; // the pointer rests on the button
};

// The analysis windows' look: dark grey, lit in orange.
isButton::Design analysis()
{
    isButton::Design d;
    d.Caption = QStringLiteral("Elabora");
    return d;
}

std::vector<Case> cases()
{
    isButton::Design launcher = isButton::Design::withLook(isButton::DarkLook);
    launcher.Caption = QStringLiteral("Frequenza");
    return {
        {"main window launcher", launcher, 113, 43, false},
        {"analysis button, grey", analysis(), 90, 25, false},
        {"analysis button, orange under the pointer", analysis(), 90, 25, true},
    };
}

// Builds the pair on the host; the analysis look is given the way the windows give it.
Pair pairOf(Host& host, const Case& c)
{
    Pair p{host.button(c.design, c.w, c.h, QStringLiteral("cmdFrom")), host.button(c.design, c.w, c.h)};
    p.to->move(20 + c.w, 5);
    if (!c.design.UseCustomColors)
        mFuncApp::StyleButtons(host.window.get());
    activate(host.window.get());
    p.from->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return p;
}

} // namespace

TEST(FocusMark, TabShowsARingThatStandsOutAndAClickShowsNone)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        Host host;
        Pair p = pairOf(host, c);
        if (c.hot)
            hover(p.to);
        ASSERT_FALSE(p.to->hasFocus());
        const QImage plain = p.to->surface().copy();

        QTest::keyClick(p.from, Qt::Key_Tab);
        ASSERT_TRUE(p.to->hasFocus());
        const Difference tab = compare(p.to->surface(), plain);
        // A closed ring: at least the inner frame's length, less what the caption may cover.
        EXPECT_GE(tab.pixels, 2 * (c.w + c.h) - 60);
        EXPECT_GE(tab.leastContrast, 3.0);
        EXPECT_TRUE(p.to->showsFocusMark());

        // The same button focused by a click: the pointer is on it then, so it is compared with
        // its look under the pointer.
        p.from->setFocus(Qt::OtherFocusReason);
        hover(p.to);
        const QImage hotPlain = p.to->surface().copy();
        QTest::mouseClick(p.to, Qt::LeftButton, {}, QPoint(c.w / 2, c.h / 2));
        ASSERT_TRUE(p.to->hasFocus());
        EXPECT_FALSE(p.to->showsFocusMark());
        EXPECT_EQ(compare(p.to->surface(), hotPlain).pixels, 0);
    }
}

TEST(FocusMark, TheNoticesButtonsShowTheRingOnTheBlueStrip)
{
    testpal::install();
    fConsense notice;
    activate(&notice);
    auto* accept = notice.findChild<isButton*>(QStringLiteral("cmdAccetto"));
    auto* refuse = notice.findChild<isButton*>(QStringLiteral("cmdNonAccetto"));
    ASSERT_TRUE(accept && refuse);
    accept->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (isButton* b : {accept, refuse}) {
        SCOPED_TRACE(b->objectName().toStdString());
        QWidget* other = b == accept ? refuse : accept;
        other->setFocus(Qt::OtherFocusReason);
        const QImage plain = b->surface().copy();
        QTest::keyClick(other, b == accept ? Qt::Key_Backtab : Qt::Key_Tab);
        ASSERT_TRUE(b->hasFocus());
        const Difference tab = compare(b->surface(), plain);
        EXPECT_GE(tab.pixels, 2 * (b->width() + b->height()) - 60);
        EXPECT_GE(tab.leastContrast, 3.0);
    }
}

TEST(FocusMark, TheArrowsAndAWindowOpenedByAKeyShowIt)
{
    const Case c = cases().front();
    {
        Host host;
        Pair p = pairOf(host, c);
        QTest::keyClick(p.from, Qt::Key_Right);
        ASSERT_TRUE(p.to->hasFocus());
        EXPECT_TRUE(p.to->showsFocusMark());
        QTest::keyClick(p.to, Qt::Key_Left);
        EXPECT_TRUE(p.from->showsFocusMark());
        EXPECT_FALSE(p.to->showsFocusMark());
    }
    // A window that opens with the focus on a button after a key on a button, then after a click.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "opened by a key" : "opened by a click");
        Host opener;
        isButton* launch = opener.button(c.design, c.w, c.h);
        activate(opener.window.get());
        if (byKey)
            QTest::keyClick(launch, Qt::Key_Shift);
        else
            QTest::mouseClick(launch, Qt::LeftButton, {}, QPoint(5, 5));
        QWidget window;
        auto* b = new isButton(c.design, &window, QStringLiteral("cmdFirst"));
        b->setGeometry(5, 5, c.w, c.h);
        b->setFocus();
        activate(&window);
        ASSERT_TRUE(b->hasFocus());
        EXPECT_EQ(b->showsFocusMark(), byKey);
    }
}

// Qt's own controls and the program's show the focus mark by one rule: Tab shows it; a click shows
// none, even after Tab showed it in the same window; a key pressed in a clicked control shows it;
// the program's own move shows none.
TEST(FocusMark, QtsControlsAndTheProgramsShowItAlike)
{
    const Case c = cases().front();
    Host host;
    // Each kind twice, in Tab order: the first holds the focus to start with.
    auto* checkFrom = new QCheckBox(QStringLiteral("Tutte le ruote"), host.window.get());
    checkFrom->setGeometry(5, 80, 140, 20);
    auto* checkTo = new QCheckBox(QStringLiteral("Ricerca avanz."), host.window.get());
    checkTo->setGeometry(5, 110, 140, 20);
    checkFrom->show();
    checkTo->show();
    Pair buttons = pairOf(host, c);
    const QImage plain = checkTo->grab().toImage();
    // The check box's pixels beside its indicator that differ from the box without the focus.
    const auto checkMarked = [&] {
        QApplication::processEvents();
        QStyleOptionButton o;
        o.initFrom(checkTo);
        const int from = checkTo->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, checkTo).right() + 1;
        const QImage now = checkTo->grab().toImage();
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = from; x < now.width(); ++x)
                n += now.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
        return n;
    };
    const struct Step {
        const char* what;
        std::function<void(QWidget* from, QWidget* to)> act;
        bool shows;
    } steps[] = {
        {"Tab", [](QWidget* from, QWidget*) { QTest::keyClick(from, Qt::Key_Tab); }, true},
        {"a click after Tab and Shift+Tab",
         [](QWidget* from, QWidget* to) {
             QTest::keyClick(from, Qt::Key_Tab);
             QTest::keyClick(to, Qt::Key_Backtab);
             QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(6, 10));
         },
         false},
        {"a key after a click",
         [](QWidget*, QWidget* to) {
             QTest::mouseClick(to, Qt::LeftButton, {}, QPoint(6, 10));
             QTest::keyClick(to, Qt::Key_Space);
         },
         true},
        {"the program's own move after Tab",
         [](QWidget* from, QWidget* to) {
             QTest::keyClick(from, Qt::Key_Tab);
             from->setFocus(Qt::OtherFocusReason);
             to->setFocus(Qt::OtherFocusReason);
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        checkFrom->setFocus(Qt::OtherFocusReason);
        step.act(checkFrom, checkTo);
        ASSERT_TRUE(checkTo->hasFocus());
        if (step.shows)
            EXPECT_GE(checkMarked(), 40);
        else
            EXPECT_EQ(checkMarked(), 0);
        buttons.from->setFocus(Qt::OtherFocusReason);
        step.act(buttons.from, buttons.to);
        ASSERT_TRUE(buttons.to->hasFocus());
        EXPECT_EQ(buttons.to->showsFocusMark(), step.shows);
    }
}

namespace {

// A list of draws beside a button, in a shown window: Tab goes from the button to the list.
struct ListAfterAButton : ::testing::Test {
    ListAfterAButton()
    {
        testpal::install();
        window.resize(500, 400);
        button->setGeometry(0, 0, 100, 30);
        list->setGeometry(0, 40, 400, 300);
        list->setCheckList(true);
        list->setHeader(QStringLiteral("N.,ESTRAZIONE,dtFormat"), QStringLiteral("35,100,0"));
        for (int r = 1; r <= 3; ++r) {
            list->AddRow();
            list->cell(r, 2).setText(QString::number(r));
            list->cell(r, 3).setText(QStringLiteral("0%1/01/2025").arg(r));
        }
        activate(&window);
        button->setFocus(Qt::OtherFocusReason);
    }
    ui::GridView* grid() const { return list->grid(); }
    // The list's viewport, where its rows are drawn, in the grid's own pixels.
    QRect rows() const { return grid()->viewport()->geometry(); }
    // The grid as the screen shows it now (not drawn anew): what its last repaints left.
    QImage onScreen() const
    {
        QApplication::processEvents();
        const QPoint at = grid()->mapTo(&window, QPoint());
        return window.screen()->grabWindow(window.winId(), at.x(), at.y(), grid()->width(), grid()->height()).toImage();
    }

    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Elabora"), &window);
    ctlList* list = new ctlList(&window);
};

QString sides(const QImage& img, const QRect& r, qreal ratio, QColor colour)
{
    return testsupport::brokenSides(img, testsupport::devicePixelsOf(r, ratio), colour.rgb()).join(u' ');
}

// The rings around the whole list: black along its edges (the one that stands out from its white),
// white just inside, the device pixels wide that a row's ring is.
QString listRingsBroken(const QImage& img, const QRect& r, qreal ratio)
{
    const QRect outer = testsupport::devicePixelsOf(r, ratio);
    const int side = std::max(1, int(ratio));
    const QRect inner = outer.adjusted(side, side, -side, -side);
    QStringList broken;
    for (const QString& s : testsupport::brokenSides(img, outer, QColor(Qt::black).rgb()))
        broken << QStringLiteral("outer ") + s;
    for (const QString& s : testsupport::brokenSides(img, inner, QColor(Qt::white).rgb()))
        broken << QStringLiteral("inner ") + s;
    return broken.join(QStringLiteral(", "));
}

} // namespace

// Tab onto a list with no current row: the ring goes around the whole list, at the ratios a
// desktop's scale gives; no row is made current or picked. It goes when a row becomes current
// (the ring is then the row's) and when the focus leaves.
TEST_F(ListAfterAButton, WithNoCurrentRowTheRingGoesAroundTheWholeList)
{
    const QImage plain = onScreen();
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(grid()->hasFocus());
    ASSERT_TRUE(ui::focusMarkShows(grid()));
    EXPECT_FALSE(grid()->currentIndex().isValid());
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(listRingsBroken(onScreen(), rows(), 1).toStdString(), "");
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0})
        EXPECT_EQ(listRingsBroken(testsupport::drawnAt(grid(), ratio), rows(), ratio).toStdString(), "") << "at ratio " << ratio;

    QTest::keyClick(grid(), Qt::Key_Down);
    ASSERT_EQ(list->SelectedRow(), 1);
    const QImage row = onScreen();
    const QRect ring = grid()->cellRect(1, 1) | grid()->cellRect(1, 3);
    EXPECT_EQ(sides(row, ring, 1, ui::blackOrWhiteOn({grid()->palette().color(QPalette::Active, QPalette::Highlight)})).toStdString(), "");
    // Outside the row's ring, the list is as it was without the focus.
    const QRegion rest = QRegion(rows()) - QRegion(ring);
    int changed = 0;
    for (const QRect& r : rest)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                changed += row.pixel(x, y) != plain.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0);

    grid()->clearSelection();
    ASSERT_FALSE(grid()->currentIndex().isValid());
    EXPECT_EQ(listRingsBroken(onScreen(), rows(), 1).toStdString(), "");
    button->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(testsupport::differing(onScreen(), plain), 0);
}

// A row wider than the list: its ring closes at the list's edge, the right one, and the left one
// once the list is scrolled to the row's end, at the ratios a desktop's scale gives.
TEST_F(ListAfterAButton, ARowWiderThanTheListHasItsRingClosedAtTheListsEdge)
{
    list->setGeometry(0, 40, 110, 300);
    grid()->setSelectedRow(2);
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(grid()->hasFocus());
    const QColor colour = ui::blackOrWhiteOn({grid()->palette().color(QPalette::Active, QPalette::Highlight)});
    const auto ring = [&] { return (grid()->cellRect(2, 1) | grid()->cellRect(2, 3)) & rows(); };
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "scrolled to the row's end" : "at the row's start");
        if (scrolled) {
            QScrollBar* bar = grid()->horizontalScrollBar();
            ASSERT_GT(bar->maximum(), 0) << "the row fits the list";
            bar->setValue(bar->maximum());
        }
        ASSERT_GT((grid()->cellRect(2, 1) | grid()->cellRect(2, 3)).width(), ring().width());
        EXPECT_EQ(sides(onScreen(), ring(), 1, colour).toStdString(), "");
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0})
            EXPECT_EQ(sides(testsupport::drawnAt(grid(), ratio), ring(), ratio, colour).toStdString(), "") << "at ratio " << ratio;
    }
}
