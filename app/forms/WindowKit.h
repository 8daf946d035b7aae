#pragma once
#include "ado/Recordset.h"
#include "runtime/RunGuard.h"

#include <QColor>
#include <QString>
#include <QStringList>

class Caption;
class ctlGridNum;
class QCheckBox;
class QListWidget;
class QWidget;
class ctlList;

// What the program's search and analysis windows share beyond their look (FormLook): colour
// values, the wheel choice and sorting a list by its column tags.
namespace WindowKit {

// A 0x00BBGGRR colour value.
QColor bgr(qint32 c);
// Background and text colour of a widget.
void setColours(QWidget* w, qint32 back, qint32 text);
// A bold Verdana label of the program's look (white text) in a size of its own.
Caption* label(QWidget* host, const QString& name, const QString& text, qint32 back = 0xC88520, double points = 8);

// "Tutte le ruote" and the wheel list kept in step; `busy` keeps the change one makes from
// running the other.
void selectAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);
void checkAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);
// The aliases of the wheels selected in a wheel list, in list order (blank items carry none).
QStringList selectedAliases(const QListWidget* wheels);

// Shows the draw of `date` (a date text) in the grid and its contest in the window's title
// ("Concorso N° n del: date", the window widened for it where needed); the grid stays empty when
// there is no draw that day.
void showDrawOf(const QString& date, ctlGridNum* grid, QWidget* window);

// Sorts the list by column `col`: ascending when its tag is empty (the tag becomes "DESC"),
// descending otherwise (the tag is emptied); then the first cell is selected.
void sortByColumnTag(ctlList* list, int col);

// Fills a list of draw dates from the rows of a draw search (concorsoNumero, dtEstr): the contest
// number in column 2, the date in columns 3 and 4, a yield after every row. False when the run
// was stopped on the way (touch nothing of the window then).
bool fillDrawDates(ctlList* list, ado::Recordset& rs, rt::RunGuard::Run& run);

} // namespace WindowKit
