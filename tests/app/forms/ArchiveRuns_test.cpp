// Every analysis run of the program against the draw archive as other actions and other programs
// use the file: a write that is no draw leaves the run alone, an archive that keeps changing ends
// it after a few tries with a box, a file another program holds ends it with the reason, and a
// failure that a change of the draws explains is no error. A run that ends without its result
// shows what it showed before the click, from before its box shows. Each case drives a window on
// a copy of the whole archive through its own buttons.
#include "DrawDelete.h"
#include "SeedScope.h"
#include "WindowTestSupport.h"
#include "../analysis/fDistanzeTestSupport.h"

#include "analysis/fDistanze.h"
#include "controls/Caption.h"
#include "controls/ctlPlot.h"
#include "controls/isButton.h"
#include "forecast/cVIZU_B.h"
#include "forecast/window/fAI2.h"
#include "forms/FormFactory.h"
#include "forms/WindowKit.h"
#include "runtime/RunGuard.h"
#include "ui/widgets/GridView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <gtest/gtest.h>

namespace {

const QString kBusy = QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi.");
const QString kChanged = QStringLiteral("L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.");
const QString kDamaged = QStringLiteral("L'archivio è danneggiato.");
const QString kTooFew = QStringLiteral("L'archivio non contiene abbastanza estrazioni per gli esempi richiesti!");

// One kind of run of one window.
struct RunKind {
    const char* what;
    const char* form;
    const char* tag;
    std::function<void(QWidget*)> prepare; // period, wheels, epochs: once, before the first run
    const char* button;
    std::vector<const char*> shows; // the parts that show what the run found
};

template <class T>
T* at(QWidget* window, const char* name)
{
    return windowtest::part<T>(window, name);
}

void setPeriod(QWidget* w, const char* from, const char* to)
{
    at<QLineEdit>(w, "dtpDa")->setText(QString::fromLatin1(from));
    at<QLineEdit>(w, "dtpA")->setText(QString::fromLatin1(to));
}

// The first `n` wheels of the window's list, in the list's order.
void selectFirstWheels(QWidget* w, int n)
{
    auto* list = at<QListWidget>(w, "lstRuote");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(i < n);
}

void limitEpochs(QWidget* w)
{
    if (!at<QCheckBox>(w, "chkMaxEpoch")->isChecked())
        windowtest::click(at<QCheckBox>(w, "chkMaxEpoch"));
    at<QLineEdit>(w, "txtMaxEpoch")->setText(QStringLiteral("1"));
}

const RunKind& kindNamed(const char* what);

// The AI window's result, and the choices its runs make: the automatic mode sets the wheels, the
// training type, early stop, the removal of drawn numbers and the learning rate.
std::vector<const char*> aiShows()
{
    return {"txtRes", "ctlPlotVIZU", "dtpDa", "dtpA", "lstRuote", "chkTutte", "optTrainingTp0", "optTrainingTp1",
            "chkEarlyStop", "chkEscludiSortiti", "txtSortiti", "txtLearningRate"};
}

const std::vector<RunKind>& runKinds()
{
    static const std::vector<RunKind> kinds = {
        {"pairs", "frmAmbiTerni", "AmbiTerni", [](QWidget* w) { setPeriod(w, "01/07/2025", "31/12/2025"); },
         "cmdElaboraDati", {"lstRes", "txtResStat"}},
        {"distances list", "fDistanze", "Distanze", [](QWidget*) {}, "cmdRefreshDistance", {"lstRes"}},
        {"distances detail", "fDistanze", "Distanze", [](QWidget*) {}, "cmdElaboraDati", {"lstRes2", "txtResStat"}},
        {"distances network", "fDistanze", "Distanze",
         [](QWidget* w) {
             auto network = std::make_unique<distancetest::ScriptedNetwork>();
             network->epochs = 1;
             qobject_cast<fDistanze*>(w)->setNetwork(std::move(network));
             selectFirstWheels(w, 1);
         },
         "cmdElaboraPrevIA", {"txtResIA", "ctlPlotVIZU"}},
        {"AI forecast", "fAI2", "Intelligenza Artificiale",
         [](QWidget* w) {
             limitEpochs(w);
             selectFirstWheels(w, 1);
         },
         "cmdElaboraDati", aiShows()},
        {"AI automatic mode", "fAI2", "Intelligenza Artificiale", limitEpochs, "cmdAutomatic", aiShows()},
        {"Cirrato", "frmCirrato", "Cirrato numbers",
         [](QWidget* w) {
             setPeriod(w, "01/10/2025", "31/12/2025");
             selectFirstWheels(w, 5);
         },
         "cmdCercaNumeri", {"listDate", "lstTrainingSet", "capDate", "capConvergenze"}},
        {"frequency", "fFrequenza", "Frequenze", [](QWidget* w) { setPeriod(w, "01/01/2025", "31/12/2025"); },
         "cmdCercaNumeri", {"ctlFrequenze", "lstTopTen"}},
        {"Markov", "fMarkov", "markovchain", [](QWidget* w) { selectFirstWheels(w, 2); }, "cmdElaboraDati",
         {"grdRes", "grdForecast", "txtRes", "lblInfo"}},
    };
    return kinds;
}

const RunKind& kindNamed(const char* what)
{
    for (const RunKind& k : runKinds())
        if (std::string_view(k.what) == what)
            return k;
    throw std::invalid_argument(what);
}

class ArchiveRuns : public windowtest::WholeArchiveTest {
protected:
    void TearDown() override
    {
        closeWindow();
        WholeArchiveTest::TearDown();
    }
    void closeWindow()
    {
        if (window)
            window->close();
        windowtest::waitFor([this] {
            windowtest::flushDeletes();
            return window.isNull();
        });
    }
    void open(const RunKind& k)
    {
        closeWindow();
        window = FormFactory::openForm(QString::fromLatin1(k.form), QString::fromLatin1(k.tag));
        ASSERT_TRUE(window) << k.what;
        QCoreApplication::processEvents(); // a load the window queued as it opened
        ASSERT_TRUE(windowtest::waitFor([] { return rt::RunGuard::runningCount() == 0; })) << k.what;
        k.prepare(window);
        boxes.shown.clear();
    }
    // One run to its end, with the largest count of objects the runs kept at its yields. Its boxes
    // are in `boxes`, and what the window showed as each appeared in `atBoxes`.
    size_t run(const RunKind& k, const std::function<void()>& atYield = {})
    {
        size_t kept = 0;
        boxes.shown.clear();
        atBoxes.clear();
        rt::setBoxHandler([&](const rt::BoxRequest& r) {
            boxes.shown.push_back(r);
            atBoxes << shown(k).join(u'|');
            return rt::BoxAnswer::Ok;
        });
        {
            // The generator starts again at every yield, so that a run's numbers depend on the
            // archive only.
            seed.restart(kSeed);
            testsupport::YieldScope hook([&] {
                seed.restart(kSeed);
                kept = std::max(kept, rt::RunGuard::keptByRuns());
                if (atYield)
                    atYield();
            });
            emit at<isButton>(window, k.button)->Click();
            EXPECT_TRUE(windowtest::waitFor([] { return rt::RunGuard::runningCount() == 0; })) << k.what;
        }
        rt::setBoxHandler([this](const rt::BoxRequest& r) {
            boxes.shown.push_back(r);
            return rt::BoxAnswer::Ok;
        });
        return kept;
    }
    // How many yields a clean run makes.
    int yieldsOf(const RunKind& k)
    {
        int yields = 0;
        run(k, [&] { ++yields; });
        return yields;
    }
    // What the window shows of the run's result, part by part.
    QStringList shown(const RunKind& k)
    {
        QStringList out;
        for (const char* name : k.shows) {
            QWidget* part = at<QWidget>(window, name);
            // A text and a grid with the user's place in them: the selection and the scroll.
            if (auto* text = qobject_cast<QPlainTextEdit*>(part)) {
                const QTextCursor cursor = text->textCursor();
                out << text->toPlainText()
                    << QStringLiteral("selected %1-%2, scrolled to %3")
                           .arg(cursor.anchor())
                           .arg(cursor.position())
                           .arg(text->verticalScrollBar()->value());
                continue;
            }
            if (auto* field = qobject_cast<QLineEdit*>(part)) {
                out << field->text();
                continue;
            }
            if (auto* choice = qobject_cast<QAbstractButton*>(part)) {
                out << QString::number(choice->isChecked());
                continue;
            }
            if (auto* list = qobject_cast<QListWidget*>(part)) {
                QStringList selected;
                for (const QListWidgetItem* item : list->selectedItems())
                    selected << item->text();
                out << selected.join(u',');
                continue;
            }
            if (auto* caption = qobject_cast<Caption*>(part)) {
                out << caption->caption();
                continue;
            }
            if (auto* plot = qobject_cast<ctlPlot*>(part)) {
                out << plot->epochLabel()->text() << plot->errorLabel()->text();
                for (const ui::ChartSeries& series : plot->graph()->allSeries()) {
                    QStringList points;
                    for (const ui::ChartSeries::Point& p : series.points())
                        points << QString::number(p.value);
                    out << points.join(u',');
                }
                continue;
            }
            QList<ui::GridView*> grids = part->findChildren<ui::GridView*>();
            if (auto* grid = qobject_cast<ui::GridView*>(part))
                grids.prepend(grid);
            for (const ui::GridView* view : grids) {
                const ui::GridModel& g = *view->grid();
                for (int r = 1; r <= g.rows(); ++r)
                    for (int c = 1; c <= g.columns(); ++c)
                        out << g.cellText(r, c);
                QStringList selected;
                for (const QModelIndex& i : view->selectionModel()->selectedIndexes())
                    selected << QStringLiteral("%1,%2").arg(i.row() + 1).arg(i.column() + 1);
                out << QStringLiteral("current %1,%2, selected %3, scrolled to %4")
                           .arg(view->currentIndex().row() + 1)
                           .arg(view->currentIndex().column() + 1)
                           .arg(selected.join(u' '))
                           .arg(view->verticalScrollBar()->value());
            }
        }
        return out;
    }
    // How many of the captured statements read the draws.
    static int drawReads(const testsupport::SqlCapture& sql)
    {
        return int(sql.statements.filter(QStringLiteral("storico"), Qt::CaseInsensitive).size());
    }

