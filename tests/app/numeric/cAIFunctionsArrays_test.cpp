/*
 * Pins the behaviour of the text and array helpers: conversions between number texts and arrays,
 * sorting a two-dimensional array by one key, editing and joining arrays, and the one-dimensional
 * sorts. Many cases use arrays that start at 1, 2 or below 0, because the helpers differ in
 * whether they keep, reset or reject such bounds. Failing calls go through failureNumber, which
 * yields the error number to compare. A sort key outside the array is different: it shows a box
 * and returns false.
 */
#include "ErrLogCapture.h"
#include "numeric/cAIFunctions.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <random>

namespace {
// Drops the lower bound, so tests that care about it check lbound() separately. Begin and end come
// from two calls of values(), which therefore have to refer to the same container.
QStringList listOf(const DynArray<QString>& a) { return QStringList(a.values().begin(), a.values().end()); }

} // namespace

TEST(AIFunctionsConversions, StrToDblArray)
{
    cAIFunctions ai;
    QString sep = QStringLiteral(";");
    DynArray<double> a = ai.StrToDblArray(QStringLiteral("1.5;2,25;-3"), sep);
    EXPECT_EQ(a.lbound(), 0);
    EXPECT_EQ(a.values(), std::vector<double>({1.5, 2.25, -3}));
    // The third argument is the lower bound of the result: three elements from 1 give the bounds 1
    // to 3.
    a = ai.StrToDblArray(QStringLiteral("1.5;2,25;-3"), sep, 1);
    EXPECT_EQ(a.lbound(), 1);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_EQ(a(1), 1.5);

    QString empty;
    // An empty separator means a line break, and the one used is written back into the caller's
    // variable.
    a = ai.StrToDblArray(QStringLiteral("4"), empty);
    EXPECT_EQ(a.values(), std::vector<double>({4}));
    EXPECT_EQ(empty, QStringLiteral("\r\n"));
    EXPECT_EQ(ai.StrToDblArray(QStringLiteral("4\r\n5")).values(), std::vector<double>({4, 5}));
    // An empty text gives an array that is not dimensioned, unlike splitText, which gives a
    // dimensioned one.
    EXPECT_FALSE(ai.StrToDblArray(QString(), sep).isDimensioned());

    // Forms the strict reading takes beside the plain ones.
    EXPECT_EQ(ai.StrToDblArray(QStringLiteral("1,5E2# 7 #+3#&H10#-0.125"), QStringLiteral("#")).values(),
              std::vector<double>({150, 7, 3, 16, -0.125}));
    // An empty element is an error too, so a lone separator fails, as it splits into two empty
    // texts. 1,5,3 fails because it holds two decimal marks.
    for (const char* bad : {"1;;2", "1;x", "1.2.3", ";", "1,5,3"})
        EXPECT_EQ(failureNumber([&] { ai.StrToDblArray(QString::fromLatin1(bad), QStringLiteral(";")); }), RtError::TypeMismatch) << bad;
}

TEST(AIFunctionsConversions, ArrayDblStrToIntStrRoundsHalfToEven)
{
    cAIFunctions ai;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. -0.4 becomes 0 without a minus
    // sign.
    EXPECT_EQ(ai.ArrayDblStrToIntStr(QStringLiteral("2.5;3.5;-0.4"), QStringLiteral(";")), QStringLiteral("2;4;0"));
    EXPECT_EQ(ai.ArrayDblStrToIntStr(QStringLiteral("0,5#1,5#-2,5#32767#-32768"), QStringLiteral("#")),
              QStringLiteral("0#2#-2#32767#-32768"));
    QString sep;
    EXPECT_EQ(ai.ArrayDblStrToIntStr(QStringLiteral("7.5\r\n8"), sep), QStringLiteral("8\r\n8"));
    EXPECT_EQ(sep, QStringLiteral("\r\n"));
    EXPECT_EQ(ai.ArrayDblStrToIntStr(QString(), QStringLiteral(";")), QString());
    EXPECT_EQ(failureNumber([&] { ai.ArrayDblStrToIntStr(QStringLiteral("40000"), QStringLiteral(";")); }), RtError::Overflow);
    // The range is checked on the rounded value: 32767.5 lies between 32767 and 32768, goes to the
    // even 32768 and so is just too large.
    EXPECT_EQ(failureNumber([&] { ai.ArrayDblStrToIntStr(QStringLiteral("32767.5"), QStringLiteral(";")); }), RtError::Overflow);
}

