#pragma once
#include "runtime/Variant.h"
#include <QString>
#include <vector>

namespace ado {
class Connection;

struct FetchColumn {
    QString name;
    bool isDate = false;
};

// The values of a result, row after row, kept in blocks of fixed size: growing never moves
// what was read, and a value is found by its index in constant time.
class CellStore {
public:
    static constexpr size_t kBlock = 8192;
    void push_back(Variant&& v)
    {
        if (m_size % kBlock == 0) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(kBlock);
        }
        m_blocks.back().push_back(std::move(v));
        ++m_size;
    }
    const Variant& operator[](size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }
    size_t size() const { return m_size; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }

private:
    std::vector<std::vector<Variant>> m_blocks;
    size_t m_size = 0;
};

struct FetchResult {
    std::vector<FetchColumn> columns;
    CellStore cells; // row after row, columns.size() values each
    int rowCount = 0;
    int changes = 0;
};

// Runs every statement of `sql`; the rows of the last statement that has columns are kept.
// Throws RtError when a statement fails (earlier statements have run).
void fetchAll(Connection& connection, const QString& sql, FetchResult& out);
} // namespace ado
