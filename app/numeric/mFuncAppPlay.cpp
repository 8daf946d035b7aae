/*
 * Shuffles lists of numbers and lays them out as play lines or tickets, and also splits and counts
 * separated lists. The two play formats share playList, which shuffles before twoOfThree or
 * slidingTriples writes the lines. GenerateNumsSeq shuffles once and then walks the result in
 * jumps through NextIndexRotation. SplitDuplicateString cuts a list wherever
 * GetPosDuplicateInString reports the first repeat. Most public functions run inside Trap and give
 * back an empty or zero value on failure.
 */
#include "mFuncAppPlay.h"

#include "TextSplit.h"
#include "core/mFunctions.h"
#include "cAIFunctions.h"
#include "cArrFunc.h"
#include "mMersenneTwister.h"
#include "runtime/Numbers.h"
#include "runtime/Yield.h"

namespace mFuncApp {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

template <class T>
DynArray<double> shuffle(const DynArray<T>& vNums, qint32 lSeed)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.ShuffleNums2()"), DynArray<double>(), [&] {
        // An array whose upper bound is 0 or less comes back empty, which includes a zero-based
        // array with one element; playList has to deal with that.
        if (!vNums.isDimensioned() || vNums.ubound() <= 0)
            return DynArray<double>();
        cAIFunctions ai;
        // Elements are removed as they are drawn, so the work is done on a copy and the caller's
        // array stays whole.
        DynArray<T> work = vNums;
        std::vector<double> drawn;
        drawn.reserve(size_t(work.count()));
        while (work.count() > 0) {
            // The last element needs no draw, as there is nothing left to choose from.
            if (work.count() == 1) {
                drawn.push_back(cAIFunctions::numberOf(work(work.lbound())));
                break;
            }
            // The same seed is passed for each draw while the count falls by one. The result is an
            // offset, so the lower bound is added to reach the element.
            const qint32 p = mMersenneTwister::MtDraw(rt::toInt16(work.count()), lSeed);
            drawn.push_back(cAIFunctions::numberOf(work(qint64(work.lbound()) + p)));
            // Taking the drawn element out is what keeps a position from being drawn twice.
            ai.ArrayRemoveElement(work, work.lbound() + p);
            rt::yieldToEventLoop();
        }
        return DynArray<double>(std::move(drawn));
    });
}

// The list of a play-line procedure, shuffled `lSeed` times with seed `lSeed`.
DynArray<double> playList(DynArray<double> list, qint32 lSeed)
{
    // Each pass shuffles the previous result again. A seed of 0 or less means no pass at all, so
    // the list keeps its order.
    for (qint32 i = 0; i < lSeed; ++i)
        list = ShuffleNums2(list, lSeed);
    if (!list.isDimensioned()) // e.g. a single number that the shuffle gave back empty
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return list;
}

DynArray<double> readList(const QString& vNums, const QString& sSep)
{
    return cAIFunctions().StrToDblArray(vNums, sSep);
}

QString twoOfThree(const DynArray<double>& numbers, const QString& sSep, qint32 lSeed)
{
    cAIFunctions ai;
    DynArray<double> list = playList(numbers, lSeed);
    QString sep = sSep;
    QString out = ai.ArrayToString(list, sep) + kCrLf;
    // Each round drops every third number and writes what is left, until two or fewer remain: 10
    // numbers give lines of 10, 7, 5, 4, 3 and 2. A list of three or more loses at least one
    // number per round, so the loop ends.
    for (;;) {
        std::vector<double> kept;
        kept.reserve(list.values().size());
        for (size_t i = 0; i < list.values().size(); ++i)
            if (i % 3 != 2)
                kept.push_back(list.values()[i]);
        list = DynArray<double>(std::move(kept));
        out += ai.ArrayToString(list, sep) + kCrLf;
        if (list.count() <= 2)
            break;
    }
    // The separator is exchanged for commas in the finished text, so the lines come out the same
    // whichever separator the caller chose.
    return out.replace(sep, QStringLiteral(","));
}

