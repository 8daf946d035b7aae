#pragma once
#include <QtGlobal>
#include <span>
#include <utility>
#include <vector>

namespace tessaro {

// The gap lists of a fixed number of cells, all kept in one block so that every list is one
// contiguous run and reading a list copies nothing. A load records its appends in order and
// then merges them in one pass, after each cell's earlier elements; appends are never
// allocated one by one.
class GapTable {
public:
    explicit GapTable(int cells) : m_offsets(size_t(cells) + 1, 0) {}

    int cells() const { return int(m_offsets.size()) - 1; }
    // The list of a cell; valid until the next merge.
    std::span<const qint32> list(int cell) const
    {
        return {m_values.data() + m_offsets[cell], size_t(m_offsets[cell + 1] - m_offsets[cell])};
    }
    int count(int cell) const { return m_offsets[cell + 1] - m_offsets[cell]; }

    // Room for the appends of a load (one allocation).
    void reserve(size_t appends) { m_pending.reserve(m_pending.size() + appends); }
    void append(int cell, qint32 value) { m_pending.emplace_back(cell, value); }
    // Puts the recorded appends at the ends of their lists, in the order they were made.
    void merge();

private:
    std::vector<qint32> m_values;  // the lists one after the other, cell by cell
    std::vector<qint32> m_offsets; // start of each cell's list; the last entry is the end
    std::vector<std::pair<qint32, qint32>> m_pending; // (cell, value) not merged yet
};

} // namespace tessaro
