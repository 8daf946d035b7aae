#pragma once
#include <Qt>

// Mouse buttons and shift keys as the controls' mouse events report them.
namespace ui {

// 1 left, 2 right, 4 middle, added up when more than one is down; other buttons count 0.
inline short mouseButtonCode(Qt::MouseButtons b)
{
    short code = 0;
    if (b & Qt::LeftButton)
        code |= 1;
    if (b & Qt::RightButton)
        code |= 2;
    if (b & Qt::MiddleButton)
        code |= 4;
    return code;
}

// 1 Shift, 2 Ctrl, 4 Alt, added up.
inline short shiftKeyCode(Qt::KeyboardModifiers m)
{
    short code = 0;
    if (m & Qt::ShiftModifier)
        code |= 1;
    if (m & Qt::ControlModifier)
        code |= 2;
    if (m & Qt::AltModifier)
        code |= 4;
    return code;
}

} // namespace ui