TEST(AIFunctionsConversions, TextsOfArraysAndCounts)
{
    cAIFunctions ai;
    EXPECT_EQ(listOf(ai.DblToStrArray(DynArray<double>({1.5, -2, 0.1, 123456.75}, 2))), QStringList({"1,5", "-2", "0,1", "123456,75"}));
    EXPECT_EQ(ai.DblToStrArray(DynArray<double>({1.0}, 2)).lbound(), 2);
    EXPECT_EQ(failureNumber([&] { ai.DblToStrArray(DynArray<double>()); }), RtError::SubscriptOutOfRange);

    struct Count { const char* text; const char* sep; qint32 n; };
    // An empty text counts 0 elements, and an empty separator leaves a text whole as 1. Separators
    // are matched from the left without overlap: a;;;b split at ;; gives a and ;b, so 2.
    const Count counts[] = {{"", ",", 0}, {"a,,b", ",", 3}, {"a", ",", 1}, {"a,b", "", 1}, {"a;;;b", ";;", 2}, {";", ";", 2}};
    for (const Count& c : counts)
        EXPECT_EQ(ai.CountElementsInString(QString::fromLatin1(c.text), QString::fromLatin1(c.sep)), c.n) << c.text;

    struct Dup { const char* text; bool dup; };
    // The comparison is case-sensitive, and empty elements count as equal: x,,y, splits into x,
    // empty, y, empty and so has a duplicate.
    const Dup dups[] = {{"7,12,7", true}, {"A,a", false}, {"", false}, {"1,2,3", false}, {"x,,y,", true}, {"5", false}};
    for (const Dup& d : dups)
        EXPECT_EQ(ai.DuplicateStrExists(QString::fromLatin1(d.text), QStringLiteral(",")), d.dup) << d.text;
}

TEST(AIFunctionsConversions, ArrayToString)
{
    cAIFunctions ai;
    QString sep;
    EXPECT_EQ(ai.ArrayToString(DynArray<double>(), sep), QString());
    EXPECT_TRUE(sep.isEmpty()); // nothing is written for an array that is not dimensioned
    // The comma is both the decimal mark and the default separator, so 1.5 and 2 give 1,5,2, which
    // cannot be split back into the two numbers.
    EXPECT_EQ(ai.ArrayToString(DynArray<double>({1.5, 2}), sep), QStringLiteral("1,5,2"));
    EXPECT_EQ(sep, QStringLiteral(","));
    EXPECT_EQ(ai.ArrayToString(DynArray<QString>({"a", "b"}, 1), QStringLiteral("#")), QStringLiteral("a#b"));
    EXPECT_EQ(ai.ArrayToString(DynArray<qint32>({3, -4}), QStringLiteral(";")), QStringLiteral("3;-4"));
    // An empty Variant becomes an empty text, hence the leading separator; a null one is an error,
    // as the next check shows.
    EXPECT_EQ(ai.ArrayToString(DynArray<Variant>({Variant(), Variant(2.5), Variant("x")}), QStringLiteral("|")), QStringLiteral("|2,5|x"));
    EXPECT_EQ(failureNumber([&] { ai.ArrayToString(DynArray<Variant>({Variant(1), Variant::null()})); }), 94);
}

