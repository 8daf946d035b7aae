/*
 * Checks how a Splitter places its bar, sizes the two panes beside it and answers mouse, keyboard
 * and screen reader. Splitter positions and limits are in twips, 15 to a pixel, while widget
 * geometry is in pixels, so many expected values are one divided by the other. The parameterized
 * cases call the clamping arithmetic on a bare Splitter; tests of arrangement use a shown Host,
 * which counts Resize signals. Drag tests share a helper that presses and moves but leaves the
 * button down, so the test can look at the middle of a drag before it ends it with a release or
 * Esc.
 */
#include "ControlsTestSupport.h"
#include "controls/ControlsAccessibility.h"
#include "controls/Splitter.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

using controlstest::sendMouse;

namespace {

// One call of ClampPos: lengths are in twips, appliesTo is 0 when maxSize limits pane 1 and 1 when
// it limits pane 2, and a maxSize of 0 sets no limit.
struct ClampCase {
    int total, wanted, min1, min2, maxSize, appliesTo, expected;
};

class SplitterClamp : public ::testing::TestWithParam<ClampCase> {};

// A host window with the splitter and two panes inside it (the panes are children of the splitter,
// as in the windows' designs).
struct Host {
    Host(int w = 300, int h = 100)
    {
        // The window is larger than the splitter, so a test can resize the splitter by itself. The
        // window owns the splitter and the splitter owns the panes, so the raw pointers need no
        // delete.
        window.resize(w + 20, h + 20);
        sp = new Splitter(&window);
        sp->setObjectName(QStringLiteral("sp"));
        pane1 = new QWidget(sp);
        pane1->setObjectName(QStringLiteral("Pane1"));
        pane2 = new QWidget(sp);
        pane2->setObjectName(QStringLiteral("Pane2"));
        sp->setGeometry(0, 0, w, h);
        window.show(); // resize events reach shown widgets at once
        // Connected after the show, so the layout done while the window appears is not counted.
        // Naming a child raises Resize too, which is why tests set resizes back to 0 once their
        // setup is done.
        QObject::connect(sp, &Splitter::Resize, sp, [this] { ++resizes; });
    }
    QWidget window;
    Splitter* sp;
    QWidget* pane1;
    QWidget* pane2;
    int resizes = 0;
};

} // namespace

TEST_P(SplitterClamp, ClampsInTheOrderOfItsRules)
{
    const ClampCase& c = GetParam();
    Splitter sp;
    sp.setMinSize1(c.min1);
    sp.setMinSize2(c.min2);
    // The pane is chosen before MaxSize is written, because that write raises the value to the
    // minimum of the pane it applies to. In the case with minimums 600 and 0 and MaxSize 300 for
    // pane 2, the other order would raise 300 to 600.
    sp.setMaxSizeAppliesTo(c.appliesTo);
    sp.setMaxSize(c.maxSize);
    EXPECT_EQ(sp.ClampPos(c.total, c.wanted), c.expected);
}

// A case where two rules meet: with total 1000, wanted 100, MinSize1 600 and MaxSize 300 on pane
// 2, MinSize1 alone would give 600, but pane 2 may take no more than 300, so the bar goes to 1000
// - 300 - 45 = 655. In the case with wanted 9950, MaxSize would allow 9900, but pane 2 needs its
// 255, which leaves 9700.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterClamp,
    ::testing::Values(
        // total not above MinSize1 + SplitterSize + MinSize2 (555): the bar sits at MinSize1
        ClampCase{555, 300, 255, 255, 0, 0, 255}, ClampCase{400, 0, 255, 255, 0, 0, 255},
        // plain cases with the defaults
        ClampCase{1000, 478, 255, 255, 0, 0, 478}, ClampCase{1000, -40, 255, 255, 0, 0, 255},
        ClampCase{1000, 900, 255, 255, 0, 0, 1000 - 255 - 45},
        // MaxSize limits pane 1 or pane 2
        ClampCase{10000, 5000, 255, 255, 3000, 0, 3000}, ClampCase{10000, 2000, 255, 255, 3000, 1, 10000 - 3000 - 45},
        ClampCase{10000, 9000, 255, 255, 3000, 1, 9000}, ClampCase{1000, 100, 600, 0, 300, 1, 655},
        ClampCase{2000, 10, 0, 0, 500, 1, 2000 - 500 - 45},
        // the minimum of pane 2 wins over MaxSize, which wins over the control's edge
        ClampCase{10000, 9950, 255, 255, 9900, 0, 10000 - 255 - 45},
        ClampCase{10000, 9990, 0, 0, 9900, 0, 9900},
        ClampCase{2000, 5000, 0, 0, 0, 0, 2000 - 45}));

