/*
 * Checks cArrFunc, which sorts string arrays and removes duplicates. CombSort rearranges its
 * argument, MergeSort leaves it alone and returns positions, and FilterDuplicates fills a second
 * array. A mode number selects the comparison: ordinal by default, ignoring case with 2. The cases
 * also fix what happens to the lower bound and to arrays that are empty or not dimensioned.
 */
#include "numeric/cArrFunc.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <random>

namespace {
// The second argument is the first index. An empty list still goes through the vector constructor,
// unlike a default-constructed DynArray.
DynArray<QString> texts(const QStringList& l, qint32 lower = 0)
{
    return DynArray<QString>(std::vector<QString>(l.begin(), l.end()), lower);
}
// Takes begin and end from two calls, so it relies on values() handing out the same container both
// times.
QStringList listOf(const DynArray<QString>& a) { return QStringList(a.values().begin(), a.values().end()); }
} // namespace

TEST(ArrFunc, OrdinalComparisonComparesCodeUnits)
{
    struct Row { const char* a; const char* b; int r; };
    // Digits compare as characters, so "10" precedes "2"; capitals precede small letters, and a
    // prefix precedes the longer text. Results are exactly -1, 0 or 1.
    const Row rows[] = {{"10", "2", -1}, {"Z", "a", -1}, {"a", "a", 0}, {"ab", "a", 1}, {"", "", 0}, {"", "x", -1}, {"b", "a", 1}};
    for (const Row& r : rows)
        EXPECT_EQ(cArrFunc::compareOrdinal(QString::fromUtf8(r.a), QString::fromUtf8(r.b)), r.r) << r.a << " " << r.b;
}

TEST(ArrFunc, CombSort)
{
    cArrFunc f;
    DynArray<QString> a = texts({"10", "9", "2", "1"});
    f.CombSort(a);
    EXPECT_EQ(listOf(a), QStringList({"1", "10", "2", "9"}));

    DynArray<QString> b = texts({"c", "b", "a"});
    // An unknown mode leaves the order untouched, whereas MergeSort treats it as mode 2.
    f.CombSort(b, 5);
    EXPECT_EQ(listOf(b), QStringList({"c", "b", "a"}));
    DynArray<QString> one = texts({"x"});
    f.CombSort(one);
    EXPECT_EQ(listOf(one), QStringList({"x"}));
    DynArray<QString> none;
    f.CombSort(none);
    EXPECT_FALSE(none.isDimensioned());

    // Bounds are kept for arrays that do not start at 0.
    DynArray<QString> c = texts({"d", "b", "c", "a"}, 3);
    f.CombSort(c);
    EXPECT_EQ(c.lbound(), 3);
    EXPECT_EQ(listOf(c), QStringList({"a", "b", "c", "d"}));

    // Mode 2 ignores case; mode 1 and 2 keep letters in alphabetical order.
    DynArray<QString> d = texts({"b", "C", "a"});
    f.CombSort(d, 2);
    EXPECT_EQ(listOf(d), QStringList({"a", "b", "C"}));
    DynArray<QString> e = texts({"b", "C", "a"});
    f.CombSort(e, 1);
    EXPECT_EQ(listOf(e), QStringList({"a", "b", "C"}));
}

TEST(ArrFunc, CombSortAgreesWithAnOrdinalSortOnLongLists)
{
    // The fixed seed makes the list repeatable. Equal texts cannot be told apart, so the
    // comparison with std::sort holds even if neither sort is stable.
    std::mt19937 g(7);
    QStringList l;
    for (int i = 0; i < 500; ++i)
        l << QString::number(g() % 1000);
    DynArray<QString> a = texts(l);
    cArrFunc().CombSort(a);
    QStringList expected = l;
    std::sort(expected.begin(), expected.end(), [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseSensitive) < 0; });
    EXPECT_EQ(listOf(a), expected);
}

TEST(ArrFunc, MergeSortGivesStablePositions)
{
    cArrFunc f;
    // Entry k is the offset of the k-th smallest text: the two "a" at 1 and 3, then "b" at 2 and
    // "c" at 0.
    const DynArray<qint32> p = f.MergeSort(texts({"c", "a", "b", "a"}));
    EXPECT_EQ(p.values(), std::vector<qint32>({1, 3, 2, 0}));
    EXPECT_EQ(p.lbound(), 0);
    // Offsets from the first element, whatever the first index.
    EXPECT_EQ(f.MergeSort(texts({"b", "a"}, 5)).values(), std::vector<qint32>({1, 0}));
    // Mode 2: "A" and "a" are equal and keep their order; an unknown mode acts as 2.
    EXPECT_EQ(f.MergeSort(texts({"b", "a", "A"}), 2).values(), std::vector<qint32>({1, 2, 0}));
    EXPECT_EQ(f.MergeSort(texts({"b", "A", "a"}), 9).values(), std::vector<qint32>({1, 2, 0}));
    EXPECT_FALSE(f.MergeSort(DynArray<QString>()).isDimensioned());
    EXPECT_EQ(f.MergeSort(texts({})).count(), 0);
}

TEST(ArrFunc, FilterDuplicatesKeepsFirstOccurrences)
{
    cArrFunc f;
    DynArray<QString> out;
    // The array out is reused, so each call must replace the previous contents.
    f.FilterDuplicates(texts({"7", "3", "7", "1", "3"}), out);
    EXPECT_EQ(listOf(out), QStringList({"7", "3", "1"}));
    EXPECT_EQ(out.lbound(), 0);
    // Ignoring case, "A" repeats "a", and the spelling met first survives.
    f.FilterDuplicates(texts({"a", "A", "b"}), out, 2);
    EXPECT_EQ(listOf(out), QStringList({"a", "b"}));
    f.FilterDuplicates(texts({"a", "A", "b"}), out, 0);
    EXPECT_EQ(listOf(out), QStringList({"a", "A", "b"}));
    // Without repetitions the result is a copy, bounds included.
    f.FilterDuplicates(texts({"x", "y"}, 4), out);
    EXPECT_EQ(out.lbound(), 4);
    EXPECT_EQ(listOf(out), QStringList({"x", "y"}));
    // With repetitions the result starts at 0.
    f.FilterDuplicates(texts({"x", "y", "x"}, 4), out);
    EXPECT_EQ(out.lbound(), 0);
    EXPECT_EQ(listOf(out), QStringList({"x", "y"}));
    // Both kinds of array without elements raise an error here, while MergeSort accepts them.
    EXPECT_THROW(f.FilterDuplicates(texts({}), out), RtError);
    EXPECT_THROW(f.FilterDuplicates(DynArray<QString>(), out), RtError);
}
