/*
 * Orders text arrays and drops repeated texts, with one comparison behind both sorts and the
 * filter. compareTexts chooses between plain code-unit order and a collator that is built on first
 * use and kept for later calls. CombSort swaps the strings themselves, while MergeSort leaves its
 * input alone and returns positions. FilterDuplicates works on those positions and relies on the
 * sort being stable.
 */
#include "cArrFunc.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <utility>

cArrFunc::cArrFunc() = default;
cArrFunc::~cArrFunc() = default;

int cArrFunc::compareOrdinal(const QString& a, const QString& b)
{
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return pa[i] < pb[i] ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const QCollator& cArrFunc::collator(bool caseSensitive) const
{
    std::unique_ptr<QCollator>& c = caseSensitive ? m_withCase : m_withoutCase;
    if (!c) {
        // The program speaks Italian whatever the machine's locale.
        c = std::make_unique<QCollator>(QLocale(QLocale::Italian, QLocale::Italy));
        c->setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    return *c;
}

int cArrFunc::compareTexts(const QString& a, const QString& b, qint32 mode) const
{
    if (mode == 0)
        return compareOrdinal(a, b);
    const int r = collator(mode == 1).compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void cArrFunc::CombSort(DynArray<QString>& SA, qint32 Compare)
{
    if (Compare < 0 || Compare > 2 || !SA.isDimensioned() || SA.count() < 2)
        return;
    QString* a = SA.data();
    const qint32 n = SA.count();
    qint32 gap = n;
    bool swapped = false;
    do {
        if (gap > 1) {
            // The gap cannot reach 0, since 2 * 10 / 13 is 1. For 30 texts it runs 23, 17, 13, 11
            // (raised from 10), 8, 6, 4, 3, 2, 1.
            gap = gap * 10 / 13;
            if (gap == 9 || gap == 10)
                gap = 11;
        }
        // At gap 1 the passes repeat until one makes no swap, which shows that neighbours are in
        // order.
        swapped = false;
        for (qint32 i = 0; i + gap < n; ++i) {
            if (compareTexts(a[i], a[i + gap], Compare) > 0) {
                a[i].swap(a[i + gap]);
                swapped = true;
            }
        }
    } while (gap > 1 || swapped);
}

DynArray<qint32> cArrFunc::MergeSort(const DynArray<QString>& SA, qint32 Compare)
{
    if (!SA.isDimensioned() || SA.count() == 0)
        return {};
    const qint32 n = SA.count();
    const QString* a = SA.data();
    std::vector<qint32> pos(static_cast<size_t>(n));
    for (qint32 i = 0; i < n; ++i)
        pos[size_t(i)] = i;
    const qint32 mode = (Compare == 0 || Compare == 1) ? Compare : 2;
    // Stable: equal texts keep their order, so the first of a group of equals comes first.
    std::stable_sort(pos.begin(), pos.end(), [&](qint32 x, qint32 y) { return compareTexts(a[x], a[y], mode) < 0; });
    return DynArray<qint32>(std::move(pos));
}

void cArrFunc::FilterDuplicates(const DynArray<QString>& SA, DynArray<QString>& Result, qint32 Compare)
{
    DynArray<qint32> sorted = MergeSort(SA, Compare);
    if (sorted.count() == 0)
        throw RtError::standard(RtError::SubscriptOutOfRange);
    // Must be the mode MergeSort sorted with, or equal texts might not be neighbours.
    const qint32 mode = (Compare == 0 || Compare == 1) ? Compare : 2;
    const QString* a = SA.data();
    qint32* p = sorted.data();
    const qint32 n = sorted.count();
    qint32 k = 0;
    for (qint32 i = 1; i < n; ++i) {
        // k is the last kept entry and stays below i, so the write never hits an entry still to be
        // read.
        if (compareTexts(a[p[k]], a[p[i]], mode) < 0)
            p[++k] = p[i];
    }
    if (k == n - 1) {
        Result = SA;
        return;
    }
    // Back to input order: for b, a, b the sort gives 1, 0, 2, the loop keeps 1, 0 and this makes
    // it 0, 1, so the result is b, a.
    std::sort(p, p + k + 1);
    std::vector<QString> out;
    out.reserve(size_t(k + 1));
    for (qint32 i = 0; i <= k; ++i)
        out.push_back(a[p[i]]);
    Result = DynArray<QString>(std::move(out));
}