TEST(Splitter, DefaultsRatioAndPositionAgree)
{
    Splitter sp;
    EXPECT_EQ(sp.SplitterSize(), 45);
    EXPECT_EQ(sp.MinSize1(), 255);
    // The fraction marks the middle of the bar and the position its near edge, half a bar apart in
    // whole twips: 45 / 2 = 22, so 0.5 * 1000 - 22 = 478, and back again (478 + 22) / 1000 = 0.5.
    // A total of 0 gives 0 instead of a division.
    EXPECT_EQ(sp.RatioToPos(1000, 0.5f), 478);
    EXPECT_FLOAT_EQ(sp.PosToRatio(1000, 478), 0.5f);
    EXPECT_FLOAT_EQ(sp.PosToRatio(0, 478), 0.0f);
}

TEST(Splitter, WrittenLimitsAdjustEachOther)
{
    Splitter sp;
    // MaxSize applies to pane 1 until told otherwise, so it is MinSize1, 255, that raises the 100.
    sp.setMaxSize(100);
    EXPECT_EQ(sp.MaxSize(), 255) << "raised to MinSize1";
    sp.setMaxSizeAppliesTo(1);
    sp.setMinSize2(10);
    sp.setMaxSize(5);
    EXPECT_EQ(sp.MaxSize(), 10) << "raised to MinSize2";
    sp.setMinSize2(400);
    EXPECT_EQ(sp.MinSize2(), 10) << "lowered to the MaxSize of its pane";
    sp.setMinSize1(-5);
    EXPECT_EQ(sp.MinSize1(), 0);
    // MinSize2 is still 10 here, yet the result is 0: a negative MaxSize becomes 0, the value for
    // no limit, and is not raised to the minimum.
    sp.setMaxSize(-1);
    EXPECT_EQ(sp.MaxSize(), 0);
    sp.setSplitterSize(-3);
    EXPECT_EQ(sp.SplitterSize(), 0);
    sp.setRatioFromTop(-0.2f);
    EXPECT_FLOAT_EQ(sp.RatioFromTop(), 0.0f);
    sp.setRatioFromTop(1.7f);
    EXPECT_FLOAT_EQ(sp.RatioFromTop(), 1.0f);
}

TEST(Splitter, ArrangesBothPanesAroundTheBar)
{
    Host h(300, 100); // inner length 4500 twips, across 1500
    h.sp->setChild1(QStringLiteral("pane1")); // names compare ignoring case
    h.sp->setChild2(QStringLiteral("PANE2"));
    h.resizes = 0;
    h.sp->setSplitterPos(1500);
    EXPECT_EQ(h.resizes, 1) << "one Resize per outside SplitterPos write";
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1500);
    // The stored fraction follows a written position, again measured to the middle of the bar.
    EXPECT_NEAR(h.sp->RatioFromTop(), (22 + 1500) / 4500.0, 1e-6);
    EXPECT_EQ(h.pane1->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(h.pane2->geometry(), QRect(103, 0, 197, 100)); // (1500 + 45) / 15, 4500 - 1545 = 2955
    EXPECT_EQ(h.sp->bar()->geometry(), QRect(100, 0, 3, 100));
}

TEST(Splitter, ListViewChildSitsOnePixelOutsideThePane)
{
    Host h(300, 100);
    auto* lv = new QListView(h.sp);
    lv->setObjectName(QStringLiteral("lst"));
    h.sp->setChild2(QStringLiteral("lst"));
    h.sp->setSplitterSize(0);
    h.sp->setSplitterPos(1500);
    // With no bar width the pane itself would be (100, 0, 200, 100); the list gets one pixel more
    // on each of its four sides.
    EXPECT_EQ(lv->geometry(), QRect(99, -1, 202, 102));
}

TEST(Splitter, PaneTwoNeverGetsLessThanItsMinimum)
{
    Host h(30, 100); // inner 450 twips, below the minimum total 555
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setChild2(QStringLiteral("Pane2"));
    h.sp->setSplitterPos(200);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 255);
    // After the bar 450 - 300 = 150 twips remain, or 10 pixels, but the pane still gets 255 / 15 =
    // 17 and so runs past the splitter's 30 pixels.
    EXPECT_EQ(h.pane2->geometry(), QRect(20, 0, 17, 100)); // left (255 + 45) / 15, width MinSize2 255
}