    static constexpr quint64 kSeed = 20261215;
    testsupport::SeedScope seed{kSeed};
    QPointer<QWidget> window;
    QStringList atBoxes; // what the window showed as each box of the last run appeared
};

} // namespace

// A setting, a system and a saved search written during a run, by this program and by another:
// the draws stay as they were, and the run reads them once, as a run that met no write does.
TEST_F(ArchiveRuns, WritesThatAreNoDrawsLeaveEveryRunToReadOnce)
{
    const std::shared_ptr<cConnectionDB> other = archive->open();
    ASSERT_TRUE(other);
    const QString writes[] = {
        QStringLiteral("UPDATE tCfg SET valore=valore WHERE chiave='UPDATE'"),
        QStringLiteral("INSERT INTO tSistemi (titolo,numeri,qtaNumeri) VALUES ('prova','1,2,3',3)"),
        QStringLiteral("INSERT INTO tRicerche (descRicerca,numeri,ruote) VALUES ('prova','1,2','BA')"),
    };
    for (const RunKind& k : runKinds()) {
        open(k);
        run(k); // fills what the runs keep between them, as a run before it would have
        int clean = 0;
        QStringList first;
        {
            const testsupport::SqlCapture sql(*gConnection);
            run(k);
            clean = drawReads(sql);
            first = shown(k);
        }
        ASSERT_GT(clean, 0) << k.what;
        const testsupport::SqlCapture sql(*gConnection);
        int yields = 0;
        run(k, [&] {
            // One write at each of the first six yields: this program, then the other.
            const int n = yields++;
            if (n < 6) {
                EXPECT_TRUE((n % 2 ? *other : *gConnection).Execute(writes[n / 2])) << k.what << ' ' << n;
            }
        });
        EXPECT_GE(yields, 6) << k.what;
        EXPECT_EQ(drawReads(sql), clean) << k.what;
        EXPECT_EQ(shown(k), first) << k.what;
        EXPECT_EQ(boxes.lines(), QStringList()) << k.what;
    }
}

