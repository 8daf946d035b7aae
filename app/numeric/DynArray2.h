#pragma once
#include "runtime/RtError.h"

#include <QtGlobal>
#include <initializer_list>
#include <vector>

// A two-dimensional array with a lower bound per dimension (rows along the first dimension,
// columns along the second), stored row by row. Not dimensioned until given bounds.
template <class T>
class DynArray2 {
public:
    DynArray2() = default; // not dimensioned

    static DynArray2 bounds(qint32 rowLower, qint32 rowUpper, qint32 colLower, qint32 colUpper)
    {
        if (rowUpper < rowLower || colUpper < colLower)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        DynArray2 a;
        a.m_r1 = rowLower;
        a.m_c1 = colLower;
        a.m_rows = qint64(rowUpper) - rowLower + 1;
        a.m_cols = qint64(colUpper) - colLower + 1;
        a.m_values.resize(size_t(a.m_rows * a.m_cols));
        a.m_dimensioned = true;
        return a;
    }
    // Rows given as lists, indexed from 0 in both dimensions.
    static DynArray2 fromRows(std::initializer_list<std::initializer_list<T>> rows)
    {
        const qint32 cols = rows.size() ? qint32(rows.begin()->size()) : 0;
        DynArray2 a = bounds(0, qint32(rows.size()) - 1, 0, cols - 1);
        qint32 r = 0;
        for (const auto& row : rows) {
            if (qint32(row.size()) != cols)
                throw RtError::standard(RtError::SubscriptOutOfRange);
            qint32 c = 0;
            for (const T& v : row)
                a(r, c++) = v;
            ++r;
        }
        return a;
    }

    bool isDimensioned() const { return m_dimensioned; }
    // Bounds of dimension 1 (rows) or 2 (columns).
    qint32 lbound(int dim = 1) const
    {
        requireDimensioned();
        return dim == 1 ? m_r1 : m_c1;
    }
    qint32 ubound(int dim = 1) const
    {
        requireDimensioned();
        return dim == 1 ? qint32(m_r1 + m_rows - 1) : qint32(m_c1 + m_cols - 1);
    }
    qint32 rowCount() const { return qint32(m_rows); }
    qint32 columnCount() const { return qint32(m_cols); }

    T& operator()(qint64 r, qint64 c) { return m_values[offset(r, c)]; }
    const T& operator()(qint64 r, qint64 c) const { return m_values[offset(r, c)]; }

    // Row-by-row storage (row r1 first).
    T* data() { return m_values.data(); }
    const T* data() const { return m_values.data(); }

    bool operator==(const DynArray2& o) const
    {
        return m_dimensioned == o.m_dimensioned
            && (!m_dimensioned || (m_r1 == o.m_r1 && m_c1 == o.m_c1 && m_rows == o.m_rows && m_cols == o.m_cols && m_values == o.m_values));
    }

private:
    void requireDimensioned() const
    {
        if (!m_dimensioned)
            throw RtError::standard(RtError::SubscriptOutOfRange);
    }
    size_t offset(qint64 r, qint64 c) const
    {
        const qint64 i = r - m_r1, j = c - m_c1;
        if (!m_dimensioned || i < 0 || i >= m_rows || j < 0 || j >= m_cols)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        return size_t(i * m_cols + j);
    }

    std::vector<T> m_values;
    qint32 m_r1 = 0, m_c1 = 0;
    qint64 m_rows = 0, m_cols = 0;
    bool m_dimensioned = false;
};

namespace mFunctions {
// An array that was never given bounds is not dimensioned; one made empty (upper bound -1)
// still is.
template <class T>
bool IsArrayDimensioned(const DynArray2<T>& array)
{
    return array.isDimensioned();
}
} // namespace mFunctions