QString slidingTriples(const DynArray<double>& numbers, const QString& sSep, qint32 lSeed)
{
    DynArray<double> list = playList(numbers, lSeed);
    QString sep = sSep.isEmpty() ? QStringLiteral(",") : sSep;
    const std::vector<double>& v = list.values();
    const qint32 n = qint32(v.size());
    if (n == 0)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    QString out;
    qint32 k = 0;
    // For 1, 2, 3, 4, 5 this writes 1,2,3 then 2,3,4 then 3,4,5, and the code after the loop
    // closes the circle with 4,5,1.
    for (; k + 2 < n; ++k)
        out += rt::numberText(v[k]) + sep + rt::numberText(v[k + 1]) + sep + rt::numberText(v[k + 2]) + kCrLf;
    // The lower limit of 0 covers a list with a single number, where n - 2 would be negative.
    for (qint32 i = std::max(n - 2, 0); i < n; ++i)
        out += rt::numberText(v[size_t(i)]) + sep;
    out += rt::numberText(v[0]) + kCrLf;
    return out.replace(sep, QStringLiteral(","));
}

} // namespace

DynArray<double> ShuffleNums2(const DynArray<double>& vNums, qint32 lSeed) { return shuffle(vNums, lSeed); }
DynArray<double> ShuffleNums2(const DynArray<QString>& vNums, qint32 lSeed) { return shuffle(vNums, lSeed); }
DynArray<double> ShuffleNums2(const DynArray<Variant>& vNums, qint32 lSeed) { return shuffle(vNums, lSeed); }

QString GetPlayFormatNums1(const DynArray<double>& vNums, const QString& sSep, qint32 lSeed)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetPlayFormatNums1()"), QString(), [&] { return twoOfThree(vNums, sSep, lSeed); });
}

QString GetPlayFormatNums1(const QString& vNums, const QString& sSep, qint32 lSeed)
{
    // The text is parsed inside the trapped call, so a list that cannot be read is handled like
    // any other failure.
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetPlayFormatNums1()"), QString(), [&] { return twoOfThree(readList(vNums, sSep), sSep, lSeed); });
}

QString GetPlayFormatNums2(const DynArray<double>& vNums, const QString& sSep, qint32 lSeed)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetPlayFormatNums2()"), QString(), [&] { return slidingTriples(vNums, sSep, lSeed); });
}

QString GetPlayFormatNums2(const QString& vNums, const QString& sSep, qint32 lSeed)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetPlayFormatNums2()"), QString(), [&] { return slidingTriples(readList(vNums, sSep), sSep, lSeed); });
}

qint32 NextIndexRotation(qint32 lCount, qint32 lIndex, qint32 lStep)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.NextIndexRotation()"), 0, [&] {
        // Added in 64 bits so that the overflow can be detected instead of wrapping.
        const qint64 s = qint64(lIndex) + lStep;
        if (s < INT32_MIN || s > INT32_MAX)
            throw RtError::standard(RtError::Overflow);
        if (lCount == 0)
            throw RtError::standard(RtError::DivisionByZero);
        // With 5 items, index 4 and step 3 give 7 % 5 = 2; index 1 and step -3 give -2, so a
        // backward step can produce a negative index.
        return qint32(s % lCount); // the remainder takes the sign of the dividend
    });
}