// A draw changed at every yield: every try meets a change, and the run ends after its tries with
// one box, having read the draws three times as often as a clean run does, and letting go of what
// it kept try by try; from before the box shows, the window shows what it showed before the click.
TEST_F(ArchiveRuns, AnArchiveThatKeepsChangingEndsEveryRunAfterItsTriesWithABox)
{
    // Thousands of commits: none waits for the disk.
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("PRAGMA synchronous=OFF")));
    for (const RunKind& k : runKinds()) {
        open(k);
        quint64 tries = ArchiveTry::begun();
        const size_t keptByOneTry = run(k);
        const quint64 clean = ArchiveTry::begun() - tries;
        ASSERT_GT(clean, 0u) << k.what;
        const QString before = shown(k).join(u'|');
        int changes = 0;
        tries = ArchiveTry::begun();
        const size_t kept = run(k, [&] {
            ++changes;
            EXPECT_TRUE(gConnection->Execute(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=(SELECT max(id) FROM storico)")));
        });
        // Three tries, no more, no fewer.
        EXPECT_GE(changes, 3) << k.what;
        EXPECT_EQ(ArchiveTry::begun() - tries, 3 * clean) << k.what;
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + kChanged}) << k.what;
        EXPECT_EQ(atBoxes, QStringList{before}) << k.what;
        EXPECT_EQ(shown(k).join(u'|'), before) << k.what;
        EXPECT_LE(kept, keptByOneTry) << k.what;
    }
}