TEST(AIFunctionsConversions, SortArr2D1KeyIsStableOnRowsAndColumns)
{
    cAIFunctions ai;
    ErrLogCapture capture;
    // Rows 1 and 3 share the key 5, and the first column names the original row, so a sort that
    // swaps equal keys shows up.
    const auto rows = DynArray2<double>::fromRows({{1, 5}, {2, 3}, {3, 5}, {4, 1}});
    DynArray2<double> a = rows;
    ASSERT_TRUE(ai.SortArr2D1Key(a, true, true, 1));
    EXPECT_EQ(a, DynArray2<double>::fromRows({{4, 1}, {2, 3}, {1, 5}, {3, 5}}));

    a = rows;
    DynArray2<double> ret;
    // With a fifth argument the sorted copy goes there and the source array stays as it was.
    ASSERT_TRUE(ai.SortArr2D1Key(a, true, true, 1, &ret));
    EXPECT_EQ(ret, DynArray2<double>::fromRows({{4, 1}, {2, 3}, {1, 5}, {3, 5}}));
    EXPECT_EQ(a, rows);

    // Descending order keeps ties in their original order too: 1 still comes before 3, so the
    // result is not the ascending one reversed.
    ASSERT_TRUE(ai.SortArr2D1Key(a, false, true, 1));
    EXPECT_EQ(a, DynArray2<double>::fromRows({{1, 5}, {3, 5}, {2, 3}, {4, 1}}));

    // Column sort on row 0: whole columns move.
    DynArray2<double> c = DynArray2<double>::fromRows({{3, 1, 2, 1}, {30, 10, 20, 11}});
    // Columns 1 and 3 tie on the key 1, and the second row shows that 10 stays ahead of 11.
    ASSERT_TRUE(ai.SortArr2D1Key(c, true, false, 0));
    EXPECT_EQ(c, DynArray2<double>::fromRows({{1, 1, 2, 3}, {10, 11, 20, 30}}));

    // Text keys read with the decimal comma; a key that is no number fails and changes nothing.
    auto v = DynArray2<Variant>::fromRows({{Variant("b"), Variant("2,5")}, {Variant("a"), Variant("10")}, {Variant("c"), Variant(1)}});
    // The keys compare as numbers: 1, 2.5, 10. Compared as texts, 10 would come before 2,5.
    ASSERT_TRUE(ai.SortArr2D1Key(v, true, true, 1));
    EXPECT_EQ(v(0, 0).toText(), QStringLiteral("c"));
    EXPECT_EQ(v(1, 0).toText(), QStringLiteral("b"));
    EXPECT_EQ(v(2, 0).toText(), QStringLiteral("a"));
    auto bad = DynArray2<Variant>::fromRows({{Variant(2)}, {Variant("x")}});
    const auto before = bad;
    EXPECT_EQ(failureNumber([&] { ai.SortArr2D1Key(bad, true, true, 0); }), RtError::TypeMismatch);
    EXPECT_EQ(bad, before);
    // The type mismatch above reaches the caller without a box, so the two boxes counted later
    // belong to the two bad keys.
    EXPECT_EQ(capture.boxes.count(), 0u);

    a = rows;
    EXPECT_FALSE(ai.SortArr2D1Key(a, true, true, 7));
    EXPECT_FALSE(ai.SortArr2D1Key(a)); // the default key -1 is outside an array that starts at 0
    EXPECT_EQ(a, rows);
    ASSERT_EQ(capture.boxes.count(), 2u);
    EXPECT_EQ(capture.boxes.shown[0].text, QStringLiteral("SortIndex out of bounds in Sort2DArr; closing now"));
    EXPECT_TRUE(capture.bytes().isEmpty());
    // An array that is not dimensioned raises an error here, where a key out of bounds gives a box
    // and false.
    EXPECT_EQ(failureNumber([&] { DynArray2<double> none; ai.SortArr2D1Key(none, true, true, 0); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsArrays, ArrayRemoveElement)
{
    cAIFunctions ai;
    struct Row { qint32 i; std::vector<double> after; };
    // Index 5 is past the last index 2 and changes nothing, while an index below the lower bound
    // is an error, as checked further down.
    const Row rows[] = {{1, {10, 30}}, {2, {10, 20}}, {0, {20, 30}}, {5, {10, 20, 30}}};
    for (const Row& r : rows) {
        DynArray<double> a({10, 20, 30});
        ai.ArrayRemoveElement(a, r.i);
        EXPECT_EQ(a.values(), r.after) << r.i;
        EXPECT_EQ(a.lbound(), 0);
    }
    DynArray<double> one({10});
    ai.ArrayRemoveElement(one, 0);
    // The sole element of an array is not removed: the array comes back unchanged.
    EXPECT_EQ(one.values(), std::vector<double>({10}));
    DynArray<QString> lb2({"a", "b", "c"}, 2);
    // The index counts in the array's own bounds: with the lower bound 2, index 3 is the second
    // element, b.
    ai.ArrayRemoveElement(lb2, 3);
    EXPECT_EQ(lb2.lbound(), 2);
    EXPECT_EQ(listOf(lb2), QStringList({"a", "c"}));
    EXPECT_EQ(failureNumber([&] { ai.ArrayRemoveElement(lb2, 1); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { DynArray<double> none; ai.ArrayRemoveElement(none, 0); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsArrays, ArrayCopyPart)
{
    cAIFunctions ai;
    const DynArray<double> x({1, 2, 3, 4});
    // An end of -1 means up to the last element; the call replaces it with the index used, here 3.
    qint32 end = -1;
    const DynArray<QString> part = ai.ArrayCopyPart(x, 1, end);
    EXPECT_EQ(listOf(part), QStringList({"2", "3", "4"}));
    EXPECT_EQ(part.lbound(), 0);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(listOf(ai.ArrayCopyPart(x, 0, 1)), QStringList({"1", "2"}));
    // A start after the end is no error as long as both lie inside the array; the result is just
    // not dimensioned.
    EXPECT_FALSE(ai.ArrayCopyPart(x, 3, 2).isDimensioned());
    EXPECT_EQ(failureNumber([&] { ai.ArrayCopyPart(x, 2, 9); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { ai.ArrayCopyPart(x, -1, 1); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { ai.ArrayCopyPart(DynArray<double>(), 0); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsArrays, ArrayAddArrayDbl)
{
    cAIFunctions ai;
    const DynArray<double> from({7, 8}), to({1, 2, 3});
    // The elements of the first argument go behind those of the second, which is the destination.
    EXPECT_EQ(ai.ArrayAddArrayDbl(from, to), DynArray<double>({1, 2, 3, 7, 8}));
    EXPECT_EQ(ai.ArrayAddArrayDbl(from, DynArray<double>()), from);
    EXPECT_EQ(ai.ArrayAddArrayDbl(DynArray<double>(), to), to);
    EXPECT_FALSE(ai.ArrayAddArrayDbl(DynArray<double>(), DynArray<double>()).isDimensioned());
    // A destination that does not start at 0 keeps its bounds and loses nothing.
    EXPECT_EQ(ai.ArrayAddArrayDbl(from, DynArray<double>({1, 2}, 1)), DynArray<double>({1, 2, 7, 8}, 1));
    // Used to gather draws newest first: each new draw goes in front.
    DynArray<double> all;
    // The gathered array is passed as the first argument, so it lands behind the new draw: {1, 2},
    // then {3, 4, 1, 2}.
    all = ai.ArrayAddArrayDbl(all, DynArray<double>({1, 2}));
    all = ai.ArrayAddArrayDbl(all, DynArray<double>({3, 4}));
    EXPECT_EQ(all.values(), std::vector<double>({3, 4, 1, 2}));
}

TEST(AIFunctionsArrays, DuplicatesAreRemovedKeepingFirstOccurrences)
{
    cAIFunctions ai;
    DynArray<double> a({3, 1, 3, 2, 1});
    ai.RemoveDuplicateArray(a);
    EXPECT_EQ(a, DynArray<double>({3, 1, 2}));
    DynArray<double> b({3, 1, 3, 2, 1}, 1);
    ai.RemoveDuplicateArray(b);
    // The input starts at 1, but the expected array is built with the default lower bound 0.
    EXPECT_EQ(b, DynArray<double>({3, 1, 2}));
    DynArray<double> none;
    ai.RemoveDuplicateArray(none);
    EXPECT_FALSE(none.isDimensioned());

    EXPECT_EQ(listOf(ai.RemoveDuplicateArrayString(DynArray<QString>({"b", "a", "b", "B"}))), QStringList({"b", "a", "B"}));
    EXPECT_EQ(ai.RemoveDuplicateItemsInString(QString()), QString());
    EXPECT_EQ(ai.RemoveDuplicateItemsInString(QStringLiteral("a;b;a;c")), QStringLiteral("a;b;c"));
    EXPECT_EQ(ai.RemoveDuplicateItemsInString(QStringLiteral("5;3;5;7")), QStringLiteral("5;3;7"));
    EXPECT_EQ(ai.RemoveDuplicateItemsInString(QStringLiteral("A;a")), QStringLiteral("A;a"));
    EXPECT_EQ(ai.RemoveDuplicateItemsInString(QStringLiteral("1#2#1"), QStringLiteral("#")), QStringLiteral("1#2"));
}

TEST(AIFunctionsArrays, MinMaxAndSwap)
{
    cAIFunctions ai;
    // The starting value -1 shows that an array that is not dimensioned leaves both outputs
    // untouched.
    double lo = -1, hi = -1;
    ai.GetArrayNumMinMax(DynArray<double>(), lo, hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, -1);
    ai.GetArrayNumMinMax(DynArray<double>({5, 1, 9, 3}), lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 9);
    ai.GetArrayNumMinMax(DynArray<double>({4}), lo, hi);
    EXPECT_EQ(lo, 4);
    EXPECT_EQ(hi, 4);

    DynArray<double> s({1, 2, 3, 4}, 1);
    // Despite the name nothing is exchanged: the first element becomes 0, the last takes the given
    // value and those between stay. It needs at least two elements.
    ai.SwapArray(s, 9);
    EXPECT_EQ(s, DynArray<double>({0, 2, 3, 9}, 1));
    DynArray<double> two({5, 6});
    ai.SwapArray(two, 7);
    EXPECT_EQ(two, DynArray<double>({0, 7}));
    DynArray<double> one({5});
    EXPECT_EQ(failureNumber([&] { ai.SwapArray(one, 7); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsSorts, ExchangeSorts)
{
    cAIFunctions ai;
    DynArray<double> a({3, 1, 2});
    ai.QuickSort2(a);
    EXPECT_EQ(a.values(), std::vector<double>({1, 2, 3}));
    DynArray<double> none;
    // QuickSort2 and QuickSortLong accept an array that is not dimensioned, while QuickSortInverse
    // and QuickSort1 raise a subscript error for it.
    ai.QuickSort2(none);
    EXPECT_FALSE(none.isDimensioned());
    DynArray<double> single({5});
    ai.QuickSort2(single);
    EXPECT_EQ(single.values(), std::vector<double>({5}));
    DynArray<double> inv({1, 3, 2});
    ai.QuickSortInverse(inv);
    EXPECT_EQ(inv.values(), std::vector<double>({3, 2, 1}));
    DynArray<double> q1({2.5, 1});
    ai.QuickSort1(q1);
    EXPECT_EQ(q1.values(), std::vector<double>({1, 2.5}));
    DynArray<double> q2({1.5, 0.2});
    ai.QuickSort1(q2);
    EXPECT_EQ(q2.values(), std::vector<double>({0.2, 1.5}));
    DynArray<qint32> l({7, 7, 1});
    ai.QuickSortLong(l);
    EXPECT_EQ(l.values(), std::vector<qint32>({1, 7, 7}));
    DynArray<qint32> lnone;
    ai.QuickSortLong(lnone);

    // QuickSort2 works from index 0 whatever the lower bound, so an array that starts at 1 fails.
    EXPECT_EQ(failureNumber([&] { DynArray<double> x({2, 1}, 1); ai.QuickSort2(x); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { DynArray<double> x; ai.QuickSortInverse(x); }), RtError::SubscriptOutOfRange);
    EXPECT_EQ(failureNumber([&] { DynArray<double> x; ai.QuickSort1(x); }), RtError::SubscriptOutOfRange);
}

TEST(AIFunctionsSorts, AgreeWithTheStandardSortOnRandomArrays)
{
    cAIFunctions ai;
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937 g(11);
    for (int n : {2, 7, 40, 300}) {
        std::vector<double> v(static_cast<size_t>(n));
        // The values run from 0 to 24.5 in steps of 0.5, just 50 different ones, so the array of
        // 300 must contain duplicates.
        for (double& x : v)
            x = double(g() % 50) / 2;
        DynArray<double> asc(v), desc(v);
        ai.QuickSort2(asc);
        ai.QuickSortInverse(desc);
        std::vector<double> e = v;
        std::sort(e.begin(), e.end());
        EXPECT_EQ(asc.values(), e);
        std::reverse(e.begin(), e.end());
        EXPECT_EQ(desc.values(), e);
    }
    // Elements below index 0 are not part of the sort.
    DynArray<double> neg({9, 8, 3, 1, 2}, -2);
    ai.QuickSort2(neg);
    EXPECT_EQ(neg.values(), std::vector<double>({9, 8, 1, 2, 3}));
}
