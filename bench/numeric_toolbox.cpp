// Speed of the numeric toolbox, the text sorts and the seeded shuffle, on the sizes the
// forecasting, Markov and Cirrato engines use (five-number draws, lists of up to 90 numbers).
#include "numeric/cAIFunctions.h"
#include "numeric/cArrFunc.h"
#include "numeric/mFuncAppPlay.h"
#include "numeric/mMersenneTwister.h"

#include <benchmark/benchmark.h>
#include <QStringList>
#include <random>

namespace {
// The seed is fixed, so each run of the program measures the same numbers: whole values from 1 to
// 90 that may repeat.
DynArray<double> numbers(int n, unsigned seed)
{
    std::mt19937 g(seed);
    std::vector<double> v(static_cast<size_t>(n));
    for (double& x : v)
        x = double(g() % 90 + 1);
    return DynArray<double>(std::move(v));
}

// 37 shares no factor with 90, so up to n = 90 the numbers are all different: 38, 75, 22 and so
// on. With n = 90 they are 1 to 90 in mixed order.
QString numberList(int n)
{
    QStringList l;
    for (int i = 1; i <= n; ++i)
        l << QString::number((i * 37) % 90 + 1);
    return l.join(u'#');
}
} // namespace

// Two series of range(1) numbers: RMSE (range(0) = 0, the network's error per example) or
// Pearson's correlation (range(0) = 1, the forecast window's wheel choice).
static void BM_TwoSeries(benchmark::State& st)
{
    cAIFunctions ai;
    // Different seeds keep the two series apart; with the same seed they would be equal and the
    // RMSE 0.
    const DynArray<double> x = numbers(int(st.range(1)), 1), y = numbers(int(st.range(1)), 2);
    const bool pearson = st.range(0) == 1;
    for (auto _ : st)
        benchmark::DoNotOptimize(pearson ? ai.CorrelationPearson(x, y) : ai.RMSE(x, y));
}
BENCHMARK(BM_TwoSeries)->Args({0, 5})->Args({1, 90});

static void BM_MinimizeData(benchmark::State& st)
{
    cAIFunctions ai;
    double x = 1;
    for (auto _ : st) {
        benchmark::DoNotOptimize(ai.MinimizeData(x, 1, 90, 1));
        // Steps the input through 1 to 90 and round again, so the call does not get one constant
        // value.
        x = x < 90 ? x + 1 : 1;
    }
}
BENCHMARK(BM_MinimizeData);

static void BM_StandardDeviation90(benchmark::State& st)
{
    cAIFunctions ai;
    const DynArray<double> v = numbers(90, 3);
    for (auto _ : st)
        benchmark::DoNotOptimize(ai.StandardDeviation(v));
}
BENCHMARK(BM_StandardDeviation90);


static void BM_StrToDblArray(benchmark::State& st)
{
    cAIFunctions ai;
    const QString text = numberList(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(ai.StrToDblArray(text, QStringLiteral("#")));
}
BENCHMARK(BM_StrToDblArray)->Arg(5)->Arg(90);

static void BM_ArrayToString90(benchmark::State& st)
{
    cAIFunctions ai;
    const DynArray<double> v = numbers(90, 6);
    for (auto _ : st)
        benchmark::DoNotOptimize(ai.ArrayToString(v, QStringLiteral("#")));
}
BENCHMARK(BM_ArrayToString90);

static void BM_QuickSort2(benchmark::State& st)
{
    cAIFunctions ai;
    const DynArray<double> v = numbers(int(st.range(0)), 7);
    for (auto _ : st) {
        // The sort changes its argument, so each pass takes a new copy; otherwise the second pass
        // would sort an array already in order. The copy is part of the time measured.
        DynArray<double> a = v;
        ai.QuickSort2(a);
        benchmark::DoNotOptimize(a.data());
    }
}
// With 1000 elements drawn from 90 possible values, at least 910 repeat an earlier one.
BENCHMARK(BM_QuickSort2)->Arg(5)->Arg(90)->Arg(1000);

static void BM_RemoveDuplicateArray90(benchmark::State& st)
{
    cAIFunctions ai;
    const DynArray<double> v = numbers(90, 8);
    for (auto _ : st) {
        DynArray<double> a = v;
        ai.RemoveDuplicateArray(a);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_RemoveDuplicateArray90);

static void BM_CombinationTable(benchmark::State& st)
{
    cAIFunctions ai;
    for (auto _ : st)
        benchmark::DoNotOptimize(ai.GetCombinazioniIntegraliArray(90, qint16(st.range(0))));
}
BENCHMARK(BM_CombinationTable)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

static void BM_MtDraw(benchmark::State& st)
{
    // Moves on by one in each iteration, so each draw gets a new seed, whereas the shuffle below
    // keeps one seed and repeats the same work.
    qint64 seed = 1;
    for (auto _ : st)
        benchmark::DoNotOptimize(mMersenneTwister::MtDraw(90, seed++));
}
BENCHMARK(BM_MtDraw);

static void BM_ShuffleNums2_90(benchmark::State& st)
{
    const DynArray<double> v = numbers(90, 9);
    for (auto _ : st)
        benchmark::DoNotOptimize(mFuncApp::ShuffleNums2(v, 12345));
}
BENCHMARK(BM_ShuffleNums2_90)->Unit(benchmark::kMicrosecond);

static void BM_TextSorts90(benchmark::State& st)
{
    const QStringList l = numberList(90).split(u'#');
    const DynArray<QString> texts(std::vector<QString>(l.begin(), l.end()));
    cArrFunc f;
    const qint32 mode = qint32(st.range(0));
    for (auto _ : st) {
        DynArray<QString> a = texts;
        f.CombSort(a, mode);
        DynArray<QString> kept;
        // Reads the unsorted texts, not the array just sorted, and fills a list that is new in
        // each pass; the time reported covers the copy, the sort and the filter together.
        f.FilterDuplicates(texts, kept, mode);
        benchmark::DoNotOptimize(kept.data());
    }
}
BENCHMARK(BM_TextSorts90)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Supplies main, which runs the benchmarks registered above and takes the library's own flags,
// such as --benchmark_filter.
BENCHMARK_MAIN();