// The file held by another program (its own large commit, a backup), from before the click or
// from a yield in the middle of the run's reads, and a counter of the draws that lost its row:
// the run ends with one error box that gives the reason, and the window shows what it showed,
// from before the box shows.
TEST_F(ArchiveRuns, AReadTheDatabaseRefusesEndsEveryRunWithTheReason)
{
    enum class From { BeforeTheClick, TheMiddle };
    const struct {
        const char* what;
        From from;
        bool damaged; // the counter's row deleted, else the file held
        QString reason;
    } obstacles[] = {
        {"held from before the click", From::BeforeTheClick, false, kBusy},
        {"held from the middle", From::TheMiddle, false, kBusy},
        {"damaged from before the click", From::BeforeTheClick, true, kDamaged},
        {"damaged in the middle", From::TheMiddle, true, kDamaged},
    };
    for (const RunKind& k : runKinds()) {
        open(k);
        int reads = 0;
        {
            const testsupport::SqlCapture sql(*gConnection);
            run(k);
            reads = drawReads(sql);
        }
        ASSERT_GT(reads, 0) << k.what;
        const QString before = shown(k).join(u'|');
        for (const auto& o : obstacles) {
            std::optional<testsupport::DbLock> held;
            bool met = false;
            int waited = 0; // yields at which the other program could not take the file
            const auto meet = [&] {
                if (o.damaged) {
                    met = gConnection->Execute(QStringLiteral("DELETE FROM archiveChanges"));
                } else {
                    // Not while this program holds a read of its own: the next yield then.
                    held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive);
                    met = held->held();
                    if (!met) {
                        held.reset();
                        ++waited;
                    }
                }
            };
            if (o.from == From::BeforeTheClick)
                meet();
            const testsupport::SqlCapture sql(*gConnection);
            int readsBefore = 0; // when the obstacle came
            run(k, [&] {
                if (!met && drawReads(sql) >= std::max(1, reads / 2)) {
                    meet();
                    readsBefore = drawReads(sql);
                }
            });
            held.reset();
            EXPECT_TRUE(met) << k.what << ", " << o.what;
            if (o.damaged) {
                ASSERT_TRUE(gConnection->Execute(QStringLiteral("INSERT INTO archiveChanges (changes) VALUES (0)")));
            }
            if (o.from == From::TheMiddle && !o.damaged && waited > 0 && readsBefore >= reads) {
                // A run that reads its draws in one statement, open through every yield of its
                // reads (the lateness of the frequency window): no other program can take the
                // file from their middle, it waits for the statement to end. Once it got the file
                // the run had read as much as a clean run: what it read stands, without a box.
                EXPECT_EQ(boxes.lines(), QStringList()) << k.what << ", " << o.what;
                EXPECT_EQ(shown(k).join(u'|'), before) << k.what << ", " << o.what;
                continue;
            }
            ASSERT_EQ(boxes.count(), 1u) << k.what << ", " << o.what << ": " << boxes.lines().join(u'\n').toStdString();
            EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << k.what << ", " << o.what;
            EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\n") + o.reason))
                << k.what << ", " << o.what << ": " << boxes.text(0).toStdString();
            EXPECT_EQ(atBoxes, QStringList{before}) << k.what << ", " << o.what;
            EXPECT_EQ(shown(k).join(u'|'), before) << k.what << ", " << o.what;
        }
    }
}

