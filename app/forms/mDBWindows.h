#pragma once

class QListWidget;
class QWidget;

// The helpers of mDB that fill or move widgets.
namespace mDB {

// Fills the list with the names of the visible wheels in list order. False (list empty) when
// the query failed. Errors reach the caller.
bool CaricaListaRuote(QListWidget* list);

// With the left button (1), the window follows the mouse until the button is released.
void DragForm(QWidget* form, short button);

} // namespace mDB
