#pragma once

// The desktop behind the run time's services: message boxes as QMessageBox, documents and
// addresses opened by the desktop's opener; every modal window shown above a window of the
// program that stays on top. The program and the widget tests install them once, after the
// QApplication exists.
namespace ui {

void installDesktopServices();

} // namespace ui