TEST(Splitter, ShortControlStillGivesMinSizeAux)
{
    Host h(300, 10); // 150 twips across, MinSizeAux 255
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setSplitterPos(1500);
    EXPECT_EQ(h.sp->auxSize(), 255);
    // 255 / 15 = 17 pixels, more than the splitter's own height of 10.
    EXPECT_EQ(h.pane1->height(), 17);
}

TEST(Splitter, MissingChildrenStillRaiseResize)
{
    Host h;
    h.sp->setChild2(QStringLiteral("Pane2"));
    const QRect before = h.pane1->geometry();
    h.resizes = 0;
    h.sp->setSplitterPos(1500);
    EXPECT_EQ(h.resizes, 1);
    // Child1 names no widget yet, so the first pane keeps its geometry while the second is still
    // placed at (1500 + 45) / 15 = 103.
    EXPECT_EQ(h.pane1->geometry(), before);
    EXPECT_EQ(h.pane2->x(), 103);
    h.sp->setChild2(QStringLiteral("nothing"));
    h.sp->setChild1(QStringLiteral("Pane1"));
    EXPECT_EQ(h.pane1->width(), 100);
    // The two child names written since add one Resize each, even the name that matches no widget.
    EXPECT_EQ(h.resizes, 3);
}

TEST(Splitter, OtherOrientationMovesNothingButRaisesResize)
{
    Host h;
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setChild2(QStringLiteral("Pane2"));
    // Orientations 0 and 1 arrange the panes; with 2 the panes stay put and the current position
    // reads 0 whatever is written.
    h.sp->setOrientation(2);
    const QRect p1 = h.pane1->geometry();
    h.resizes = 0;
    h.sp->setSplitterPos(900);
    EXPECT_EQ(h.resizes, 1);
    EXPECT_EQ(h.pane1->geometry(), p1);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 0);
}

TEST(Splitter, HorizontalBarAndHiddenBar)
{
    Host h(100, 300);
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setChild2(QStringLiteral("Pane2"));
    h.sp->setOrientation(1);
    h.sp->setAllowResize(false);
    h.sp->setSplitterPos(1500);
    // Asked relative to the splitter, so the answer tells whether the bar itself is hidden and
    // does not depend on the window.
    EXPECT_FALSE(h.sp->bar()->isVisibleTo(h.sp));
    EXPECT_EQ(h.pane1->geometry(), QRect(0, 0, 100, 100));
    EXPECT_EQ(h.pane2->geometry(), QRect(0, 103, 100, 197)) << "the gap of SplitterSize stays";
}

TEST(Splitter, ResizeKeepsRatioOrPosition)
{
    Host h(300, 100);
    h.sp->setRatioFromTop(0.5f);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 2228); // 0.5 * 4500 - 22
    h.sp->resize(600, 100);
    // The same fraction on the new length: 0.5 * 9000 - 22.
    EXPECT_EQ(h.sp->CurrSplitterPos(), 4478);
    EXPECT_FLOAT_EQ(h.sp->RatioFromTop(), 0.5f) << "a resize changes no stored property";
    // With Maintain at 0 the position is kept instead. The fraction for 1000 of 9000 twips, 1022 /
    // 9000, would have put the bar near 744 on the new length of 6750.
    h.sp->setMaintain(0);
    h.sp->setSplitterPos(1000);
    h.sp->resize(450, 100);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1000);
}

TEST(Splitter, PropertiesRoundTripWithoutDefaults)
{
    Host h(300, 100);
    // A QVariantMap is sorted by key, which puts RatioFromTop before SplitterPos, so the outcome
    // below rests on the order in which readProperties takes the values and not on the order of
    // this map.
    QVariantMap stored = {{"Child1", "Pane1"}, {"SplitterPos", 300}, {"RatioFromTop", 0.25f}, {"LiveUpdate", false}};
    h.sp->readProperties(stored);
    EXPECT_EQ(h.sp->Child1(), QStringLiteral("Pane1"));
    EXPECT_FALSE(h.sp->LiveUpdate());
    // The fraction, read after the position, decides: 0.25 * 4500 - 22.
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1103);
    const QVariantMap out = h.sp->writeProperties();
    EXPECT_FALSE(out.contains(QStringLiteral("SplitterSize")));
    EXPECT_FALSE(out.contains(QStringLiteral("Child2")));
    EXPECT_EQ(out.value(QStringLiteral("LiveUpdate")).toBool(), false);
    EXPECT_EQ(out.value(QStringLiteral("Child1")).toString(), QStringLiteral("Pane1"));
    // The position written out is the one the fraction produced, not the 300 that was read.
    EXPECT_EQ(out.value(QStringLiteral("SplitterPos")).toInt(), 1103);
}

