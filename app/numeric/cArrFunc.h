#pragma once
#include "DynArray.h"

#include <QString>
#include <memory>

class QCollator;

// Sorts of text arrays and a filter of repeated texts. The sorts move element references or
// 32-bit positions, never characters. Comparison modes: 0 exact ordinal (UTF-16 code units),
// 1 locale-aware with case, 2 locale-aware without case.
class cArrFunc {
public:
    cArrFunc();
    ~cArrFunc();
    cArrFunc(const cArrFunc&) = delete;
    cArrFunc& operator=(const cArrFunc&) = delete;

    // Comb sort in place, ascending; a mode other than 0, 1, 2 leaves the array unchanged.
    void CombSort(DynArray<QString>& SA, qint32 Compare = 0);
    // `Result` receives the texts of `SA` without later repetitions, first occurrences in order
    // (first index 0; a copy of `SA` when nothing repeats). Fails on an array without elements.
    void FilterDuplicates(const DynArray<QString>& SA, DynArray<QString>& Result, qint32 Compare = 0);
    // Stable sort: the offsets (from the first element) of `SA`'s elements in sorted order.
    DynArray<qint32> MergeSort(const DynArray<QString>& SA, qint32 Compare = 0);

    // -1, 0 or 1; modes other than 0 and 1 compare as mode 2.
    int compareTexts(const QString& a, const QString& b, qint32 mode) const;
    // Exact ordinal comparison of the 16-bit code units.
    static int compareOrdinal(const QString& a, const QString& b);

private:
    const QCollator& collator(bool caseSensitive) const;
    mutable std::unique_ptr<QCollator> m_withCase;
    mutable std::unique_ptr<QCollator> m_withoutCase;
};