// The newest draw deleted by another program while a forecast reads its examples, after their
// dates were read and before their draws are: the failure that follows is the change's, logged
// without a box, and the run reads its examples once more, no more.
TEST_F(ArchiveRuns, ADrawDeletedWhileAForecastReadsItsExamplesIsNoError)
{
    const std::shared_ptr<cConnectionDB> other = archive->open();
    ASSERT_TRUE(other);
    const struct {
        const char* kind;
        const char* after; // the statement after which the draw goes (%1: its date)
        const char* logged; // the failure it causes, in the log
    } cases[] = {
        // The dates of the examples, up to the newest draw (those of the convergences end before).
        {"AI forecast", "(s.dtEstr <='%1')ORDER BY", "cTrainingSet2.LoadTrainingSets()"},
        {"AI automatic mode", "(s.dtEstr <='%1')ORDER BY", "cTrainingSet2.LoadTrainingSets()"},
        {"distances network", "FROM storico", nullptr},
    };
    for (const auto& c : cases) {
        const RunKind& k = kindNamed(c.kind);
        open(k);
        quint64 tries = ArchiveTry::begun();
        run(k);
        const quint64 clean = ArchiveTry::begun() - tries;
        const QByteArray logBefore = log.bytes();
        const QString newest = testsupport::newestDrawDate();
        const QString after = QString::fromLatin1(c.after).replace(QStringLiteral("%1"), newest);
        bool deleted = false;
        const testsupport::SqlCapture sql(*gConnection);
        tries = ArchiveTry::begun();
        run(k, [&] {
            if (!deleted && !sql.statements.filter(after).isEmpty()) {
                deleted = true;
                testsupport::deleteDraw(newest, other.get());
            }
        });
        ASSERT_TRUE(deleted) << c.kind;
        EXPECT_EQ(testsupport::drawRows(newest), 0) << c.kind;
        EXPECT_EQ(boxes.lines(), QStringList()) << c.kind;
        EXPECT_LE(ArchiveTry::begun() - tries, clean + 1) << c.kind;
        if (c.logged) {
            EXPECT_TRUE(log.bytes().mid(logBefore.size()).contains(c.logged)) << c.kind;
        }
    }
}

// Every draw before 2020 deleted while a forecast of 1,700 examples runs: the next try finds too
// few draws for its examples and says so, which is true of the archive as it is now. That one box,
// and the window shows what it showed before the click, from before the box shows.
TEST_F(ArchiveRuns, ALaterTryThatEndsOnItsOwnShowsWhatTheWindowShowedBefore)
{
    for (const char* what : {"AI forecast", "AI automatic mode"}) {
        const RunKind& k = kindNamed(what);
        open(k);
        at<QLineEdit>(window, "txtNumTrainingSet")->setText(QStringLiteral("1700"));
        run(k);
        ASSERT_EQ(boxes.lines(), QStringList()) << what;
        const QString before = shown(k).join(u'|');
        bool deleted = false;
        run(k, [&] {
            if (!deleted && shown(k).join(u'|') != before) {
                deleted = true;
                EXPECT_TRUE(gConnection->Execute(QStringLiteral("CREATE TEMP TABLE gone AS SELECT * FROM storico WHERE dtEstr<'2020-01-01'")));
                EXPECT_TRUE(gConnection->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr<'2020-01-01'")));
            }
        });
        ASSERT_TRUE(deleted) << what;
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + kTooFew}) << what;
        EXPECT_EQ(atBoxes, QStringList{before}) << what;
        EXPECT_EQ(shown(k).join(u'|'), before) << what;
        // The archive as it was, for the next kind.
        ASSERT_TRUE(gConnection->Execute(QStringLiteral("INSERT INTO storico SELECT * FROM temp.gone")));
        ASSERT_TRUE(gConnection->Execute(QStringLiteral("DROP TABLE temp.gone")));
    }
}


