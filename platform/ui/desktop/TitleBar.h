#pragma once
#include <QString>
#include <QStyleOptionTitleBar>

class QWidget;

// The title bar a window manager draws over a window, measured with the style's title bar.
namespace ui {

// A title bar of the style for `window`, `width` pixels wide, showing `text`, with the icon and
// the three buttons window managers draw whatever the window's own flags.
QStyleOptionTitleBar titleBar(const QWidget* window, const QString& text, int width);
// The width `window` takes for its title bar to show its caption whole, within its screen, and
// never less than its width now. The frame's left and right borders add `frameSides` pixels to
// the bar's width.
int titleWidth(const QWidget* window, int frameSides);
// Widens a window to `titleWidth`.
void fitTitle(QWidget* window, int frameSides);

} // namespace ui
