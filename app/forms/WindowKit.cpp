#include "WindowKit.h"
#include "FormLook.h"
#include "mFunctionsWindows.h"
#include "components/cLotto.h"
#include "connector/cConnectionDB.h"
#include "controls/ctlGridNum.h"
#include "core/mMain.h"
#include "controls/ctlList.h"

#include "runtime/Dates.h"
#include "runtime/Numbers.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace WindowKit {

namespace detail {
bool readTries(rt::RunGuard::Run& run, const std::function<bool(const SpoiledCheck&)>& read,
               const std::function<void()>& putBack)
{
    using Outcome = ArchiveTry::Outcome;
    if (ArchiveTry* outer = ArchiveTry::current()) {
        read([outer] { return outer->check() != Outcome::Stands; });
        return run.mayGoOn() && outer->check() == Outcome::Stands;
    }
    const auto showAsBefore = [&] {
        if (putBack)
            putBack();
    };
    const size_t kept = run.keptCount();
    const mFunctions::BoxesOnce boxes;
    for (int n = 1;; ++n) {
        run.releaseKept(kept);
        if (n > 1)
            showAsBefore();
        bool toTheEnd = false;
        Outcome outcome = Outcome::Stands;
        QString reason;
        {
            ArchiveTry attempt;
            // A mark that cannot be read: nothing would be read either.
            toTheEnd = !attempt.refused() && read([&attempt] { return attempt.check() != Outcome::Stands; });
            outcome = attempt.check();
            reason = attempt.reason();
        } // the try is over: the boxes below are the run's own
        if (!run.mayGoOn())
            return false;
        if (outcome == Outcome::Refused) {
            showAsBefore();
            ArchiveTry::sayRefused(reason);
            return false;
        }
        if (outcome == Outcome::Stands) {
            if (toTheEnd || n == 1)
                return true;
            // A later try that ended on its own (a failure it said, true of the archive as it is
            // now): no try gave the result, and the window shows what it showed.
            showAsBefore();
            return false;
        }
        if (n == kArchiveTries) {
            showAsBefore();
            sayChanged();
            return false;
        }
        if (!run.yield())
            return false;
    }
}

QWidget* openTries(const std::function<QWidget*()>& make)
{
    using Outcome = ArchiveTry::Outcome;
    const mFunctions::BoxesOnce boxes;
    for (int n = 1;; ++n) {
        QPointer<QWidget> window;
        Outcome outcome = Outcome::Stands;
        QString reason;
        {
            ArchiveTry attempt;
            // A mark that cannot be read: nothing would be read either.
            if (!attempt.refused())
                window = make();
            outcome = attempt.check();
            reason = attempt.reason();
        }
        if (outcome == Outcome::Stands)
            return window;
        // Gone at once: nothing of what it would have shown stays on screen, and its own close
        // (settings it keeps, questions it asks) does not run for a window that never opened.
        delete window.data();
        if (outcome == Outcome::Refused) {
            ArchiveTry::sayRefused(reason);
            return nullptr;
        }
        if (n == kArchiveTries) {
            sayChanged();
            return nullptr;
        }
    }
}

void sayChanged()
{
    mFunctions::MsgWarning(
        WriteStood::told(QStringLiteral("L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.")));
}
} // namespace detail

bool readOrSayWhy(const std::function<void()>& read)
{
    const WriteFailure reads(gConnection.get());
    read();
    if (!reads.refused())
        return true;
    // Inside a run's try the refusal is the try's: the box stays quiet, as every box does then.
    ArchiveTry::sayRefused(reads.refusalReason());
    return false;
}

bool datesTyped(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields) {
        if (rt::readDate(field->text()))
            continue;
        mFunctions::MsgWarning(QStringLiteral("Il formato della data non è valido!"));
        // Once the box is gone and a change of focus under way (the user leaving the field) is over.
        QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return false;
    }
    return true;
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

QStringList selectedAliases(const QListWidget* wheels)
{
    QStringList aliases;
    for (int i = 0; i < wheels->count(); ++i) {
        const QListWidgetItem* item = wheels->item(i);
        if (item->isSelected() && !item->text().trimmed().isEmpty())
            aliases << item->data(Qt::UserRole).toString();
    }
    return aliases;
}

void showDrawOf(const QString& date, ctlGridNum* grid, QWidget* window)
{
    grid->ClearGrid();
    cLotto lotto;
    lotto.setActiveConnection(gConnection);
    if (const cEstrazionePtr draw = lotto.GetEstrazioneDaData(Variant(date))) {
        grid->setEstrazione(draw);
        window->setWindowTitle(QStringLiteral("Concorso N° ") + QString::number(draw->NumeroConcorso()) + QStringLiteral(" del: ") + date);
        FormLook::fitTitle(window);
    }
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
    FormLook::WaitCursor hourglass;
    list->Sort();
    list->setCellSelected(1, 1);
}

bool readDrawDates(ado::Recordset& rs, rt::RunGuard::Run& run, const std::function<void(const DrawDate&)>& each)
{
    const int colNum = rs.columnIndex(QStringLiteral("concorsoNumero"));
    const int colDate = rs.columnIndex(QStringLiteral("dtEstr"));
    while (!rs.EOF_()) {
        const std::optional<QDate> d = rt::readDate(rs.value(colDate).toText());
        each({Variant(int(rt::toInt16(rs.value(colNum).toDouble()))), d ? Variant(*d) : Variant::null()});
        rs.MoveNext();
        if (!run.yield())
            return false;
    }
    return true;
}

void addDrawDate(ctlList* list, const DrawDate& draw)
{
    list->AddRow();
    const int r = list->Rows();
    list->cell(r, 2).setValue(draw.contest);
    list->cell(r, 3).setValue(draw.date);
    list->cell(r, 4).setValue(draw.date);
}

bool fillDrawDates(ctlList* list, ado::Recordset& rs, rt::RunGuard::Run& run)
{
    return readDrawDates(rs, run, [list](const DrawDate& draw) { addDrawDate(list, draw); });
}

} // namespace WindowKit
