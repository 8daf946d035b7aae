#pragma once
class QWidget;

namespace FormControl {
// Moves the window to the centre of its screen; its size stays. Errors reach the caller.
void CenterForm(QWidget* form);
} // namespace FormControl
