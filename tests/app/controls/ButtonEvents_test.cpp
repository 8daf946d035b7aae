// The button's behaviour under the mouse and the keyboard, with the events it raises.
#include "ControlsTestKit.h"
#include "ui/widgets/Tooltip.h"

#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kit;

namespace {

// Sends synthetic mouse, key, focus and palette events to real isButton widgets and checks the
// signals, draw states and repaints that follow. Each test builds its own Host, so tests share no
// buttons. The order of events matters under the mouse: a hover takes the draw state to 2, a left
// press to 3, the release raises Click and falls back to 2, and leaving gives 1. The tooltip tests
// follow one text as it moves from the widget's own tool tip into a TooltipWindow at entry and
// back again at leave.
const QPoint kInside(10, 10);
// Both points are in the button's own coordinates. The buttons that receive them are 80 by 25, so
// (10, 10) is inside and (300, 200) lies beyond the right and bottom edges.
const QPoint kOutside(300, 200);

// ButtonType 1 makes a check button: its Value stays True after one click and goes back to False
// at the next.
isButton::Design checkDesign() { return {.Caption = QStringLiteral("Tutte"), .ButtonType = 1}; }

// findChildren also returns hidden windows, so this counts the tooltip windows that exist, whether
// or not one is showing.
int tooltipWindows(QWidget* b) { return int(b->findChildren<ui::TooltipWindow*>().size()); }

TEST(ButtonEvents, HoverRaisesEnterAndLeaveOnceAndRepaintsTwice)
{
    Host host;
    isButton* b = host.button({.ToolTipText = QStringLiteral("Cerca")}, 80, 25);
    QSignalSpy enter(b, &isButton::MouseEnter);
    QSignalSpy leave(b, &isButton::MouseLeave);
    // Creating and showing the button may already have painted it, so the test compares with a
    // starting count instead of a fixed number.
    const int before = b->refreshCount();
    hover(b);
    EXPECT_EQ(b->drawState(), 2);
    EXPECT_TRUE(b->isHovering());
    // Moves within the button, from (10, 10) to (14, 10), are not new entries: MouseEnter stays at
    // one and nothing is painted again.
    for (int i = 0; i < 5; ++i)
        QTest::mouseMove(b, QPoint(10 + i, 10));
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(b->refreshCount(), before + 1);
    unhover(b);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_EQ(b->drawState(), 1);
    EXPECT_EQ(b->refreshCount(), before + 2);
    unhover(b); // no second leave notice
    EXPECT_EQ(leave.count(), 1);
}

TEST(ButtonEvents, ALeftClickRaisesClickAndLeavesTheButtonHot)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    hover(b);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(b->drawState(), 3);
    // Click belongs to the release; the press changes just the drawing.
    EXPECT_EQ(click.count(), 0);
    QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(click.count(), 1);
    // The pointer is still inside after the release, so the state falls back to hot (2) and not to
    // normal (1).
    EXPECT_EQ(b->drawState(), 2);
    EXPECT_EQ(b->lastButton(), 1);
}

TEST(ButtonEvents, PressMoveOffAndReleaseOutsideRaisesNoClick)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    QSignalSpy leave(b, &isButton::MouseLeave);
    hover(b);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    // The button that took the press also gets the release, here with a position outside it. That
    // release has to end the hot state by itself: MouseLeave is counted before unhover is called.
    QTest::mouseRelease(b, Qt::LeftButton, {}, kOutside);
    EXPECT_EQ(click.count(), 0);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_FALSE(b->isHovering());
    EXPECT_EQ(b->drawState(), 1);
    unhover(b); // the leave Qt sends after the release is the same leave
    EXPECT_EQ(leave.count(), 1);
}

