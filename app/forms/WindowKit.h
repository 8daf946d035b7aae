#pragma once
#include <QColor>
#include <QString>

class Caption;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;
class ctlList;
class isButton;

// What the program's search and analysis windows share: the hourglass, the main window's title
// line, the period boxes, the wheel choice, sorting a list by its column tags, and the labels
// and buttons of their designs.
namespace WindowKit {

// The hourglass for the life of the object, whatever way the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A 0x00BBGGRR colour value.
QColor bgr(qint32 c);
// Background and text colour of a widget.
void setColours(QWidget* w, qint32 back, qint32 text);
// A bold Verdana label of the program's look (white text).
Caption* label(QWidget* host, const QString& name, const QString& text, qint32 back = 0xC88520, double points = 8);
isButton* button(QWidget* host, const char* name, const QString& caption);

// The main window's title line, found by its name: a window may not know the main window.
void setTitleLine(const QString& text);

// Both date boxes from the first and the last draw of the archive; a failing query leaves them.
void setDateStart2End(QLineEdit* from, QLineEdit* to);
// The period preset chosen in `combo` (its days as item data): 0 the whole archive, else the
// from-date becomes the to-date less the days. A to-date that is no date throws 13.
void applyPeriodPreset(QComboBox* combo, QLineEdit* from, QLineEdit* to);

// "Tutte le ruote" and the wheel list kept in step; `busy` keeps the change one makes from
// running the other.
void selectAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);
void checkAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);

// Sorts the list by column `col`: ascending when its tag is empty (the tag becomes "DESC"),
// descending otherwise (the tag is emptied); then the first cell is selected.
void sortByColumnTag(ctlList* list, int col);

} // namespace WindowKit
