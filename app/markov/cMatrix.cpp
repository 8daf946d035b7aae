/*
 * Keeps a grid of shared cells in one row-by-row vector and guards access to it. Item and setItem
 * both go through checkedAt, which tests the position before at() computes the index. Item turns a
 * position outside the grid into a logged error and no cell, while setItem lets the error reach
 * its caller.
 */
#include "cMatrix.h"
#include "core/mFunctions.h"
#include "runtime/RtError.h"

void cMatrix::SetMatrix(qint32 lRows, qint32 lCols)
{
    mFunctions::TrapVoid(QStringLiteral("cMatrix.SetMatrix()"), [&] {
        m_rows = lRows;
        m_cols = lCols;
        if (lRows < 1 || lCols < 1)
            throw RtError::standard(RtError::SubscriptOutOfRange);
        std::vector<cObjectPtr> cells;
        cells.reserve(size_t(lRows) * size_t(lCols));
        // The product is taken in 64 bits: 50000 x 50000 would overflow a qint32.
        for (qint64 i = 0, n = qint64(lRows) * lCols; i < n; ++i)
            cells.push_back(std::make_shared<cObject>());
        m_cells = std::move(cells);
        m_sized = true;
    });
}

const cObjectPtr& cMatrix::checkedAt(qint32 lRow, qint32 lCol) const
{
    // In a 3 x 4 grid, cell (1, 2) is entry 1 * 4 + 2 = 6.
    if (!m_sized || lRow < 0 || lCol < 0 || lRow >= m_rows || lCol >= m_cols
        || size_t(lRow) * size_t(m_cols) + size_t(lCol) >= m_cells.size())
        throw RtError::standard(RtError::SubscriptOutOfRange);
    return at(lRow, lCol);
}

cObjectPtr cMatrix::Item(qint32 lRow, qint32 lCol) const
{
    return mFunctions::Trap(QStringLiteral("cMatrix.Item()"), cObjectPtr(), [&] { return checkedAt(lRow, lCol); });
}

void cMatrix::setItem(qint32 lRow, qint32 lCol, const cObjectPtr& cell)
{
    const_cast<cObjectPtr&>(checkedAt(lRow, lCol)) = cell;
}

QString cMatrix::GetHeaderText() const
{
    return mFunctions::Trap(QStringLiteral("cMatrix.GetHeaderText()"), QString(), [&] {
        if (!m_sized)
            return QString();
        QString out;
        for (qint32 c = 0; c < m_rows; ++c) {
            if (c)
                out += m_sep;
            out += checkedAt(0, c)->colName();
        }
        return out;
    });
}