// The Markov window's run refused once it has written its matrix (the file held by another
// program from then on), the drawn numbers to be removed from the forecast: one box with the
// reason (none of the removal's own), and the matrix, the successors, the caption and the report
// are those of before the click, the user's place in each included, from before the box shows. A
// refused "Previsione" leaves the report where the user had it too.
TEST_F(ArchiveRuns, AMarkovRunRefusedOnceItsMatrixIsWrittenShowsWhatItShowedBefore)
{
    const RunKind& k = kindNamed("Markov");
    RunKind forecast = k;
    forecast.button = "cmdPrevisioni";
    const auto report = [this] { return at<QPlainTextEdit>(window, "txtRes"); };
    const auto place = [&](int from, int to) {
        QTextCursor selection(report()->document());
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        report()->setTextCursor(selection);
        report()->verticalScrollBar()->setValue(report()->verticalScrollBar()->maximum() / 2);
        ASSERT_GT(report()->verticalScrollBar()->value(), 0);
    };
    open(k);
    window->resize(1024, 600); // the report scrolls
    windowtest::click(at<QCheckBox>(window, "chkEscludiSortiti"));
    ASSERT_EQ(at<QLineEdit>(window, "txtSortiti")->text(), QStringLiteral("3"));
    // A wheel more than the run before: its matrix differs from the one shown.
    run(k);
    run(forecast);
    ASSERT_EQ(boxes.lines(), QStringList());
    const QString forecastBefore = report()->toPlainText();
    run(k);
    // The user's place: a cell of each grid (a number of the matrix shows its successors), the
    // matrix scrolled (the successors of one number fit their grid), and a selection in the
    // scrolled forecast.
    for (const char* name : {"grdRes", "grdForecast"}) {
        auto* view = at<ui::GridView>(window, name);
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() / 2, 1));
    }
    auto* matrixView = at<ui::GridView>(window, "grdRes");
    matrixView->verticalScrollBar()->setValue(matrixView->verticalScrollBar()->maximum() / 2);
    ASSERT_GT(matrixView->verticalScrollBar()->value(), 0);
    run(forecast);
    ASSERT_EQ(boxes.lines(), QStringList());
    place(10, 40);
    const QString before = shown(k).join(u'|');
    selectFirstWheels(window, 3);
    auto* matrix = at<ui::GridView>(window, "grdRes")->grid();
    const QString firstState = matrix->rows() > 0 ? matrix->cellText(1, 2) : QString();
    const int rows = matrix->rows();
    std::optional<testsupport::DbLock> held;
    run(k, [&] {
        if (held || (matrix->rows() == rows && (rows == 0 || matrix->cellText(1, 2) == firstState)))
            return;
        held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive);
        if (!held->held())
            held.reset();
    });
    ASSERT_TRUE(held) << "the matrix was never written while the run yielded";
    held.reset();
    ASSERT_EQ(boxes.count(), 1u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\n") + kBusy)) << boxes.text(0).toStdString();
    EXPECT_EQ(atBoxes, QStringList{before});
    EXPECT_EQ(shown(k).join(u'|'), before);

    // "Previsione" refused from its first read: the report and the user's place in it stay.
    place(5, 25);
    const QString reportBefore = shown(forecast).join(u'|');
    held.emplace(archive->path(), testsupport::DbLock::Kind::Exclusive);
    ASSERT_TRUE(held->held());
    run(forecast);
    held.reset();
    ASSERT_EQ(boxes.count(), 1u) << boxes.lines().join(u'\n').toStdString();
    EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\n") + kBusy)) << boxes.text(0).toStdString();
    EXPECT_EQ(shown(forecast).join(u'|'), reportBefore);

    // "Previsione" forecasts from the model shown: the one of two wheels, as before the click (the
    // drawn numbers it removes are those of the wheels chosen).
    selectFirstWheels(window, 2);
    run(forecast);
    EXPECT_EQ(boxes.lines(), QStringList());
    EXPECT_EQ(report()->toPlainText(), forecastBefore);
}

