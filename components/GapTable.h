#pragma once
#include <QtGlobal>
#include <span>
#include <vector>

namespace tessaro {

// The gap lists of a fixed number of cells, every list one contiguous run so that reading a
// list copies nothing. A load first counts the values each cell will get, then gives them in
// order through a Filler: nothing is allocated value by value, and no append is recorded on the
// way. A load that fills only empty cells (each wheel's load fills its own) gets a block of its
// own, so that it moves none of the lists loaded before it; otherwise the lists move to one new
// block, each with its earlier elements first.
class GapTable {
public:
    explicit GapTable(int cells) : m_runs(size_t(cells)) {}

    int cells() const { return int(m_runs.size()); }
    // The list of a cell; valid until the next load.
    std::span<const qint32> list(int cell) const { return {m_runs[size_t(cell)].data, size_t(m_runs[size_t(cell)].count)}; }
    int count(int cell) const { return m_runs[size_t(cell)].count; }

    // Takes the values of a load, in order. Gone, it ends every list at the values it was given:
    // a load that stops early keeps what it gave.
    class Filler {
    public:
        Filler(const Filler&) = delete;
        Filler& operator=(const Filler&) = delete;
        ~Filler();
        // Appends a value to a cell's list; throws when the cell gets more than was counted.
        // Inline: a load gives hundreds of thousands of values.
        void put(int cell, qint32 value)
        {
            qint32& next = m_next[size_t(cell)];
            if (quint32(next) >= quint32(m_end[size_t(cell)])) [[unlikely]] // also a cell not filled
                overflow();
            m_data[next++] = value;
        }

    private:
        friend class GapTable;
        Filler(GapTable& table, std::vector<qint32>& next, std::vector<qint32> end, qint32* data)
            : m_table(table), m_next(next), m_end(std::move(end)), m_data(data)
        {
        }
        [[noreturn]] static void overflow();
        GapTable& m_table;
        std::vector<qint32>& m_next; // where each cell's next value goes in the block; -1: not filled
        std::vector<qint32> m_end;   // where each cell's room in the block ends; 0: not filled
        qint32* m_data;              // the block being filled
    };
    // Makes room for `counts[c]` more values in each cell c (one count per cell). `counts`
    // becomes the filler's write positions and must outlive it.
    Filler fill(std::vector<qint32>& counts);

private:
    struct Run {
        qint32* data = nullptr;
        qint32 count = 0;
    };
    std::vector<Run> m_runs;                   // where each cell's list is
    std::vector<std::vector<qint32>> m_blocks; // the values of the lists
};

} // namespace tessaro
