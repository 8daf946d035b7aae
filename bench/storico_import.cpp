// Full import of the shipped archive text (75,471 lines) into an empty storico, as the archive
// update runs it (one row per statement, one transaction), and with 1000 rows per statement.
#include "TestSupport.h"
#include "update/ArchiveUpdate.h"

#include "connector/cConnectionDB.h"

#include <benchmark/benchmark.h>

static void BM_StoricoUpdateFullArchive(benchmark::State& state)
{
    const QString text = testsupport::sourcePath(QStringLiteral("data/storico.txt"));
    const qint32 rowsPerStatement = qint32(state.range(0));
    qint32 handled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::FixtureDb db; // schema and seed only: storico is empty
        auto cn = db.open();
        ArchiveUpdate update(cn, db.folder(), {});
        state.ResumeTiming();
        handled = update.StoricoUpdate(text, rowsPerStatement);
        state.PauseTiming();
        if (handled != 75471)
            state.SkipWithError("the import did not take every line");
        cn->connectionClose();
        state.ResumeTiming();
    }
    state.counters["lines"] = handled;
}
BENCHMARK(BM_StoricoUpdateFullArchive)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
