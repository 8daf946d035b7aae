#include "WindowKit.h"
#include "mFunctionsWindows.h"
#include "controls/Caption.h"
#include "controls/ctlList.h"
#include "controls/isButton.h"
#include "core/mMain.h"

#include "runtime/Dates.h"
#include "runtime/RtError.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace WindowKit {

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QColor bgr(qint32 c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void setColours(QWidget* w, qint32 back, qint32 text)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bgr(back));
    p.setColor(QPalette::WindowText, bgr(text));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

Caption* label(QWidget* host, const QString& name, const QString& text, qint32 back, double points)
{
    const Caption::Design design{.Caption = text,
                                 .Font = ui::programFont(QStringLiteral("Verdana"), points, true),
                                 .BackColor = ui::Color(back),
                                 .CaptionINColor = 0xFFFFFF,
                                 .CaptionOUTColor = 0xFFFFFF,
                                 .CaptionOutlined = false,
                                 .CaptionShadowed = false};
    return new Caption(design, host, name);
}

isButton* button(QWidget* host, const char* name, const QString& caption)
{
    isButton::Design design;
    design.Caption = caption;
    return new isButton(design, host, QString::fromLatin1(name));
}

void setTitleLine(const QString& text)
{
    if (QWidget* main = mFunctions::frmFindByName(QStringLiteral("mdiForm3")))
        if (auto* cap = main->findChild<Caption*>(QStringLiteral("capTitle")))
            cap->setCaption(text);
}

void setDateStart2End(QLineEdit* from, QLineEdit* to)
{
    Variant first, last;
    try {
        mMain::GetStoricoDateRange(first, last);
    } catch (const std::exception&) {
        return; // both boxes stay as they are
    }
    from->setText(first.toText());
    to->setText(last.toText());
}

void applyPeriodPreset(QComboBox* combo, QLineEdit* from, QLineEdit* to)
{
    const int days = combo->currentData().toInt();
    if (days == 0) {
        setDateStart2End(from, to);
        return;
    }
    const std::optional<QDate> end = rt::readDate(to->text());
    if (!end)
        throw RtError::standard(RtError::TypeMismatch);
    from->setText(rt::dateText(end->addDays(-days)));
}

void selectAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy)
{
    if (busy)
        return;
    busy = true;
    mFunctions::ListSelectAll(wheels, all->isChecked());
    busy = false;
}

void checkAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy)
{
    if (busy)
        return;
    busy = true;
    all->setChecked(mFunctions::ListCountSelected(wheels) >= wheels->count());
    busy = false;
}

void sortByColumnTag(ctlList* list, int col)
{
    ui::GridSortObject& sort = list->SortObject();
    sort.Clear();
    int order = ui::SortAscending;
    if (list->ColumnTag(col).isEmpty()) {
        list->setColumnTag(col, QStringLiteral("DESC"));
    } else {
        order = ui::SortDescending;
        list->setColumnTag(col, QString());
    }
    sort.AddColumn(col, order, list->ColumnSortType(col));
    WaitCursor hourglass;
    list->Sort();
    list->setCellSelected(1, 1);
}

} // namespace WindowKit
