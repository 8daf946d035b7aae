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

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace WindowKit {

namespace detail {
namespace {
// What the tries of a run or of an opening do, beside the loop they share.
struct Tries {
    // A try's reads, made only when the archive's mark could be read; false when they ended on
    // their own.
    std::function<bool(const SpoiledCheck&)> attempt;
    // Takes back what the last try left: before each try after the first, and before the box
    // that says why no try gave the result.
    std::function<void()> undo;
    // Lets go of what a try kept, before each try.
    std::function<void()> release = [] {};
    // Asked after each try, and between two tries: false ends the tries, with nothing said (the
    // run may no longer go on).
    std::function<bool()> goesOn = [] { return true; };
    std::function<bool()> between = [] { return true; };
};

// A try each round, until the draws stay as they were through one: true when one did (a first
// try that ended on its own included). A refused read, or draws that changed through every one
// of kArchiveTries tries, is said once, after `undo`.
bool runTries(const Tries& tries)
{
    using Outcome = ArchiveTry::Outcome;
    const mFunctions::BoxesOnce boxes;
    for (int n = 1;; ++n) {
        tries.release();
        if (n > 1)
            tries.undo();
        bool toTheEnd = false;
        Outcome outcome = Outcome::Stands;
        QString reason;
        {
            ArchiveTry attempt;
            // A mark that cannot be read: nothing would be read either.
            toTheEnd = !attempt.refused() && tries.attempt([&attempt] { return attempt.check() != Outcome::Stands; });
            outcome = attempt.check();
            reason = attempt.reason();
        } // the try is over: the boxes below are the action's own
        if (!tries.goesOn())
            return false;
        if (outcome == Outcome::Refused) {
            tries.undo();
            ArchiveTry::sayRefused(reason);
            return false;
        }
        if (outcome == Outcome::Stands) {
            if (toTheEnd || n == 1)
                return true;
            // A later try that ended on its own (a failure it said, true of the archive as it is
            // now): no try gave the result, and what it left is taken back.
            tries.undo();
            return false;
        }
        if (n == kArchiveTries) {
            tries.undo();
            sayChanged();
            return false;
        }
        if (!tries.between())
            return false;
    }
}
} // namespace

bool readTries(rt::RunGuard::Run& run, const std::function<bool(const SpoiledCheck&)>& read,
               const std::function<void()>& putBack)
{
    if (ArchiveTry* outer = ArchiveTry::current()) {
        read([outer] { return outer->check() != ArchiveTry::Outcome::Stands; });
        return run.mayGoOn() && outer->check() == ArchiveTry::Outcome::Stands;
    }
    const size_t kept = run.keptCount();
    return runTries({
        .attempt = read,
        .undo =
            [&] {
                if (putBack)
                    putBack();
            },
        .release = [&] { run.releaseKept(kept); },
        .goesOn = [&] { return run.mayGoOn(); },
        .between = [&] { return run.yield(); },
    });
}

QWidget* openTries(const std::function<QWidget*()>& make)
{
    QPointer<QWidget> window;
    const bool stood = runTries({
        .attempt =
            [&](const SpoiledCheck&) {
                window = make();
                return true;
            },
        // Gone before the next try or the box: nothing of what it would have shown stays on
        // screen, and its own close (settings it keeps, questions it asks) does not run for a
        // window that never opened.
        .undo = [&] { delete window.data(); },
    });
    return stood ? window.data() : nullptr;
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

void optionGroup(std::span<QRadioButton* const> options)
{
    // A group of its own: Qt's automatic groups take in the option buttons of nested panels too,
    // and Tab would never reach those.
    auto* group = new QButtonGroup(options.front()->parentWidget());
    for (QRadioButton* o : options)
        group->addButton(o);
    const auto stopOnPicked = [group] {
        const QAbstractButton* stop = group->checkedButton() ? group->checkedButton() : group->buttons().front();
        for (QAbstractButton* b : group->buttons())
            b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
    };
    QObject::connect(group, &QButtonGroup::buttonToggled, group, stopOnPicked);
    stopOnPicked();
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

QString rowShown(ctlList* list, int row)
{
    if (list->isHidden() || row < 1 || row > list->Rows())
        return {};
    QStringList cells;
    for (int c = 2; c <= list->Columns(); ++c)
        cells << list->ColumnHeader(c) + u' ' + list->cell(row, c).text();
    return cells.join(QStringLiteral(", "));
}

QString firstRowShown(ctlList* list) { return rowShown(list, 1); }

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
