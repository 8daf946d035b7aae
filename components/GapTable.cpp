#include "GapTable.h"

namespace tessaro {

void GapTable::merge()
{
    if (m_pending.empty())
        return;
    const int n = cells();
    // New offsets: each cell keeps its old elements and gains its pending ones.
    std::vector<qint32> added(size_t(n), 0);
    for (const auto& p : m_pending)
        ++added[p.first];
    std::vector<qint32> offsets(size_t(n) + 1, 0);
    for (int c = 0; c < n; ++c)
        offsets[c + 1] = offsets[c] + count(c) + added[c];
    std::vector<qint32> values(static_cast<size_t>(offsets[n]));
    // Old elements first, then the new ones in their order; `added` becomes the write cursor.
    for (int c = 0; c < n; ++c) {
        const auto old = list(c);
        std::copy(old.begin(), old.end(), values.begin() + offsets[c]);
        added[c] = offsets[c] + qint32(old.size());
    }
    for (const auto& p : m_pending)
        values[added[p.first]++] = p.second;
    m_values = std::move(values);
    m_offsets = std::move(offsets);
    m_pending.clear();
    m_pending.shrink_to_fit();
}

} // namespace tessaro
