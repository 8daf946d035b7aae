#pragma once
#include "core/ArchiveTry.h"
#include "ado/Recordset.h"
#include "core/mFunctions.h"
#include "runtime/RunGuard.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <span>
#include <type_traits>

class ctlGridNum;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;
class ctlList;

// What the program's search and analysis windows share beyond their look (FormLook): the wheel
// choice, sorting a list by its column tags, the draw lists, the trap around a run and the reads
// of a run from one state of the archive.
namespace WindowKit {

// "Tutte le ruote" and the wheel list kept in step; `busy` keeps the change one makes from
// running the other.
void selectAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);
void checkAllWheels(QCheckBox* all, QListWidget* wheels, bool& busy);
// The aliases of the wheels selected in a wheel list, in list order (blank items carry none).
QStringList selectedAliases(const QListWidget* wheels);

// Option buttons that exclude one another, as one group: one stop of the window's Tab order, on
// the option picked (the first while none is); the arrows move among them.
void optionGroup(std::span<QRadioButton* const> options);

// Whether every one of `fields` holds a date. At the first that does not, the user is warned
// ("Il formato della data non è valido!") and the keyboard goes back to that field.
bool datesTyped(std::initializer_list<QLineEdit*> fields);

// Shows the draw of `date` (a date text) in the grid and its contest in the window's title
// ("Concorso N° n del: date", the window widened for it where needed); the grid stays empty when
// there is no draw that day.
void showDrawOf(const QString& date, ctlGridNum* grid, QWidget* window);

// Runs `body`, a step of `run`, trapping its failure: unless the run may no longer go on (its
// window closing or a stop asked, when nothing of the window may be touched), `tidy` puts the
// window right and the failure is logged under `label`, with the error box. False after a failure.
template <class Body, class Tidy>
bool trapRun(rt::RunGuard::Run& run, const QString& label, Body&& body, Tidy&& tidy)
{
    try {
        body();
        return true;
    } catch (const std::exception&) {
        if (run.mayGoOn()) {
            tidy();
            QString l = label;
            mFunctions::LogError(l);
        }
        return false;
    }
}
template <class Body>
bool trapRun(rt::RunGuard::Run& run, const QString& label, Body&& body)
{
    return trapRun(run, label, std::forward<Body>(body), [] {});
}

// A window's action as a new run of its guard (nothing while a run is on): `body(run)`, its
// failure trapped as above.
template <class Body, class Tidy>
void runAction(rt::RunGuard& guard, const QString& label, Body&& body, Tidy&& tidy)
{
    rt::RunGuard::Run run = guard.start();
    if (run)
        trapRun(run, label, [&] { body(run); }, std::forward<Tidy>(tidy));
}
template <class Body>
void runAction(rt::RunGuard& guard, const QString& label, Body&& body)
{
    runAction(guard, label, std::forward<Body>(body), [] {});
}

// How many times a run reads the archive at most before it gives up on one state.
inline constexpr int kArchiveTries = 3;

// What readOneState gives the reads of a try: whether what the try read cannot stand, because
// the draws changed since it began or because the database refused a read of it.
using SpoiledCheck = std::function<bool()>;

namespace detail {
// The tries of readOneState; `read` gives false when it ended on its own.
bool readTries(rt::RunGuard::Run& run, const std::function<bool(const SpoiledCheck&)>& read,
               const std::function<void()>& putBack);
// The tries of openWhole.
QWidget* openTries(const std::function<QWidget*()>& make);
// The one box that says the draws changed during every try.
void sayChanged();
} // namespace detail

