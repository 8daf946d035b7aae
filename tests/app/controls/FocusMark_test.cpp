// The mark of a focus given from the keyboard: a button reached by Tab shows it, a clicked one
// looks as it always has.
#include "ControlsTestKit.h"
#include "forms/mFuncApp.h"
#include "mainwindow/fConsense.h"

#include <QCheckBox>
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
