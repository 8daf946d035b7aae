#pragma once
#include <QColor>
#include <QRect>
#include <QString>
#include <QStyle>

class QCheckBox;
class QListWidget;
class QWidget;
class isButton;

// Small pieces the analysis windows share: the hourglass, the main window's title line, icon
// buttons and the "all wheels" box kept in step with its wheel list.
namespace WindowKit {

// The hourglass for the life of the object, whatever way the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A colour value 0x00BBGGRR as a colour.
QColor bgr(quint32 c);

// The main window's title line, found by its name: a window may not know the main window.
void setTitleLine(const QString& text);

// A button showing one of the style's standard icons, placed at a rectangle (pixels).
isButton* iconButton(QWidget* host, const char* name, QStyle::StandardPixmap pixmap, const QRect& place);

// The wheel list follows the "all wheels" box: every wheel selected or none. `busy` guards the
// two handlers against each other.
void selectAllFromBox(QListWidget* list, QCheckBox* all, bool& busy);
// The "all wheels" box follows the list: ticked when every wheel is selected.
void boxFromList(QListWidget* list, QCheckBox* all, bool& busy);

} // namespace WindowKit
