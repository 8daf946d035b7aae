#pragma once
#include <QString>

// Small pieces every analysis window uses.
namespace WindowKit {

// The hourglass for the life of the object, whatever way the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Writes the main window's title line, found by its name: a window may not know the main window.
void setTitleLine(const QString& text);

} // namespace WindowKit
