#pragma once
#include "cObject.h"

#include <QString>
#include <vector>

// A rectangular grid of shared cells, rows 0..Rows-1 and columns 0..Cols-1. A cell handed
// out is the grid's own object, so its holder sees later changes.
class cMatrix {
public:
    // Sizes the grid and fills it with new cells. A size below 1 fails (logged); Rows and Cols
    // keep the new values all the same. Label "cMatrix.SetMatrix()".
    void SetMatrix(qint32 lRows, qint32 lCols);
    qint32 Rows() const { return m_rows; }
    qint32 Cols() const { return m_cols; }
    // The cell at (lRow, lCol); none (logged) outside the grid. Label "cMatrix.Item()".
    cObjectPtr Item(qint32 lRow, qint32 lCol) const;
    // Puts the cell at (lRow, lCol); outside the grid the error reaches the caller.
    void setItem(qint32 lRow, qint32 lCol, const cObjectPtr& cell);
    void setElementSeparator(const QString& sNewSeparator) { m_sep = sNewSeparator; }
    QString ElementSeparator() const { return m_sep; }
    // colName of the cells (0,0)..(0,Rows-1) joined by the separator; "" for a grid never sized.
    // Label "cMatrix.GetHeaderText()".
    QString GetHeaderText() const;

    // Unchecked access for the model's own loops (the position must lie inside the grid).
    const cObjectPtr& at(qint32 lRow, qint32 lCol) const { return m_cells[size_t(lRow) * size_t(m_cols) + size_t(lCol)]; }

private:
    const cObjectPtr& checkedAt(qint32 lRow, qint32 lCol) const;

    qint32 m_rows = 0;
    qint32 m_cols = 0;
    bool m_sized = false;
    std::vector<cObjectPtr> m_cells; // row by row
    QString m_sep = QStringLiteral("#");
};

using cMatrixPtr = std::shared_ptr<cMatrix>;