// Runs `read`, the reads of one run (they may yield), again until the draw archive stayed as it
// was from before the first of them to after the last: what they read is then one state of the
// archive, never the rows of one state beside those of another. Only a change of the draws counts;
// the run yields between two tries, and what a try kept for the run is let go when the next one
// begins. A failure met once the draws changed, or after a read the database refused, is the
// change's or the refusal's: no box of its own shows (the message boxes of mFunctions show nothing
// during such a try), and the try's end says why, once.
// A long `read` may take the try's check, `spoiled()`, and end the try early at a step where it
// answers true. A `read` that returns false ended on its own (a stop, a failure it has reported):
// it is read again only when the draws changed meanwhile.
// True when one state was read, and when the first try ended on its own with the draws as they
// were: that end is the window's to deal with, `putBack` included. False when the run may no
// longer go on, when the database refused a read (one error box says why), when the archive
// changed during every one of kArchiveTries tries (one box says so), or when a later try ended on
// its own. Every time it gives false while the run may still go on, `putBack` has given back what
// the window showed and chose before the run (its report and the user's place in it, grids, plot,
// labels, choices), before any box shows; it also does so before each try after the first, so
// that nothing of a spoiled try stays on screen.
// Inside another run of readOneState (a step of a larger read) `read` runs once, as part of the
// outer try, and true means that the outer try still stands: the outer one alone reads again and
// puts back.
template <class Read>
bool readOneState(rt::RunGuard::Run& run, Read&& read, const std::function<void()>& putBack = {})
{
    return detail::readTries(
        run,
        [&read](const SpoiledCheck& spoiled) {
            if constexpr (std::is_invocable_v<Read&, const SpoiledCheck&>) {
                if constexpr (std::is_same_v<std::invoke_result_t<Read&, const SpoiledCheck&>, bool>)
                    return read(spoiled);
                else
                    return read(spoiled), true;
            } else if constexpr (std::is_same_v<std::invoke_result_t<Read&>, bool>) {
                return read();
            } else {
                return read(), true;
            }
        },
        putBack);
}

// Makes a window that reads the archive as it opens: `make` makes it and has it read what it
// shows (one that reads once shown is shown by `make`), and gives it. Those reads are one try of
// the archive: a window that could not read what it shows never stays open half-filled. When the
// database refused one of its reads, the window goes and one box says why; when the draws changed
// meanwhile, it goes and is made anew, kArchiveTries times at most, then one box says so. A box of
// its own that the refusal or the change explains (a date or a type it could not read) shows
// nothing, and no box shows twice. The window, or nullptr when it did not open.
template <class W, class Make>
W* openWhole(Make&& make)
{
    return static_cast<W*>(detail::openTries([&make]() -> QWidget* { return make(); }));
}

// Runs `read`, reads outside a run's tries (the settings of a run, say): false when the database
// refused one of them, which one error box says, unless a try of a run is on (it says so itself).
bool readOrSayWhy(const std::function<void()>& read);

// Sorts the list by column `col`: ascending when its tag is empty (the tag becomes "DESC"),
// descending otherwise (the tag is emptied); then the first cell is selected.
void sortByColumnTag(ctlList* list, int col);

// A row of a list (counted from 1) as it shows it, each column's title with its value from the
// second column on ("RIT. 120, RUOTA NA, NUMERO 45"); nothing when the list is hidden or has no
// such row. The first row is the one a run's result is heard by.
QString rowShown(ctlList* list, int row);
QString firstRowShown(ctlList* list);

// A row of a draw search (concorsoNumero, dtEstr): its contest number and its date (Null when the
// stored text is no date).
struct DrawDate {
    Variant contest, date;
};
// Reads the rows of a draw search from where `rs` stands, handing each to `each`, a yield after
// every row. False when the run was stopped on the way (touch nothing of the window then).
bool readDrawDates(ado::Recordset& rs, rt::RunGuard::Run& run, const std::function<void(const DrawDate&)>& each);
// Adds a row to a list of draw dates: the contest number in column 2, the date in columns 3 and 4.
void addDrawDate(ctlList* list, const DrawDate& draw);
// Fills a list of draw dates from the rows of a draw search, as read above.
bool fillDrawDates(ctlList* list, ado::Recordset& rs, rt::RunGuard::Run& run);

} // namespace WindowKit
