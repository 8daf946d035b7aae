#pragma once
#include "DynArray.h"
#include "runtime/Variant.h"

#include <QString>

// Number-play helpers: a list of forecast numbers turned into shuffles, play lines and
// tickets. Randomness comes only from the seeded Mersenne Twister, so the same numbers, seed
// and settings always give the same result.
namespace mFuncApp {

// The elements in drawn order (seeded shuffle); empty for fewer than two elements or on failure.
DynArray<double> ShuffleNums2(const DynArray<double>& vNums, qint32 lSeed);
DynArray<double> ShuffleNums2(const DynArray<QString>& vNums, qint32 lSeed);
DynArray<double> ShuffleNums2(const DynArray<Variant>& vNums, qint32 lSeed);
// Play lines, two of every three numbers; `lSeed` is both the seed and the number of shuffles.
QString GetPlayFormatNums1(const DynArray<double>& vNums, const QString& sSep, qint32 lSeed);
QString GetPlayFormatNums1(const QString& vNums, const QString& sSep, qint32 lSeed);
// Play lines of sliding triples.
QString GetPlayFormatNums2(const DynArray<double>& vNums, const QString& sSep, qint32 lSeed);
QString GetPlayFormatNums2(const QString& vNums, const QString& sSep, qint32 lSeed);
// (lIndex + lStep) Mod lCount; 0 on failure.
qint32 NextIndexRotation(qint32 lCount, qint32 lIndex, qint32 lStep);
// Tickets of `lColumns` numbers taken with rotating strides from the shuffled list; a ticket
// that holds a number twice is marked with a tab and "DUPLICATO".
DynArray<QString> GenerateNumsSeq(const QString& sNums, qint32 lColumns, qint32 lTickets, const QString& sSep, qint32 lSeed,
                                  const QString& sJumps);
// Positions of the items that repeat an earlier item, ascending (once per earlier equal item).
DynArray<qint32> GetPosDuplicateInString(const DynArray<QString>& sItems);
// The list cut into pieces without repeated items.
DynArray<QString> SplitDuplicateString(const QString& sText, const QString& sSep);
// Number of items, or of distinct items.
qint32 CountItems(const QString& sText, const QString& sSep, bool bDistinct);

} // namespace mFuncApp
