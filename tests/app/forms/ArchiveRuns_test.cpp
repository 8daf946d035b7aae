// Every analysis run of the program against the draw archive as other actions and other programs
// use the file: a write that is no draw leaves the run alone, an archive that keeps changing ends
// it after a few tries with a box, and a file another program holds or whose counter of changes is
// damaged ends it with the reason.
// Each case drives a window on a copy of the whole archive through its own buttons.
#include "SeedScope.h"
#include "WindowTestSupport.h"
#include "../analysis/fDistanzeTestSupport.h"

#include "analysis/fDistanze.h"
#include "controls/Caption.h"
#include "controls/isButton.h"
#include "forms/FormFactory.h"
#include "forms/WindowKit.h"
#include "runtime/RunGuard.h"
#include "ui/GridView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kBusy = QStringLiteral("Un altro programma sta usando l'archivio: riprovare più tardi.");
const QString kChanged = QStringLiteral("L'archivio storico è stato modificato durante l'elaborazione: ripetere l'operazione.");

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
         "cmdElaboraPrevIA", {"txtResIA"}},
        {"AI forecast", "fAI2", "Intelligenza Artificiale",
         [](QWidget* w) {
             limitEpochs(w);
             selectFirstWheels(w, 1);
         },
         "cmdElaboraDati", {"txtRes"}},
        {"AI automatic mode", "fAI2", "Intelligenza Artificiale", limitEpochs, "cmdAutomatic", {"txtRes"}},
        {"Cirrato", "frmCirrato", "Cirrato numbers",
         [](QWidget* w) {
             setPeriod(w, "01/10/2025", "31/12/2025");
             selectFirstWheels(w, 5);
         },
         "cmdCercaNumeri", {"listDate", "lstTrainingSet", "capDate", "capConvergenze"}},
        {"frequency", "fFrequenza", "Frequenze", [](QWidget* w) { setPeriod(w, "01/01/2025", "31/12/2025"); },
         "cmdCercaNumeri", {"ctlFrequenze", "lstTopTen"}},
        {"Markov", "fMarkov", "markovchain", [](QWidget* w) { selectFirstWheels(w, 2); }, "cmdElaboraDati",
         {"grdRes", "grdForecast", "txtRes"}},
    };
    return kinds;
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
    // One run to its end, with the largest count of objects the runs kept at its yields.
    size_t run(const RunKind& k, const std::function<void()>& atYield = {})
    {
        size_t kept = 0;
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
        return kept;
    }
    // What the window shows of the run's result, part by part.
    QStringList shown(const RunKind& k)
    {
        QStringList out;
        for (const char* name : k.shows) {
            QWidget* part = at<QWidget>(window, name);
            if (auto* text = qobject_cast<QPlainTextEdit*>(part)) {
                out << text->toPlainText();
                continue;
            }
            if (auto* caption = qobject_cast<Caption*>(part)) {
                out << caption->caption();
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
            if (n < 6)
                EXPECT_TRUE((n % 2 ? *other : *gConnection).Execute(writes[n / 2])) << k.what << ' ' << n;
        });
        EXPECT_GE(yields, 6) << k.what;
        EXPECT_EQ(drawReads(sql), clean) << k.what;
        EXPECT_EQ(shown(k), first) << k.what;
        EXPECT_EQ(boxes.lines(), QStringList()) << k.what;
    }
}

// A draw changed at every yield: every try meets a change, and the run ends after its tries with
// one box, showing what it showed before, its kept objects let go try by try.
TEST_F(ArchiveRuns, AnArchiveThatKeepsChangingEndsEveryRunAfterItsTriesWithABox)
{
    // Thousands of commits: none waits for the disk.
    ASSERT_TRUE(gConnection->Execute(QStringLiteral("PRAGMA synchronous=OFF")));
    for (const RunKind& k : runKinds()) {
        open(k);
        const size_t keptByOneTry = run(k);
        const QStringList before = shown(k);
        int changes = 0;
        const size_t kept = run(k, [&] {
            ++changes;
            EXPECT_TRUE(gConnection->Execute(QStringLiteral("UPDATE storico SET estr1=estr1 WHERE id=(SELECT max(id) FROM storico)")));
        });
        EXPECT_GE(changes, WindowKit::kArchiveTries) << k.what;
        EXPECT_EQ(boxes.lines(), QStringList{QStringLiteral("warning|") + kChanged}) << k.what;
        EXPECT_EQ(shown(k), before) << k.what;
        EXPECT_LE(kept, keptByOneTry) << k.what;
    }
}

// The whole file held by another program (its own large commit, a backup) from before the click,
// or a counter of the archive's changes that lost its row (a damaged file, one edited by hand):
// the run ends with one error box that gives the reason, and the window shows what it showed.
TEST_F(ArchiveRuns, AnArchiveThatCannotBeReadEndsEveryRunWithTheReason)
{
    const std::shared_ptr<cConnectionDB> other = archive->open();
    using Obstacle = std::shared_ptr<void>;
    const struct {
        const char* what;
        std::function<Obstacle()> obstruct;
        QString reason;
    } obstacles[] = {
        {"another program holds the file",
         [this]() -> Obstacle {
             auto held = std::make_shared<testsupport::DbLock>(archive->path(), testsupport::DbLock::Kind::Exclusive);
             EXPECT_TRUE(held->held());
             return held;
         },
         kBusy},
        {"the counter's row deleted by another program",
         [other]() -> Obstacle {
             EXPECT_TRUE(other->Execute(Variant(QStringLiteral("DELETE FROM archiveChanges"))));
             // Put back when the run is over.
             return Obstacle(nullptr, [other](void*) {
                 EXPECT_TRUE(other->Execute(Variant(QStringLiteral("INSERT INTO archiveChanges (changes) VALUES (0)"))));
             });
         },
         QStringLiteral("L'archivio è danneggiato.")},
    };
    for (const RunKind& k : runKinds()) {
        open(k);
        run(k);
        const QStringList before = shown(k);
        for (const auto& o : obstacles) {
            boxes.shown.clear();
            {
                const Obstacle obstacle = o.obstruct();
                run(k);
            }
            ASSERT_EQ(boxes.count(), 1u) << k.what << ", " << o.what << ": " << boxes.lines().join(u'\n').toStdString();
            EXPECT_EQ(boxes.shown[0].kind, rt::BoxKind::Error) << k.what << ", " << o.what;
            EXPECT_TRUE(boxes.text(0).endsWith(QStringLiteral("\r\n") + o.reason))
                << k.what << ", " << o.what << ": " << boxes.text(0).toStdString();
            EXPECT_EQ(shown(k), before) << k.what << ", " << o.what;
        }
    }
}