// "Esci" asks in a modal box: the pointer is over the box then, and once the box has closed the
// button that opened it is no longer hot (else two buttons look hot as the pointer moves on).
TEST(ButtonEvents, AModalWindowOpenedByTheClickEndsTheHotState)
{
    Host host;
    isButton* esci = host.button({}, 80, 25, QStringLiteral("cmdEsci"));
    isButton* other = host.button({}, 80, 25, QStringLiteral("cmdOther"));
    other->move(100, 5);
    QSignalSpy leave(esci, &isButton::MouseLeave);
    // Starts as true so that the check below also fails if the timer's lambda never runs.
    bool hotUnderTheModal = true;
    // Declared after the flag, so it is destroyed first and the handler is disconnected before the
    // local it writes goes away.
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(esci, &isButton::Click, &ctx, [&] {
        QDialog box(host.window.get());
        box.setWindowModality(Qt::ApplicationModal);
        // The timer fires inside the nested event loop of exec(), which is the moment when the box
        // is open. The reject() there is also what lets exec() return; without it the test would
        // hang.
        QTimer::singleShot(0, &box, [&] {
            hotUnderTheModal = esci->isHovering();
            box.reject();
        });
        box.exec();
    });
    hover(esci);
    // The handler runs exec() within the Click signal, so this call returns after the box has
    // closed. The checks below therefore see the state left behind by the whole sequence.
    QTest::mouseClick(esci, Qt::LeftButton, {}, kInside);
    EXPECT_FALSE(hotUnderTheModal);
    EXPECT_FALSE(esci->isHovering());
    EXPECT_EQ(esci->drawState(), 1);
    EXPECT_EQ(leave.count(), 1);
    hover(other);
    EXPECT_EQ(other->drawState(), 2);
    EXPECT_EQ(esci->drawState(), 1);
    // A modal window that blocks nothing of ours (its own buttons) changes nothing.
    QDialog box(host.window.get());
    // A child of the box and not of the host window, so the modal box does not block it. The other
    // button is still hot from the hover above, which lets the same box show both outcomes.
    isButton* inBox = new isButton(isButton::Design{}, &box, QStringLiteral("cmdInBox"));
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    hover(inBox);
    QApplication::processEvents();
    EXPECT_TRUE(inBox->isHovering());
    EXPECT_FALSE(other->isHovering()); // its window is blocked now
}

// Once a modal window over ours has closed, a Wayland compositor sends no enter while the pointer
// stays where it was (nor does Qt make one there): the next press and release on the button, with
// no move before them, are a click all the same.
TEST(ButtonEvents, AClickAfterAModalWindowClosedNeedsNoMoveBefore)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    hover(b);
    QDialog box(host.window.get());
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    QApplication::processEvents();
    ASSERT_FALSE(b->isHovering()) << "the modal window has the pointer";
    // reject() hides the dialog, which ends its modality; the object itself lives on to the end of
    // the test.
    box.reject();
    QApplication::processEvents();
    const QPoint global = b->mapToGlobal(kInside);
    // The events are built by hand and sent straight to the button, so no move or enter comes with
    // them. The buttons argument is the state after the event: left held for the press, none for
    // the release.
    QMouseEvent press(QEvent::MouseButtonPress, kInside, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(b, &press);
    // isHovering was false a moment ago, yet the press must reach the pressed state without a
    // hover to start from.
    EXPECT_EQ(b->drawState(), 3);
    QMouseEvent release(QEvent::MouseButtonRelease, kInside, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(b, &release);
    EXPECT_EQ(click.count(), 1);
    EXPECT_TRUE(b->isHovering());
    EXPECT_EQ(b->drawState(), 2);
}

TEST(ButtonEvents, TheRightButtonNeitherPressesNorClicks)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    hover(b);
    QTest::mousePress(b, Qt::RightButton, {}, kInside);
    EXPECT_EQ(b->drawState(), 2);
    QTest::mouseRelease(b, Qt::RightButton, {}, kInside);
    EXPECT_EQ(b->drawState(), 2);
    // The right button is still recorded as the last one used, although it neither changes the
    // drawing nor raises Click.
    EXPECT_EQ(b->lastButton(), 2);
    EXPECT_EQ(click.count(), 0);
}