// The AI forecast's period is derived from the archive its run reads: with the newest draw deleted
// by another program at the run's first yield (for one wheel and for every wheel), or once the
// report's header is written (the try reads again), the header states the period that the same
// click states on the archive as it is after the delete, never the one of before.
TEST_F(ArchiveRuns, TheAIForecastStatesThePeriodOfTheArchiveItRead)
{
    const std::shared_ptr<cConnectionDB> other = archive->open();
    ASSERT_TRUE(other);
    const RunKind& k = kindNamed("AI forecast");
    const auto header = [this] { return at<QPlainTextEdit>(window, "txtRes")->toPlainText().section(u'\n', 0, 0).trimmed(); };
    const struct {
        int wheels;
        bool atFirstYield; // else once the header is written
    } cases[] = {{1, true}, {11, true}, {1, false}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.wheels) + (c.atFirstYield ? " wheels, first yield" : " wheels, header");
        open(k);
        selectFirstWheels(window, c.wheels);
        at<QLineEdit>(window, "txtNumTrainingSet")->setText(QStringLiteral("500"));
        run(k);
        ASSERT_EQ(boxes.lines(), QStringList()) << what;
        const QString headerBefore = header();
        const QString newest = testsupport::newestDrawDate();
        ASSERT_TRUE(gConnection->Execute(
            QStringLiteral("CREATE TEMP TABLE gone AS SELECT * FROM storico WHERE dtEstr='%1'").arg(newest)));
        bool deleted = false;
        at<QPlainTextEdit>(window, "txtRes")->clear();
        run(k, [&] {
            if (!deleted && (c.atFirstYield || header() == headerBefore)) {
                deleted = true;
                testsupport::deleteDraw(newest, other.get());
            }
        });
        ASSERT_TRUE(deleted) << what;
        ASSERT_EQ(testsupport::drawRows(newest), 0) << what;
        EXPECT_EQ(boxes.lines(), QStringList()) << what;
        const QString read = header();
        EXPECT_NE(read, headerBefore) << what << ": the period did not move with the archive";
        run(k);
        ASSERT_EQ(boxes.lines(), QStringList()) << what;
        EXPECT_EQ(read, header()) << what;
        ASSERT_TRUE(gConnection->Execute(QStringLiteral("INSERT INTO storico SELECT * FROM temp.gone")));
        ASSERT_TRUE(gConnection->Execute(QStringLiteral("DROP TABLE temp.gone")));
    }
}

// An automatic run that ends without its result, the draws changing at every yield or the file
// held by another program, from the run's first yield on or from the moment it ticked the removal
// of drawn numbers, leaves the user's own choices as they were (the wheels, the training type,
// early stop, the removal of drawn numbers and its count, the learning rate), and the report where
// the user had it, selection and scroll: at its one box and after.
TEST_F(ArchiveRuns, AnAutomaticRunWithoutItsResultLeavesTheUsersChoices)
{
    const RunKind& k = kindNamed("AI automatic mode");
    const struct {
        const char* what;
        bool held; // else the draws change
        bool fromTheTick; // else from the first yield
        QString box;
    } obstacles[] = {
        {"spoiled to the end", false, false, QStringLiteral("warning|") + kChanged},
        {"refused", true, false, kBusy},
        {"spoiled once the removal is ticked", false, true, QStringLiteral("warning|") + kChanged},
        {"refused once the removal is ticked", true, true, kBusy},
    };
    for (const auto& o : obstacles) {
        open(k);
        run(k); // a report to come back to
        ASSERT_EQ(boxes.lines(), QStringList()) << o.what;
        // None of these is what the automatic mode chooses.
        selectFirstWheels(window, 3);
        for (const char* name : {"optTrainingTp0", "chkEarlyStop", "chkEscludiSortiti"}) {
            auto* choice = at<QAbstractButton>(window, name);
            if (choice->isChecked() != (name == std::string_view("optTrainingTp0")))
                windowtest::click(choice);
        }
        at<QLineEdit>(window, "txtSortiti")->setText(QStringLiteral("5"));
        at<QLineEdit>(window, "txtLearningRate")->setText(QStringLiteral("0,02"));
        auto* report = at<QPlainTextEdit>(window, "txtRes");
        QTextCursor selection(report->document());
        selection.setPosition(10);
        selection.setPosition(40, QTextCursor::KeepAnchor);
        report->setTextCursor(selection);
        report->verticalScrollBar()->setValue(report->verticalScrollBar()->maximum() / 2);
        const QString before = shown(k).join(u'|');

        auto* removal = at<QCheckBox>(window, "chkEscludiSortiti");
        bool on = !o.fromTheTick;
        testsupport::InTheWay other(archive->path(), o.held);
        run(k, [&] {
            on = on || removal->isChecked();
            if (on)
                other.meet();
        });
        EXPECT_TRUE(on) << o.what << ": the removal was never ticked";
        other.leave();
        ASSERT_EQ(boxes.count(), 1u) << o.what << ": " << boxes.lines().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.lines()[0].endsWith(o.box)) << o.what << ": " << boxes.lines()[0].toStdString();
        EXPECT_EQ(atBoxes, QStringList{before}) << o.what;
        EXPECT_EQ(shown(k).join(u'|'), before) << o.what;
    }
}

