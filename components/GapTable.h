#pragma once
#include <QtGlobal>
#include <span>
#include <utility>
#include <vector>

namespace tessaro {

// The gap lists of a fixed number of cells, every list one contiguous run so that reading a
// list copies nothing. A load records its appends in order and then merges them in one pass,
// after each cell's earlier elements; appends are never allocated one by one. A load that fills
// only empty cells (each wheel's load fills its own) gets a block of its own, so that it moves
// none of the lists loaded before it.
class GapTable {
public:
    explicit GapTable(int cells) : m_runs(size_t(cells)) {}

    int cells() const { return int(m_runs.size()); }
    // The list of a cell; valid until the next merge.
    std::span<const qint32> list(int cell) const { return {m_runs[size_t(cell)].data, size_t(m_runs[size_t(cell)].count)}; }
    int count(int cell) const { return m_runs[size_t(cell)].count; }

    // Room for the appends of a load (one allocation).
    void reserve(size_t appends) { m_pending.reserve(m_pending.size() + appends); }
    void append(int cell, qint32 value) { m_pending.emplace_back(cell, value); }
    // Puts the recorded appends at the ends of their lists, in the order they were made.
    void merge();

    // For a load that knows beforehand how many values each cell gets (`counts`, one per cell):
    // whether every counted cell is still empty, so that openBlock may make their lists at once.
    bool emptyWhere(const std::vector<qint32>& counts) const;
    // Makes the lists of the counted cells, all empty, in one new block and turns `counts` into
    // the position in the returned data where each cell's next value goes.
    qint32* openBlock(std::vector<qint32>& counts);

private:
    struct Run {
        const qint32* data = nullptr;
        qint32 count = 0;
    };
    std::vector<Run> m_runs;                          // where each cell's list is
    std::vector<std::vector<qint32>> m_blocks;        // the values of the lists
    std::vector<std::pair<qint32, qint32>> m_pending; // (cell, value) not merged yet
};

} // namespace tessaro
