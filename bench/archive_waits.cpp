// How long the user waits for the refusal box while another program holds the archive whole (its
// exclusive lock, as while it commits): the saved searches' store (as new and over the picked
// one) and delete, the systems window's "Salva", "Salva come nuovo" and delete. The connection
// waits 1 s for a lock. The first run of each action prints every statement the connector
// announces, every failure it reports and every wait the connection begins and ends, with the
// time since the click; each action's figures are its time to the box, its time to its end
// (the click handler returned) and the waits it met.
// Build a tree with -DRUVELLO_BENCH=ON and run by hand:
//   bin/bench_archive_waits [runs]
#include "archive/fMaster.h"
#include "analysis/fSistemi.h"
#include "controls/ctlList.h"
#include "controls/ctlNumSel.h"
#include "controls/isButton.h"
#include "core/mMain.h"
#include "core/mPrecarica.h"
#include "forms/ArchiveWaits.h"
#include "forms/FormFactory.h"
#include "BenchSupport.h"
#include "runtime/BusyWait.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Searches the whole tree below w by object name and type, and gives null when nothing matches.
// The callers use most results at once, so a renamed widget has to be renamed here too.
template <class T>
T* partOf(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Rows and columns count from 1 here and from 0 in the model: row 1, column 3 is index (0, 2). The
// scroll comes before the click because the position is taken from the cell's visible rectangle,
// which must lie inside the viewport.
void clickCell(ctlList* list, int row, int col)
{
    const QModelIndex index = list->grid()->grid()->index(row - 1, col - 1);
    list->grid()->scrollTo(index);
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, list->grid()->visualRect(index).center());
}

// The statements of one click and the moment its error box came, in ms since the click.
class Timeline {
public:
    // Hooks into the connector's signals and the two process-wide handlers for waits and boxes.
    // All of these callbacks capture this, so the object must stay where it is until its
    // destructor has unhooked them.
    explicit Timeline(cConnectionDB& cn)
    {
        // The completion signals come for successes as well, with a null err; only a failure adds
        // a line.
        const auto failed = [this](const char* what, const RtError* err) {
            if (err)
                note(QStringLiteral("  %1 failed: %2").arg(QString::fromLatin1(what), err->description()));
        };
        m_watches = {
            QObject::connect(&cn, &cConnectionDB::WillExecute,
                             [this](QString& source, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                                 // Long statements are cut to their first 110 characters to keep
                                 // the timeline readable.
                                 note(source.left(110));
                             }),
            QObject::connect(&cn, &cConnectionDB::ExecuteComplete,
                             [failed](int, const RtError* err, int&, void*, ado::Recordset*, ado::Connection*) { failed("statement", err); }),
            QObject::connect(&cn, &cConnectionDB::BeginTransComplete,
                             [this, failed](int, const RtError* err, int&, ado::Connection*) { note(QStringLiteral("BEGIN")); failed("BEGIN", err); }),
            QObject::connect(&cn, &cConnectionDB::CommitTransComplete,
                             [this, failed](const RtError* err, int&, ado::Connection*) { note(QStringLiteral("COMMIT")); failed("COMMIT", err); }),
            QObject::connect(&cn, &cConnectionDB::RollbackTransComplete,
                             [this, failed](const RtError* err, int&, ado::Connection*) { note(QStringLiteral("ROLLBACK")); failed("ROLLBACK", err); }),
        };
        rt::setWaitWatcher([this](bool waiting) {
            // Only the beginning of a wait is counted, so a begin and end pair is one wait.
            m_waits += waiting ? 1 : 0;
            note(waiting ? QStringLiteral("  wait begins") : QStringLiteral("  wait ends"));
        });
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            // Confirmation questions get Yes so that a delete goes on to the archive without
            // anyone at the screen. They return before the time is taken and so never count as the
            // refusal.
            if (r.kind == rt::BoxKind::Question)
                return rt::BoxAnswer::Yes;
            // The first box that is not a question fixes the time; later ones of the same click
            // are only noted.
            if (!m_boxAt)
                m_boxAt = ms();
            // Index -1 takes the last line of the text, so a message of several lines stays on one
            // line of the timeline.
            note(QStringLiteral("box: ") + r.text.section(QStringLiteral("\r\n"), -1));
            return rt::BoxAnswer::Ok;
        });
    }
    ~Timeline()
    {
        // Without this the connection, which outlives the timeline, would go on calling lambdas
        // that point to a destroyed object. The same holds for the two handlers emptied below.
        for (const auto& w : m_watches)
            QObject::disconnect(w);
        rt::setBoxHandler({});
        rt::setWaitWatcher({});
    }
    // Must come before the click: the clock has no valid time until it is started here, and every
    // note reads it.
    void start()
    {
        m_lines.clear();
        m_boxAt.reset();
        m_waits = 0;
        m_clock.start();
    }
    void stop() { m_endAt = ms(); }
    std::optional<double> boxAt() const { return m_boxAt; }
    double endAt() const { return m_endAt; }
    int waits() const { return m_waits; }
    void print() const
    {
        for (const QString& l : m_lines)
            std::printf("    %s\n", qPrintable(l));
    }

