#include "GapTable.h"

#include <algorithm>

namespace tessaro {

void GapTable::merge()
{
    if (m_pending.empty())
        return;
    const size_t n = m_runs.size();
    std::vector<qint32> added(n, 0);
    for (const auto& p : m_pending)
        ++added[size_t(p.first)];
    bool onlyEmptyCells = true;
    size_t total = 0;
    for (size_t c = 0; c < n; ++c) {
        onlyEmptyCells = onlyEmptyCells && (added[c] == 0 || m_runs[c].count == 0);
        total += size_t(m_runs[c].count);
    }
    // The new block: the appended cells only, or every cell with its old elements first.
    std::vector<qint32> block(onlyEmptyCells ? m_pending.size() : total + m_pending.size());
    std::vector<Run> runs = m_runs;
    size_t at = 0;
    for (size_t c = 0; c < n; ++c) {
        if (onlyEmptyCells && added[c] == 0)
            continue;
        const Run old = m_runs[c];
        if (!onlyEmptyCells)
            std::copy(old.data, old.data + old.count, block.begin() + qint64(at));
        runs[c] = {block.data() + at, old.count + added[c]};
        added[c] = qint32(at) + old.count; // becomes the write cursor
        at += size_t(runs[c].count);
    }
    for (const auto& p : m_pending)
        block[size_t(added[size_t(p.first)]++)] = p.second;
    if (!onlyEmptyCells)
        m_blocks.clear();
    m_blocks.push_back(std::move(block));
    m_runs = std::move(runs);
    m_pending.clear();
    m_pending.shrink_to_fit();
}

bool GapTable::emptyWhere(const std::vector<qint32>& counts) const
{
    for (size_t c = 0; c < m_runs.size(); ++c)
        if (counts[c] != 0 && m_runs[c].count != 0)
            return false;
    return true;
}

qint32* GapTable::openBlock(std::vector<qint32>& counts)
{
    size_t total = 0;
    for (size_t c = 0; c < m_runs.size(); ++c)
        total += size_t(counts[c]);
    std::vector<qint32> block(total);
    size_t at = 0;
    for (size_t c = 0; c < m_runs.size(); ++c) {
        if (counts[c] == 0)
            continue;
        m_runs[c] = {block.data() + at, counts[c]};
        counts[c] = qint32(at);
        at += size_t(m_runs[c].count);
    }
    m_blocks.push_back(std::move(block));
    return m_blocks.back().data();
}

} // namespace tessaro
