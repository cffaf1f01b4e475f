/*
 * Turns changes in a grid into accessibility events, some at once and some gathered in
 * pendingChanges_ until the event loop runs. Appended rows and ordinary cells are gathered; header
 * names, focus moves and row counts that did not grow go out directly. Header and focus events
 * first flush what is gathered, so a reader hears changes in order. The grid's state is fetched
 * anew through state_ for each report, so callers must have applied a change before reporting it.
 */
#include "gridannouncer.h"

#include "stringgridevents.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <limits>
#include <utility>

namespace grid::internal {

namespace {

// A cell's index among all cells within the counts, headers included; -1 outside them.
int ChildOf(const GridState &state, int col, int row)
{
    // Cells are numbered row by row: with 5 columns, column 2 of row 3 is 17. The product is taken
    // in 64 bits because a large grid can exceed int; such cells get -1 and go untold.
    if (col < 0 || row < 0 || col >= state.ColCount || row >= state.RowCount)
        return -1;
    const qint64 index = qint64(row) * state.ColCount + col;
    return index <= std::numeric_limits<int>::max() ? int(index) : -1;
}

}  // namespace

GridAnnouncer::GridAnnouncer(QObject *grid, std::function<GridState()> state)
    : grid_(grid), state_(std::move(state))
{
}

// Gathered rows and columns are turned into data indices with the header counts at telling time,
// so they must go out while the old counts still hold.
void GridAnnouncer::BeforeRenumbering() { TellPendingChanges(); }

void GridAnnouncer::TellRowCountChange(int oldCount, QPoint oldCurrent)
{
    const GridState state = state_();
    if (state.RowCount > oldCount) {
        // Only the old count is kept; the new one is read when the rows are told.
        pendingChanges_.RowsAdded(oldCount);
        QueuePendingChanges();
    } else {
        AnnounceRowCount(grid_, oldCount, state.RowCount, state.FixedRows);
    }
    if (state.Current != oldCurrent)
        AnnounceCurrent(state);
}

void GridAnnouncer::ColCountChanged(int oldCount, QPoint oldCurrent)
{
    if (!GridEventsWanted())
        return;
    const GridState state = state_();
    AnnounceColCount(grid_, oldCount, state.ColCount, state.FixedCols);
    if (state.Current != oldCurrent)
        AnnounceCurrent(state);
}

void GridAnnouncer::NewTable()
{
    pendingChanges_.Clear();  // the whole table is new to a reader
    if (!GridEventsWanted())
        return;
    AnnounceNewTable(grid_);
    AnnounceCurrent(state_());
}

void GridAnnouncer::TextWritten(int col, int row, bool sameHeaderText)
{
    if (!GridEventsWanted())
        return;
    const GridState state = state_();
    const bool header = row < state.FixedRows || col < state.FixedCols;
    // A listing writes the headers each time.
    if (!(header && sameHeaderText))
        AnnounceText(col, row, state);
}

void GridAnnouncer::TellRowFilled(int row, int columns)
{
    const GridState state = state_();
    columns = std::min(columns, state.ColCount);
    if (row < 0 || row >= state.RowCount)
        return;
    // With 5 columns, 1 fixed column and 6 cells filled in an ordinary row, cell 0 is told as a
    // header and cells 1 to 4 are gathered.
    const int headers = row < state.FixedRows ? columns : std::min(columns, state.FixedCols);
    for (int col = 0; col < headers; ++col)
        AnnounceText(col, row, state);
    if (headers < columns) {
        pendingChanges_.CellsWritten(row, headers, columns - 1);
        QueuePendingChanges();
    }
}

void GridAnnouncer::CurrentChanged()
{
    if (GridEventsWanted())
        AnnounceCurrent(state_());
}

void GridAnnouncer::AnnounceText(int col, int row, const GridState &state)
{
    const int child = ChildOf(state, col, row);
    if (child < 0)
        return;  // nothing is told of a cell beyond the counts
    // A header's text is the name of that header cell; an ordinary cell's is the table's data.
    if (row < state.FixedRows || col < state.FixedCols) {
        TellPendingChanges();
        AnnounceHeaderName(grid_, child);
    } else {
        pendingChanges_.CellsWritten(row, col, col);
        QueuePendingChanges();
    }
}

void GridAnnouncer::AnnounceCurrent(const GridState &state)
{
    const int child = ChildOf(state, state.Current.x(), state.Current.y());
    if (state.Focused && child >= 0) {
        TellPendingChanges();
        AnnounceFocus(grid_, child);
    }
}

void GridAnnouncer::QueuePendingChanges()
{
    if (pendingChangesQueued_)
        return;
    pendingChangesQueued_ = true;
    // The grid as context makes Qt drop the call if the grid is destroyed first; the lambda uses
    // this, so the announcer must live as long. After an early flush the call finds nothing, or
    // only later changes.
    QMetaObject::invokeMethod(
        grid_,
        [this] {
            pendingChangesQueued_ = false;
            TellPendingChanges();
        },
        Qt::QueuedConnection);
}

void GridAnnouncer::TellPendingChanges()
{
    if (pendingChanges_.Empty())
        return;
    const int addedFrom = pendingChanges_.AddedFrom();
    const QRect written = pendingChanges_.Written();
    // Cleared before announcing, so a call arriving meanwhile cannot tell the same changes twice.
    pendingChanges_.Clear();
    const GridState state = state_();
    // The rows there were before those added: a listing writes over the rows it keeps first.
    if (!written.isNull())
        AnnounceCellData(grid_, written.top() - state.FixedRows, written.bottom() - state.FixedRows,
                         written.left() - state.FixedCols, written.right() - state.FixedCols);
    if (addedFrom >= 0)
        AnnounceRowCount(grid_, addedFrom, state.RowCount, state.FixedRows);
}

}  // namespace grid::internal
