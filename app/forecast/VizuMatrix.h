#pragma once
#include <cstddef>
#include <vector>

// A dense matrix of doubles indexed (row, column) from 1, rows stored one after the other.
// The network's interfaces exchange matrices in this form; a row is contiguous so that one
// example or one time step can be handed on as a pointer without copying.
class VizuMatrix {
public:
    VizuMatrix() = default;
    VizuMatrix(int rows, int cols) { resize(rows, cols); }

    // New shape, all zeros (keeps the storage when it is large enough).
    void resize(int rows, int cols)
    {
        m_rows = rows > 0 && cols > 0 ? rows : 0;
        m_cols = rows > 0 && cols > 0 ? cols : 0;
        m_v.assign(size_t(m_rows) * size_t(m_cols), 0.0);
    }

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    bool empty() const { return m_rows == 0; }

    double& operator()(int r, int c) { return m_v[size_t(r - 1) * size_t(m_cols) + size_t(c - 1)]; }
    double operator()(int r, int c) const { return m_v[size_t(r - 1) * size_t(m_cols) + size_t(c - 1)]; }

    // Row r (from 1) as a pointer to its first column.
    double* row(int r) { return m_v.data() + size_t(r - 1) * size_t(m_cols); }
    const double* row(int r) const { return m_v.data() + size_t(r - 1) * size_t(m_cols); }

    bool operator==(const VizuMatrix& o) const { return m_rows == o.m_rows && m_cols == o.m_cols && m_v == o.m_v; }

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<double> m_v;
};
