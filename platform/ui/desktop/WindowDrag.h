#pragma once
class QWidget;

// Moving a borderless window by dragging it with the mouse.
namespace ui {

// Hands the current left-button drag to the window system as a move of `window`. Where the
// window system cannot do that (offscreen, some X11 setups), the window follows the mouse
// itself until the button is released.
void startWindowDrag(QWidget* window);

} // namespace ui