DynArray<QString> GenerateNumsSeq(const QString& sNums, qint32 lColumns, qint32 lTickets, const QString& sSep, qint32 lSeed,
                                  const QString& sJumps)
{
    if (sNums.isEmpty() || sJumps.isEmpty())
        return {};
    const DynArray<QString> jumps = splitText(sJumps, QStringLiteral(","));
    const DynArray<QString> items = splitText(sNums, sSep);
    if (items.count() < 3)
        return {};
    // One shuffle serves the whole run: the tickets differ because the walk moves on, not because
    // the numbers are mixed again.
    const DynArray<double> shuffled = ShuffleNums2(items, lSeed);
    const qint32 n = shuffled.count();
    if (n == 0)
        return {};
    cAIFunctions ai;
    std::vector<QString> tickets;
    // Both the position and the jump counter carry over from ticket to ticket. With 5 numbers, 3
    // columns and the single jump 1, the first ticket takes positions 1, 3, 0 and the second 2, 4,
    // 1.
    qint32 idx = 0;
    qint32 j = 0;
    // A step that fails is skipped and generation goes on with the next one.
    for (qint32 t = 0; t < lTickets; ++t) {
        QString ticket;
        for (qint32 c = 0; c < lColumns; ++c) {
            // If reading the jump throws, idx keeps its value and the number is looked up there. A
            // failure inside NextIndexRotation is trapped in it and gives 0 instead.
            try {
                idx = NextIndexRotation(n, idx, rt::toInt32(rt::strictNumber(jumps(j))));
            } catch (...) {
            }
            try {
                ticket += rt::numberText(shuffled(idx)) + sSep;
            } catch (...) {
            }
            // The jumps are used in a circle, and the counter moves on even when this column
            // failed.
            j = (j + 1) % jumps.count();
            // The extra step past the number just taken makes a jump of 0 advance by one; the test
            // keeps the increment from overflowing.
            if (idx < INT32_MAX)
                ++idx;
        }
        if (ticket.endsWith(sSep))
            ticket.chop(sSep.size());
        // A ticket that holds a number twice is marked but kept, so the number of tickets still
        // matches lTickets.
        if (ai.DuplicateStrExists(ticket, sSep))
            ticket += QStringLiteral("\tDUPLICATO");
        tickets.push_back(ticket);
    }
    if (tickets.empty())
        return {};
    return DynArray<QString>(std::move(tickets));
}

DynArray<qint32> GetPosDuplicateInString(const DynArray<QString>& sItems)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.GetPosDuplicateInString()"), DynArray<qint32>(), [&] {
        DynArray<qint32> pos;
        const qint32 lb = sItems.lbound(), ub = sItems.ubound();
        // Compares each pair and records the later position, so a position can appear more than
        // once: three equal items at 0, 1, 2 give 1, 2, 2.
        for (qint32 i = lb; i <= ub; ++i)
            for (qint32 k = i + 1; k <= ub; ++k)
                if (sItems(i) == sItems(k))
                    pos.append(k);
        // The pairs are found in order of their first item, so a, b, b, a gives 3 before 2.
        // SplitDuplicateString takes entry 0 as the earliest repeat and needs the sort.
        cAIFunctions().QuickSortLong(pos);
        return pos;
    });
}

DynArray<QString> SplitDuplicateString(const QString& sText, const QString& sSep)
{
    return mFunctions::Trap(QStringLiteral("mFuncApp.SplitDuplicateString()"), DynArray<QString>(), [&] {
        cAIFunctions ai;
        std::vector<QString> pieces;
        DynArray<QString> list = splitText(sText, sSep);
        for (;;) {
            const DynArray<qint32> dup = GetPosDuplicateInString(list);
            if (!dup.isDimensioned() || dup.count() == 0)
                break;
            // Cuts just before the earliest repeat, so the piece in front has none: 1,2,1,3,2 is
            // cut at position 2 into 1,2 and 1,3,2. A repeat is never the first item, so no piece
            // is empty of items and the rest gets shorter each time.
            const qint32 p = dup(0);
            QString piece;
            for (qint32 i = list.lbound(); i < p; ++i)
                piece += (i > list.lbound() ? sSep : QString()) + list(i);
            pieces.push_back(piece);
            list = ai.ArrayCopyPart(list, p);
        }
        pieces.push_back(ai.ArrayToString(list, sSep));
        return DynArray<QString>(std::move(pieces));
    });
}

qint32 CountItems(const QString& sText, const QString& sSep, bool bDistinct)
{
    if (sText.isEmpty())
        return 0;
    DynArray<QString> items = splitText(sText, sSep);
    if (bDistinct) {
        DynArray<QString> distinct;
        // Mode 0 compares exactly, so "A" and "a" count as two items.
        cArrFunc().FilterDuplicates(items, distinct, 0);
        return distinct.count();
    }
    return items.count();
}

} // namespace mFuncApp