private:
    double ms() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // The text goes in with the last arg call, so a percent sign and digit inside an SQL statement
    // are not taken for a placeholder. The time is padded to 7 characters with one decimal, which
    // lines up the columns.
    void note(const QString& what) { m_lines << QStringLiteral("%1 ms  %2").arg(ms(), 7, 'f', 1).arg(what); }
    QElapsedTimer m_clock;
    QStringList m_lines;
    std::optional<double> m_boxAt;
    double m_endAt = 0;
    int m_waits = 0;
    std::vector<QMetaObject::Connection> m_watches;
};

// Seconds from `click` to the error box, run `runs` times with the archive held whole; `arrange`
// runs first each time, with the archive free. The first run's timeline is printed.
void measure(const char* name, int runs, const QString& db, const std::function<void()>& arrange,
             const std::function<void()>& click)
{
    std::vector<double> seconds, toEnd;
    std::vector<int> waits;
    for (int i = 0; i < runs; ++i) {
        // Runs before the timeline exists, so the statements and boxes of the preparation do not
        // get into the figures.
        arrange();
        Timeline timeline(*gConnection);
        {
            // The block bounds the lock: it is released right after stop, before anything is
            // printed and before the next run's preparation needs the archive.
            testsupport::DbLock lock(db, testsupport::DbLock::Kind::Exclusive);
            if (!lock.held()) {
                std::printf("%s: the lock could not be taken\n", name);
                return;
            }
            timeline.start();
            // The time to the end is that of this call, so it covers only what the handler does
            // before returning; work it leaves queued runs later, in processEvents.
            click();
            timeline.stop();
        }
        if (i == 0) {
            std::printf("%s, first run:\n", name);
            timeline.print();
        }
        // A single run without a box ends the whole measurement with no figures, since a median
        // over the remaining runs would hide it.
        if (!timeline.boxAt()) {
            std::printf("%s: no error box\n", name);
            return;
        }
        seconds.push_back(*timeline.boxAt() / 1000);
        toEnd.push_back(timeline.endAt() / 1000);
        waits.push_back(timeline.waits());
        QApplication::processEvents(); // the user's next action
    }
    // The two lists are sorted each on its own, so the two medians may come from different runs.
    // With 3 values the median is index 1; with 4 it is index 2, the upper of the middle two.
    std::sort(seconds.begin(), seconds.end());
    std::sort(toEnd.begin(), toEnd.end());
    std::printf("%-36s click to refusal box: median %.2f s (min %.2f, max %.2f); to the action's end: median %.2f s;"
                " waits met: %d to %d (%d runs)\n\n",
                name, seconds[seconds.size() / 2], seconds.front(), seconds.back(), toEnd[toEnd.size() / 2],
                *std::min_element(waits.begin(), waits.end()), *std::max_element(waits.begin(), waits.end()), runs);
}

// Each system's nGiocate equals its number of rows in tSistemaDetail: 3 for Alfa, 3 for Beta, 2
// for Gamma. Keep them in step when changing the rows; pickBeta also depends on Beta having idSis
// 2.
const char* const kSystems =
    "INSERT INTO tSistemi (idSis,titolo,descrizione,numeri,qtaNumeri,nGiocate,kColonne,garanzia,sisTipo) VALUES "
    "(1,'Alfa','prima','1,2,3,4',4,3,3,2,'U'),"
    "(2,'Beta','seconda','1,2,3,4,5',5,3,3,2,'U'),"
    "(3,'Gamma','terza','1,2,3,4',4,2,3,3,'U');"
    "INSERT INTO tSistemaDetail (idSis,combinazione) VALUES "
    "(1,'1,2,3'),(1,'2,3,4'),(1,'1,3,4'),"
    "(2,'1,2,3'),(2,'3,4,5'),(2,'1,4,5'),"
    "(3,'1,2,3'),(3,'2,3,4');";