namespace {
// Drags the bar of a 300 x 100 splitter from its middle by dx pixels in `steps` moves.
void drag(Host& h, int dx, int steps, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* bar = h.sp->bar();
    const QPoint start(1, 50);
    sendMouse(bar, QEvent::MouseButtonPress, start, button, button);
    for (int i = 1; i <= steps; ++i) {
        // Positions are relative to the bar, which may have moved already.
        const int barX0 = h.sp->bar()->x();
        // Assumes the bar starts at pixel 100, a SplitterPos of 1500; the 1 is where the press
        // took hold of it. For dx 30 in 3 steps the targets are 111, 121 and 131. In a live drag
        // the bar is at 110 before the second move, so that event is sent at 121 - 110 = 11.
        const int target = 100 + 1 + dx * i / steps; // in splitter pixels
        sendMouse(bar, QEvent::MouseMove, QPoint(target - barX0, 50), Qt::NoButton, button);
    }
}
} // namespace

TEST(Splitter, LiveDragRaisesResizeOnEveryStep)
{
    Host h(300, 100);
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setChild2(QStringLiteral("Pane2"));
    h.sp->setSplitterPos(1500);
    h.resizes = 0;
    drag(h, 30, 3);
    EXPECT_EQ(h.resizes, 3);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1500 + 30 * 15);
    EXPECT_EQ(h.pane1->width(), 130);
    EXPECT_EQ(h.sp->SplitterPos(), 1500) << "written only on release";
    sendMouse(h.sp->bar(), QEvent::MouseButtonRelease, QPoint(1, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(h.sp->SplitterPos(), 1950);
    // Three moves gave three signals, and the release adds one more as it writes SplitterPos.
    EXPECT_EQ(h.resizes, 4);
    EXPECT_FALSE(h.sp->isDragging());
}

TEST(Splitter, DeferredDragMovesOnlyTheBarThenArrangesTwice)
{
    Host h(300, 100);
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setChild2(QStringLiteral("Pane2"));
    h.sp->setLiveUpdate(false);
    h.sp->setSplitterPos(1500);
    h.resizes = 0;
    drag(h, 30, 3);
    EXPECT_EQ(h.resizes, 0);
    EXPECT_EQ(h.pane1->width(), 100) << "the panes wait for the release";
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1950);
    // 0x808000 holds red in its lowest byte, hence red 0, green 128 and blue 128.
    EXPECT_EQ(h.sp->bar()->palette().color(QPalette::Window), QColor(0, 128, 128)) << "drag look: 0x808000";
    EXPECT_NE(h.sp->bar()->frameShape(), QFrame::NoFrame);
    sendMouse(h.sp->bar(), QEvent::MouseButtonRelease, QPoint(1, 50), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(h.resizes, 2);
    EXPECT_EQ(h.pane1->width(), 130);
    EXPECT_EQ(h.sp->bar()->frameShape(), QFrame::NoFrame) << "only the border goes";
    EXPECT_EQ(h.sp->bar()->palette().color(QPalette::Window), QColor(0, 128, 128));
}

TEST(Splitter, EscapePutsTheBarBackAndKeepsSplitterPos)
{
    // Both modes must end alike, though by different ways: a live drag has already widened the
    // pane to 140 pixels and has to undo that, while a deferred one has moved just the bar.
    for (bool live : {true, false}) {
        Host h(300, 100);
        h.sp->setChild1(QStringLiteral("Pane1"));
        h.sp->setLiveUpdate(live);
        h.sp->setSplitterPos(1500);
        drag(h, 40, 2);
        QTest::keyClick(h.sp->bar(), Qt::Key_Escape);
        EXPECT_FALSE(h.sp->isDragging());
        EXPECT_EQ(h.sp->CurrSplitterPos(), 1500) << live;
        EXPECT_EQ(h.sp->SplitterPos(), 1500);
        EXPECT_EQ(h.pane1->width(), 100);
    }
}

// The bar takes no focus: a drag leaves the keyboard on the control that had it, and Esc typed
// there during the drag puts the bar back without reaching that control or its window. Once the
// drag is over, Esc is the control's again.
TEST(Splitter, TheBarTakesNoFocusAndEscOfADragIsTheSplitters)
{
    Host h(300, 100);
    h.sp->setChild1(QStringLiteral("Pane1"));
    h.sp->setSplitterPos(1500);
    auto* typing = new QLineEdit(h.pane1);
    typing->show();
    int escapes = 0;
    struct Counter : QObject {
        int* n;
        explicit Counter(int* c) : n(c) {}
        // Sees the key before the line edit does and returns false, so the event goes on as usual
        // and is merely counted.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                ++*n;
            return false;
        }
    } counter(&escapes);
    typing->installEventFilter(&counter);
    h.window.activateWindow();
    // Keyboard focus exists only in an active window; without this wait the focus checks below
    // would fail for reasons unrelated to the splitter.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.window));
    typing->setFocus();
    EXPECT_EQ(h.sp->bar()->focusPolicy(), Qt::NoFocus);
    drag(h, 40, 2);
    ASSERT_TRUE(h.sp->isDragging());
    EXPECT_EQ(QApplication::focusWidget(), typing);
    // Sent to the window and not to a widget, so the key takes the route of real typing and goes
    // to whichever widget has the focus.
    QTest::keyClick(h.window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(h.sp->isDragging());
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1500);
    EXPECT_EQ(escapes, 0) << "the drag's Esc reached the control";
    QTest::keyClick(h.window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(QApplication::focusWidget(), typing);
}

// A screen reader reads the bar as a separator named "Divisore" (a frame of no name otherwise).
TEST(Splitter, TheBarIsReadAsADivider)
{
    // Comes before the query because Qt keeps the interface it first makes for an object.
    installControlsAccessibility();
    Host h(300, 100);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(h.sp->bar());
    EXPECT_EQ(a->role(), QAccessible::Separator);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Divisore"));
}

TEST(Splitter, OnlyTheLeftButtonAloneDrags)
{
    Host h(300, 100);
    h.sp->setSplitterPos(1500);
    drag(h, 30, 2, Qt::RightButton);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1500);
    QWidget* bar = h.sp->bar();
    sendMouse(bar, QEvent::MouseButtonPress, QPoint(1, 50), Qt::LeftButton, Qt::LeftButton);
    // With the left button alone this move of 20 pixels would take the bar to 1500 + 300 = 1800.
    sendMouse(bar, QEvent::MouseMove, QPoint(21, 50), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(h.sp->CurrSplitterPos(), 1500) << "a move with two buttons held does nothing";
}

// A splitter that is a pane of another: arranging the outer one rearranges the inner one, and both
// draw again afterwards.
TEST(Splitter, NestedSplitterDrawsAgainAfterTheOuterArranges)
{
    Host host(400, 200);
    auto* inner = new Splitter(host.sp);
    inner->setObjectName(QStringLiteral("Inner"));
    auto* top = new QWidget(inner);
    top->setObjectName(QStringLiteral("Top"));
    auto* bottom = new QWidget(inner);
    bottom->setObjectName(QStringLiteral("Bottom"));
    // A child added to a visible parent stays hidden until shown; Top and Bottom, added before
    // this call, appear along with it.
    inner->show(); // made after the window was shown
    inner->setOrientation(1);
    inner->setChild1(QStringLiteral("Top"));
    inner->setChild2(QStringLiteral("Bottom"));
    host.sp->setChild1(QStringLiteral("Pane1"));
    host.sp->setChild2(QStringLiteral("Inner"));
    host.sp->setSplitterPos(1500);
    host.sp->resize(420, 200);

    EXPECT_GT(inner->width(), 0);
    EXPECT_GT(top->height(), 0);
    // Turning updates off on a widget reaches its children as well, so a flag left off at either
    // level would leave the panes below it undrawn. All three levels are checked for that reason.
    EXPECT_TRUE(host.sp->updatesEnabled());
    EXPECT_TRUE(inner->updatesEnabled());
    EXPECT_TRUE(top->updatesEnabled());
}
