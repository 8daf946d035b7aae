/*
 * Turns the counts of a load into one block with room for each list and into write positions,
 * which put advances; the filler's destructor then sets the list lengths from where writing
 * stopped.
 */
#include "GapTable.h"
#include "runtime/RtError.h"

#include <algorithm>

namespace tessaro {

GapTable::Filler GapTable::fill(std::vector<qint32>& counts)
{
    const size_t n = m_runs.size();
    bool onlyEmptyCells = true;
    size_t total = 0;
    for (size_t c = 0; c < n; ++c) {
        onlyEmptyCells = onlyEmptyCells && (counts[c] == 0 || m_runs[c].count == 0);
        total += size_t(m_runs[c].count) + size_t(counts[c]);
    }
    if (onlyEmptyCells)
        for (size_t c = 0; c < n; ++c)
            total -= size_t(m_runs[c].count);
    // The new block: the filled cells only, or every cell with its old elements first.
    std::vector<qint32> block(total);
    std::vector<qint32> end(n, 0);
    size_t at = 0;
    for (size_t c = 0; c < n; ++c) {
        Run& run = m_runs[c];
        if (onlyEmptyCells && counts[c] == 0) {
            // As unsigned, -1 lies beyond every end, so put refuses this cell.
            counts[c] = -1;
            continue;
        }
        std::copy(run.data, run.data + run.count, block.begin() + qint64(at));
        // With 2 old values, 3 new ones and at 10, the old go to 10 and 11, writing starts at 12
        // and the room ends at 15.
        const qint32 room = run.count + counts[c];
        counts[c] = qint32(at) + run.count;
        run = {block.data() + at, room};
        at += size_t(room);
        end[c] = qint32(at);
    }
    if (!onlyEmptyCells)
        m_blocks.clear();
    // Moving the vector keeps its buffer, so the runs stay valid.
    m_blocks.push_back(std::move(block));
    return Filler(*this, counts, std::move(end), m_blocks.back().data());
}

void GapTable::Filler::overflow()
{
    throw RtError(RtError::SubscriptOutOfRange, QStringLiteral("A gap list got more values than were counted"));
}

GapTable::Filler::~Filler()
{
    for (size_t c = 0; c < m_next.size(); ++c)
        if (m_next[c] >= 0)
            m_table.m_runs[c].count = qint32(m_data + m_next[c] - m_table.m_runs[c].data);
}

} // namespace tessaro