void savedSearches(int runs)
{
    const std::unique_ptr<testsupport::FixtureDb> db = testsupport::FixtureDb::copyOfArchive();
    gConnection = db->open();
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return;
    auto* window = qobject_cast<fMaster*>(FormFactory::openForm(QStringLiteral("fMaster"), QStringLiteral("Storico")));
    if (!window)
        return;
    window->showNormal();
    window->resize(1400, 1000);
    QApplication::processEvents();
    QWidget* panel = partOf<QWidget>(window, "ctlRicerchePersonale");
    auto* list = partOf<ctlList>(panel, "listRicerchePers");
    partOf<QCheckBox>(window, "chkFilter")->click();
    partOf<ctlNumSel>(window, "ctlNumbers")->SetNumbersFromStr(QStringLiteral("7,8"));
    partOf<QRadioButton>(window, "opt_Combination1")->click();
    auto* wheels = partOf<QListWidget>(window, "lstRuote");
    // Sets every item, so wheels selected when the window opened are cleared and FI alone remains.
    for (int i = 0; i < wheels->count(); ++i)
        wheels->item(i)->setSelected(wheels->item(i)->data(Qt::UserRole).toString() == QLatin1String("FI"));
    partOf<QLineEdit>(window, "dtpDa")->setText(QStringLiteral("01/01/2024"));
    partOf<QLineEdit>(panel, "txtDescRicercaPers")->setText(QStringLiteral("prima"));
    // Emits the button's signal directly, so neither the button's position nor its visibility
    // matters, unlike clickCell, which sends a real mouse event.
    const auto press = [panel](const char* button) { emit partOf<isButton>(panel, button)->Click(); };
    press("cmdSaveNewRicercaPers");
    press("cmdSaveNewRicercaPers");
    // The archive is still free here, so both stores must have gone through. The later
    // measurements need these rows: one picks row 1, another ticks both.
    if (list->Rows() != 2) {
        std::printf("saved searches: the two searches were not stored\n");
        return;
    }
    const auto nothing = [] {};
    measure("search save (as new)", runs, db->path(), nothing, [&] { press("cmdSaveNewRicercaPers"); });
    // The row is picked again before each run, while the archive can still be read, so that the
    // save has a search to write over.
    measure("search save (over the picked one)", runs, db->path(), [&] { clickCell(list, 1, 3); },
            [&] { press("cmdSaveRicercaPers"); });
    measure("search delete (both ticked)", runs, db->path(), [&] { press("cmdCheckRicerchePers"); },
            [&] { press("cmdDeleteRicercaPers"); });
    // The window goes first, while the connection it works with is still open; then the connection
    // is closed, before db is destroyed at the return.
    window->close();
    QApplication::processEvents();
    gConnection.reset();
}

void systems(int runs)
{
    testsupport::FixtureDb db(kSystems);
    gConnection = db.open();
    if (!gConnection || !mPrecarica::PreloadRuoteAlias())
        return;
    auto* window = qobject_cast<fSistemi*>(FormFactory::openForm(QStringLiteral("fSistemi"), QStringLiteral("Sistemi")));
    if (!window)
        return;
    window->showNormal();
    window->resize(1400, 1000);
    QApplication::processEvents();
    auto* list = partOf<ctlList>(window, "lstSistemi");
    // Looks for the row by its id, 2, and not by its place, so the order in which the list shows
    // the systems does not matter. If no row has that id, nothing is clicked.
    const auto pickBeta = [&] {
        for (int r = 1; r <= list->Rows(); ++r)
            if (list->RowItemData(r) == 2)
                clickCell(list, r, 2);
    };
    measure("system save (\"Salva\")", runs, db.path(), pickBeta, [&] { emit partOf<isButton>(window, "cmdSave")->Click(); });
    measure("system \"Salva come nuovo\"", runs, db.path(), pickBeta,
            [&] { emit partOf<isButton>(window, "cmdSaveNew")->Click(); });
    // The ticks are set again before each run with the archive free; the confirmation that may
    // follow the delete is answered by the timeline's box handler.
    measure("system delete (all three ticked)", runs, db.path(), [&] { emit partOf<isButton>(window, "cmdCheckAll")->Click(); },
            [&] { emit partOf<isButton>(window, "cmdDelete2")->Click(); });
    window->close();
    QApplication::processEvents();
    gConnection.reset();
}

} // namespace

int main(int argc, char** argv)
{
    // Stands before QApplication because the platform is chosen in its constructor.
    bench::quietOffscreen();
    QApplication app(argc, argv);
    ArchiveWaits::install(); // as the program starts
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    // Both parts use the one global connection, each on its own database: this one resets it at
    // its end before the next opens another.
    savedSearches(runs);
    systems(runs);
    return 0;
}