// The file taken by another program once the first wheel is trained, as the forecast goes on to
// remove the numbers drawn lately (its first statement): the run ends with the one box that gives
// the reason (the removal says nothing of its own) and the window as it was.
TEST_F(ArchiveRuns, AReadRefusedWhileTheDrawnNumbersAreRemovedIsSaidOnce)
{
    for (const char* what : {"AI forecast", "AI automatic mode"}) {
        const RunKind& k = kindNamed(what);
        open(k);
        // The automatic mode ticks the removal itself.
        if (!at<QCheckBox>(window, "chkEscludiSortiti")->isChecked())
            windowtest::click(at<QCheckBox>(window, "chkEscludiSortiti"));
        at<QLineEdit>(window, "txtSortiti")->setText(QStringLiteral("3"));
        run(k);
        ASSERT_EQ(boxes.lines(), QStringList()) << what;
        const QString before = shown(k).join(u'|');
        bool trained = false;
        testsupport::InTheWay other(archive->path(), true);
        const QMetaObject::Connection training =
            QObject::connect(at<cVIZU_B>(window, "NNTLSTM"), &cVIZU_B::ErrorNet, window, [&] { trained = true; });
        const QMetaObject::Connection reading = QObject::connect(
            gConnection.get(), &cConnectionDB::WillExecute, window,
            [&](QString&, int&, int&, int&, int&, void*, ado::Recordset*, ado::Connection*) {
                if (trained)
                    other.meet();
            });
        run(k);
        QObject::disconnect(training);
        QObject::disconnect(reading);
        ASSERT_TRUE(other.holding()) << what;
        other.leave();
        ASSERT_EQ(boxes.count(), 1u) << what << ": " << boxes.lines().join(u'\n').toStdString();
        EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\n") + kBusy)) << what << ": " << boxes.text(0).toStdString();
        EXPECT_EQ(atBoxes, QStringList{before}) << what;
        EXPECT_EQ(shown(k).join(u'|'), before) << what;
    }
}

// An automatic run whose period cannot be derived (1,700 examples, every draw before 2020 gone
// before the click) ends at the box that says so: no ranking follows, nor its boxes, and the
// window shows what it showed, the choices included.
TEST_F(ArchiveRuns, AnAutomaticRunThatCannotDeriveItsPeriodEndsAtItsBox)
{
    const RunKind& k = kindNamed("AI automatic mode");
    open(k);
    at<QLineEdit>(window, "txtNumTrainingSet")->setText(QStringLiteral("1700"));
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("DELETE FROM storico WHERE dtEstr<'2020-01-01'")));
    const QString before = shown(k).join(u'|');
    run(k);
    EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + kTooFew});
    EXPECT_EQ(atBoxes, QStringList{before});
    EXPECT_EQ(shown(k).join(u'|'), before);
    // No wheel was ranked.
    EXPECT_TRUE(qobject_cast<fAI2*>(window.data())->aBestSel.empty());
}
