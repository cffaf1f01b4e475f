#pragma once

#include "pendingtablechanges.h"
#include "stringgridevents.h"

#include <QPoint>

#include <functional>

class QObject;

namespace grid::internal {

// The counts and the current cell of a grid as a change leaves them.
struct GridState {
    int ColCount;
    int RowCount;
    int FixedCols;
    int FixedRows;
    QPoint Current;
    bool Focused;
};

// Tells a screen reader what changed in a grid, while one listens; with nobody listening each
// call costs a check. Rows added at the end and ordinary cells written are told together when
// the event loop next runs, as Qt's item views tell rows inserted: a listing's million rows cost
// a reader a few events, not one per cell. Every other change is told at once, after whatever was
// still to be told before it.
class GridAnnouncer {
public:
    // `state` gives the grid's state at the time of a call.
    GridAnnouncer(QObject *grid, std::function<GridState()> state);

    // Call before the counts change in a way that renumbers what is still to be told.
    void BeforeRenumbering();
    // The row (column) count changed from `oldCount`, the current cell from `oldCurrent`.
    void RowCountChanged(int oldCount, QPoint oldCurrent)
    {
        if (GridEventsWanted())
            TellRowCountChange(oldCount, oldCurrent);
    }
    void ColCountChanged(int oldCount, QPoint oldCurrent);
    // The header counts changed: the whole table is new, and the current cell with it.
    void NewTable();
    // A cell's text was written; `sameHeaderText` when a header's was written as it was, which
    // is no change to a reader.
    void TextWritten(int col, int row, bool sameHeaderText);
    // The row's first `columns` cells were filled.
    void RowFilled(int row, int columns)
    {
        if (GridEventsWanted())
            TellRowFilled(row, columns);
    }
    // The current cell moved, or the grid took the focus.
    void CurrentChanged();

private:
    void TellRowCountChange(int oldCount, QPoint oldCurrent);
    void TellRowFilled(int row, int columns);
    void AnnounceText(int col, int row, const GridState &state);
    void AnnounceCurrent(const GridState &state);
    void QueuePendingChanges();
    void TellPendingChanges();

    QObject *grid_;
    std::function<GridState()> state_;
    PendingTableChanges pendingChanges_;
    bool pendingChangesQueued_ = false;
};

}  // namespace grid::internal