TEST(ButtonEvents, ACheckButtonClicksOnlyWhenReleasedChecked)
{
    Host host;
    isButton* b = host.button(checkDesign(), 80, 25);
    // Keeps the Value seen at each Click, so one list checks both how often the signal came and
    // whether it came before or after the toggle.
    QList<bool> valueAtClick;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(b, &isButton::Click, &ctx, [&] { valueAtClick << b->Value(); });
    hover(b);
    // With the mouse, the release looks at Value first and toggles afterwards. Here Value is
    // False, so no Click is raised and Value becomes True; the second click finds True, raises
    // Click and then sets False.
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(valueAtClick.isEmpty());
    EXPECT_TRUE(b->Value());
    EXPECT_EQ(b->drawState(), 3); // a checked button is drawn pressed, also while hot
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    ASSERT_EQ(valueAtClick.size(), 1);
    EXPECT_TRUE(valueAtClick[0]); // raised while Value was still True
    EXPECT_FALSE(b->Value());
    EXPECT_EQ(b->drawState(), 2);
}

TEST(ButtonEvents, ADoubleClickRaisesClickTwiceAndPressesAgain)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy click(b, &isButton::Click);
    hover(b);
    // Qt's order: press, release, double click, release.
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    // The button is still down after this call, as state 3 shows, so the closing release has to be
    // sent separately. It brings the second Click; the first came from the mouseClick above.
    QTest::mouseDClick(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(b->drawState(), 3);
    QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(click.count(), 2);

    // A check button double-clicked: checked by the first click, Click at the second release,
    // and no second toggle (no click notification after a double click).
    isButton* c = host.button(checkDesign(), 80, 25);
    QSignalSpy clickC(c, &isButton::Click);
    hover(c);
    QTest::mouseClick(c, Qt::LeftButton, {}, kInside);
    QTest::mouseDClick(c, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(c, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(clickC.count(), 1);
    EXPECT_TRUE(c->Value());
}

// The keyboard works in the opposite order to the mouse: Value toggles first and Click follows,
// whichever way it went. Two strokes from False therefore record True and then False, where two
// mouse clicks would record a single True.
TEST(ButtonEvents, SpaceTogglesThenClicksInBothDirections)
{
    Host host;
    isButton* b = host.button(checkDesign(), 80, 25);
    QList<bool> valueAtClick;
    QObject ctx; // ends the connection with the locals it writes
    QObject::connect(b, &isButton::Click, &ctx, [&] { valueAtClick << b->Value(); });
    QTest::keyPress(b, Qt::Key_Space);
    EXPECT_EQ(b->drawState(), 3);
    QTest::keyRelease(b, Qt::Key_Space);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(valueAtClick, (QList<bool>{true, false}));
    // A click by the space bar reports the same button number as a left click.
    EXPECT_EQ(b->lastButton(), 1);

    isButton* p = host.button({}, 80, 25);
    QSignalSpy click(p, &isButton::Click);
    QTest::keyClick(p, Qt::Key_Space);
    EXPECT_EQ(click.count(), 1);
    // No pointer is over this button, so it returns to normal (1) and not to hot (2).
    EXPECT_EQ(p->drawState(), 1);
}

TEST(ButtonEvents, TheAccessKeyTogglesWithoutClickOrRepaint)
{
    Host host;
    isButton* b = host.button({.Caption = QStringLiteral("&Cerca"), .ButtonType = 1}, 80, 25);
    // The key is sent to the window and not to the button. The window has to be active first,
    // because Qt matches window shortcuts against the active window.
    host.window->activateWindow();
    QApplication::setActiveWindow(host.window.get());
    QSignalSpy click(b, &isButton::Click);
    QTest::keyClick(host.window.get(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(b->Value());
    // Value is True but the drawn state is still 1, whereas a button checked by the mouse is drawn
    // as 3: the access key changes Value without painting.
    EXPECT_EQ(b->drawState(), 1);
    EXPECT_EQ(click.count(), 0);
    // A caption without "&" has no access key.
    b->setCaption(QStringLiteral("Cerca"));
    QTest::keyClick(host.window.get(), Qt::Key_C, Qt::AltModifier);
    // Had the key still worked, this second stroke would have turned Value back to False. Changing
    // the caption must therefore drop the old access key.
    EXPECT_TRUE(b->Value());
}

TEST(ButtonEvents, TabRaisesMouseLeaveAndArrowsMoveTheFocusWithoutPressing)
{
    Host host;
    isButton* first = host.button({}, 80, 25, QStringLiteral("cmdFirst"));
    isButton* second = host.button({}, 80, 25, QStringLiteral("cmdSecond"));
    second->move(100, 5);
    host.window->activateWindow();
    QApplication::setActiveWindow(host.window.get());
    first->setFocus();
    ASSERT_TRUE(first->hasFocus());
    QSignalSpy leave(first, &isButton::MouseLeave);
    QSignalSpy click(first, &isButton::Click);
    // The button must be hot before the keys are sent, so that the Tab check can tell the
    // MouseLeave signal apart from a real end of hovering.
    hover(first);
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_EQ(click.count(), 0);
    // Moving the focus by arrow raises no MouseLeave; the Tab further down does, even though the
    // pointer has not moved.
    EXPECT_EQ(leave.count(), 0);
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(first->drawState(), 2); // never pressed
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_TRUE(first->isHovering()); // the state stays as it was
    EXPECT_TRUE(second->hasFocus());
}

TEST(ButtonEvents, FocusIsTrackedAndRepaints)
{
    Host host;
    isButton* b = host.button({.Style = 8}, 61, 25);
    EXPECT_FALSE(b->isFocusedFlag());
    focusIn(b);
    EXPECT_TRUE(b->isFocusedFlag());
    // Style 8 draws this edge pixel in one shade with focus and another without. The surface is
    // read with no Refresh call in between, so the new shade shows that the focus change painted
    // the button.
    EXPECT_EQ(pixel(b->surface(), 2, 0), S(testpal::kFace, -96));
    focusOut(b);
    EXPECT_EQ(pixel(b->surface(), 2, 0), S(testpal::kFace, -48));
}

TEST(ButtonEvents, ANewButtonRaisesClickFromTheKeyboardOnly)
{
    Host host;
    // Built without a Design, unlike the buttons from host.button. Such a button does not track
    // the mouse, so hover and click leave it alone, while the space bar still raises Click.
    auto* b = new isButton(host.window.get(), QStringLiteral("isButton1"));
    b->setGeometry(5, 5, 80, 25);
    b->show();
    EXPECT_FALSE(b->tracksMouse());
    QSignalSpy click(b, &isButton::Click);
    QSignalSpy enter(b, &isButton::MouseEnter);
    hover(b);
    EXPECT_EQ(enter.count(), 0);
    EXPECT_NE(b->drawState(), 2);
    QTest::mouseClick(b, Qt::LeftButton, {}, kInside);
    EXPECT_EQ(click.count(), 0);
    QTest::keyClick(b, Qt::Key_Space);
    EXPECT_EQ(click.count(), 1);
}

TEST(ButtonEvents, AButtonReadInTheDesignerHooksNothing)
{
    Host host;
    // The last argument, false, makes this a button in the designer: it has a full Design but
    // tracks no mouse and hooks no messages.
    auto* b = new isButton(isButton::Design{.Style = 0}, host.window.get(), QStringLiteral("cmd"), false);
    b->setGeometry(5, 5, 80, 25);
    b->show();
    EXPECT_FALSE(b->tracksMouse());
    EXPECT_TRUE(b->hookedMessages().isEmpty());
    EXPECT_EQ(b->drawState(), 2); // every style but 5 is drawn hot in the designer

    isButton* run = host.button({}, 80, 25);
    EXPECT_TRUE(run->tracksMouse());
    // Comparing the vectors also compares their order, so hooking the same messages in another
    // order fails here.
    EXPECT_EQ(run->hookedMessages(), (QVector<quint32>{0x200, 0x2A3, 0x31A, 0x15}));
}

TEST(ButtonEvents, ColourAndThemeChangesRepaintHookedButtons)
{
    Host host;
    isButton* hooked = host.button({}, 80, 25);
    // No Design again, hence nothing hooked: this one must sit through the palette change without
    // a repaint.
    auto* plain = new isButton(host.window.get(), QStringLiteral("isButton1"));
    plain->show();
    const int hookedBefore = hooked->refreshCount();
    const int plainBefore = plain->refreshCount();
    QPalette p = QApplication::palette();
    p.setColor(QPalette::All, QPalette::Button, QColor(200, 10, 10));
    QApplication::setPalette(p);
    QApplication::processEvents();
    EXPECT_GT(hooked->refreshCount(), hookedBefore);
    EXPECT_EQ(pixel(hooked->surface(), 40, 12), ui::rgb(200, 10, 10));
    EXPECT_EQ(plain->refreshCount(), plainBefore);
    // The palette belongs to the application and would outlast this test, so the test colours are
    // installed again. The checks above are EXPECTs, which carry on after a failure, so this line
    // is still reached.
    testpal::install();
}

TEST(ButtonEvents, AClickHandlerMayDeleteTheButton)
{
    Host host;
    QPointer<isButton> b = host.button({}, 80, 25);
    // The button is destroyed while its own Click is still being emitted, so the release handling
    // must not touch any member after the signal. QPointer turns null by itself, which is what the
    // last check reads.
    QObject::connect(b.data(), &isButton::Click, b.data(), [&] { delete b.data(); });
    hover(b);
    QTest::mousePress(b, Qt::LeftButton, {}, kInside);
    QTest::mouseRelease(b, Qt::LeftButton, {}, kInside);
    EXPECT_TRUE(b.isNull());
}

TEST(ButtonEvents, SizesBelowTwentyPixelsAreRaised)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    // Each side is raised to 20 on its own: 10 by 30 becomes 20 by 30, and 40 by 5 becomes 40 by
    // 20. Sizes from 20 up are kept as given.
    b->resize(10, 30);
    EXPECT_EQ(b->size(), QSize(20, 30));
    b->resize(40, 5);
    EXPECT_EQ(b->size(), QSize(40, 20));
    b->resize(41, 21);
    EXPECT_EQ(b->size(), QSize(41, 21));
}

// ---- tooltips ----

TEST(ButtonTooltip, ExistsOnlyWhileHoveringAndGivesTheHostItsTextBack)
{
    Host host;
    isButton* b = host.button({.ToolTipText = QStringLiteral("Avvia la ricerca")}, 80, 25);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Avvia la ricerca"));
    EXPECT_EQ(b->ToolTipText(), QStringLiteral("Avvia la ricerca"));
    EXPECT_EQ(tooltipWindows(b), 0);
    // Repeated so that a window left over from one round would show up as a second one in the
    // next.
    for (int i = 0; i < 10; ++i) {
        hover(b);
        // An ASSERT, because the next line dereferences the window.
        ASSERT_EQ(tooltipWindows(b), 1);
        EXPECT_EQ(b->tooltipWindow()->options().text, QStringLiteral("Avvia la ricerca"));
        EXPECT_TRUE(b->toolTip().isEmpty()); // only one tip shows
        unhover(b);
        EXPECT_EQ(tooltipWindows(b), 0);
        EXPECT_EQ(b->tooltipWindow(), nullptr);
        EXPECT_EQ(b->toolTip(), QStringLiteral("Avvia la ricerca"));
    }
}

TEST(ButtonTooltip, TheHostsOwnTextIsTakenOverAtEntry)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    // The qualified call sets the text on the plain widget and goes round setToolTipText, so the
    // button first learns of it when the pointer enters.
    b->QWidget::setToolTip(QStringLiteral("Testo della finestra"));
    hover(b);
    EXPECT_EQ(b->ToolTipText(), QStringLiteral("Testo della finestra"));
    EXPECT_EQ(b->tooltipWindow()->options().text, QStringLiteral("Testo della finestra"));
    unhover(b);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Testo della finestra"));
    // Without text the window still exists while hovering, and shows nothing.
    isButton* empty = host.button({}, 80, 25);
    hover(empty);
    ASSERT_NE(empty->tooltipWindow(), nullptr);
    // popUp is called directly, so the window stays hidden because its text is empty and not
    // because a delay is still running.
    empty->tooltipWindow()->popUp(QPoint(0, 0));
    EXPECT_FALSE(empty->tooltipWindow()->isVisible());
}

TEST(ButtonTooltip, SettingTheTextKeepsItAndCreatesNoWindow)
{
    Host host;
    isButton* b = host.button({}, 80, 25);
    QSignalSpy changed(b, &isButton::propertyChanged);
    b->setToolTipText(QStringLiteral("Salva"));
    EXPECT_EQ(b->ToolTipText(), QStringLiteral("Salva"));
    EXPECT_EQ(b->toolTip(), QStringLiteral("Salva"));
    EXPECT_EQ(tooltipWindows(b), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("ToolTipText"));
    // While hovering the shown tip takes the text; the host gets it back at the leave.
    hover(b);
    // Two changes in a row while hot: the same single window must carry the last text, and the
    // widget's own tool tip must stay empty so that two tips never show.
    b->setToolTipText(QStringLiteral("Salva tutto"));
    b->setToolTipText(QStringLiteral("Salva di nuovo"));
    EXPECT_EQ(tooltipWindows(b), 1);
    EXPECT_EQ(b->tooltipWindow()->options().text, QStringLiteral("Salva di nuovo"));
    EXPECT_TRUE(b->toolTip().isEmpty());
    unhover(b);
    EXPECT_EQ(b->toolTip(), QStringLiteral("Salva di nuovo"));
    EXPECT_EQ(b->ToolTipText(), QStringLiteral("Salva di nuovo"));
}

TEST(ButtonTooltip, HidingWhileHoveredGivesTheTextBackAndDropsTheWindow)
{
    Host host;
    isButton* b = host.button({.ToolTipText = QStringLiteral("Esci")}, 80, 25);
    hover(b);
    EXPECT_TRUE(b->toolTip().isEmpty());
    // No leave is sent, so hiding alone has to do the work of one: give the text back and remove
    // the window.
    b->hide();
    EXPECT_EQ(b->toolTip(), QStringLiteral("Esci"));
    EXPECT_EQ(tooltipWindows(b), 0);
}

TEST(ButtonTooltip, ShapeTitleAndColours)
{
    Host host;
    isButton* balloon = host.button({.ToolTipText = QStringLiteral("x")}, 80, 25); // type 1 by default
    hover(balloon);
    EXPECT_TRUE(balloon->tooltipWindow()->options().balloon);
    EXPECT_FALSE(balloon->tooltipWindow()->options().showTitle);
    // 0 keeps the tooltip's own colours; the read defaults are the system's tooltip colours.
    EXPECT_EQ(balloon->tooltipWindow()->options().backColor, testpal::kInfoBk);
    EXPECT_EQ(balloon->tooltipWindow()->options().foreColor, testpal::kInfoText);

    for (int type : {0, 2, 7}) {
        // An explicit 0 arrives as 0, unlike the default checked above. The text colour is
        // deliberately the system's tooltip background, so that a translated value differs from
        // the default kInfoText.
        isButton* b = host.button({.ToolTipIcon = 2,
                                   .ToolTipType = type,
                                   .ToolTipBackColor = 0u,
                                   .ToolTipForeColor = ui::systemColor(ui::SysColor::InfoBk)},
                                  80, 25);
        hover(b);
        EXPECT_FALSE(b->tooltipWindow()->options().balloon) << type;
        EXPECT_TRUE(b->tooltipWindow()->options().showTitle); // an icon alone sets an empty title
        EXPECT_EQ(b->tooltipWindow()->options().backColor, 0u);
        EXPECT_EQ(b->tooltipWindow()->options().foreColor, testpal::kInfoBk); // system colours translated
        unhover(b);
    }
}

} // namespace
