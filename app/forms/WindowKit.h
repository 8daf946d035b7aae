#pragma once
#include <QColor>
#include <QString>

class QCheckBox;
class QListWidget;
class QWidget;

// Small pieces the analysis windows share: colour values and the "all wheels" box kept in step
// with its wheel list (the look itself is FormLook's).
namespace WindowKit {

// A colour value 0x00BBGGRR as a colour.
QColor bgr(quint32 c);

// The wheel list follows the "all wheels" box: every wheel selected or none. `busy` guards the
// two handlers against each other.
void selectAllFromBox(QListWidget* list, QCheckBox* all, bool& busy);
// The "all wheels" box follows the list: ticked when every wheel is selected.
void boxFromList(QListWidget* list, QCheckBox* all, bool& busy);

} // namespace WindowKit
