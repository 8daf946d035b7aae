// The two rules of the focus mark: its colour, black or white against what it covers, and when
// it shows, for a focus from the keyboard.
#include "ui/Colors.h"
#include "ui/FocusRules.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

// One background to test: the colours lying under the mark, and the mark that must be chosen for
// them.
struct ColourCase {
    const char* what;
    QList<QColor> covered;
    QColor expected;
};

// Least contrast of `mark` with any of the colours.
double leastContrast(const QColor& mark, const QList<QColor>& covered)
{
    // Starts at the highest ratio the usual contrast formula yields, black against white, so each
    // covered colour can only lower it.
    double least = 21;
    for (const QColor& c : covered)
        least = std::min(least, contrastRatio(mark, c));
    return least;
}

TEST(FocusRules, TheMarkIsBlackOrWhiteWhicheverStandsOutMoreFromAllItCovers)
{
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // What counts is the worst contrast over all the covered colours. Over black and white
    // together either mark has a worst ratio of 1, and that tie goes to white.
    const ColourCase cases[] = {
        {"the black main window", {black}, white},
        {"the blue strip of the notice", {QColor(32, 133, 200)}, black},
        {"the notice's own blue", {QColor(53, 108, 132)}, white},
        {"a grey button", {QColor(64, 64, 64)}, white},
        {"an orange button under the pointer", {QColor(255, 128, 0)}, black},
        {"a dark grey that black just reads on", {QColor(90, 90, 90)}, white},
        {"an unpicked number", {white}, black},
        {"a picked number", {QColor(235, 179, 84)}, black},
        {"a face in two colours", {QColor(255, 128, 0), QColor(255, 192, 128)}, black},
        {"a face from black to grey", {black, QColor(64, 64, 64)}, white},
        {"black and white alike: white", {black, white}, white},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor got = blackOrWhiteOn(c.covered);
        EXPECT_EQ(got, c.expected);
        const QColor other = got == white ? black : white;
        EXPECT_GE(leastContrast(got, c.covered), leastContrast(other, c.covered));
        // The minimum is asked for a single colour alone, since over several colours even the
        // better mark can fall short, as black with white shows.
        if (c.covered.size() == 1) {
            EXPECT_GE(leastContrast(got, c.covered), kMinContrast);
        }
    }
}

TEST(FocusRules, OnlyAFocusFromTheKeyboardShowsTheMark)
{
    // Tab, backtab, shortcut and menu bar show the mark even after a mouse press, and mouse, other
    // and no reason hide it even after a key. Window activation and popups say nothing of the
    // device, so the last press decides.
    const struct {
        Qt::FocusReason reason;
        bool lastPressByKey;
        bool shows;
    } cases[] = {
        {Qt::TabFocusReason, false, true},          {Qt::BacktabFocusReason, false, true},
        {Qt::ShortcutFocusReason, false, true},     {Qt::MenuBarFocusReason, false, true},
        {Qt::MouseFocusReason, true, false},        {Qt::OtherFocusReason, true, false},
        {Qt::NoFocusReason, true, false},           {Qt::ActiveWindowFocusReason, true, true},
        {Qt::ActiveWindowFocusReason, false, false}, {Qt::PopupFocusReason, true, true},
        {Qt::PopupFocusReason, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "reason " << int(c.reason) << ", last press by key " << c.lastPressByKey);
        // The kind of the last press is remembered between calls, so it has to be set before the
        // question is asked.
        notePress(c.lastPressByKey);
        EXPECT_EQ(focusFromKeyboard(c.reason), c.shows);
    }
    // Leaves the remembered press as one not made by key, so that the last case does not colour
    // later tests.
    notePress(false);
}

} // namespace
