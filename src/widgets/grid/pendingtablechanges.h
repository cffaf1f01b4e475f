#pragma once

#include <QPoint>
#include <QRect>

namespace grid::internal {

// What a grid has yet to tell a screen reader of its rows added at the end and of its ordinary
// cells written, gathered so that a run of such changes (a listing adds and fills a row per
// record) is told as one event of each kind. Rows and columns are the grid's own, headers
// included.
class PendingTableChanges {
public:
    bool Empty() const { return addedFrom_ < 0 && written_.isNull(); }

    // The rows from `oldCount` on were added at the end of the grid.
    void RowsAdded(int oldCount)
    {
        if (addedFrom_ < 0)
            addedFrom_ = oldCount;
    }

    // The ordinary cells from `firstCol` to `lastCol` of `row` were written.
    void CellsWritten(int row, int firstCol, int lastCol)
    {
        // A reader reads an added row whole when it is told of it, as Qt's item views tell it.
        if (addedFrom_ >= 0 && row >= addedFrom_)
            return;
        written_ |= QRect(QPoint(firstCol, row), QPoint(lastCol, row));
    }

    // The first row added, or -1 when none was.
    int AddedFrom() const { return addedFrom_; }
    // The cells written in rows that were there before, as one rectangle; null when none were.
    QRect Written() const { return written_; }

    void Clear()
    {
        addedFrom_ = -1;
        written_ = QRect();
    }

private:
    int addedFrom_ = -1;
    QRect written_;
};

}  // namespace grid::internal
