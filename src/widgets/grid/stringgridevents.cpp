#include "stringgridevents.h"

#include "stringgrid.h"
#include "stringgridaccessible.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

namespace {

std::function<void(QAccessibleEvent *)> Listener;
bool ScreenReaderActive = false;

// Qt tells when a screen reader comes or goes, so that the grid's question costs one read.
struct ScreenReaderWatch : QAccessible::ActivationObserver {
    void accessibilityActiveChanged(bool active) override { ScreenReaderActive = active; }
};

void Deliver(QAccessibleEvent *event)
{
    if (!Listener) {
        QAccessible::updateAccessibility(event);
        return;
    }
    // What Qt's delivery does before it passes a table change on.
    if (event->type() == QAccessible::TableModelChanged)
        if (QAccessibleTableInterface *table = event->accessibleInterface()->tableInterface())
            table->modelChange(static_cast<QAccessibleTableModelChangeEvent *>(event));
    Listener(event);
}

// Rows (columns) from the old count to the new one, in the table's numbering past the headers.
void AnnounceCount(StringGrid *grid, int oldCount, int newCount, int fixedCount, bool rows)
{
    if (newCount == oldCount)
        return;
    using Change = QAccessibleTableModelChangeEvent;
    const bool added = newCount > oldCount;
    Change event(grid, rows ? (added ? Change::RowsInserted : Change::RowsRemoved)
                            : (added ? Change::ColumnsInserted : Change::ColumnsRemoved));
    const int first = std::min(oldCount, newCount) - fixedCount;
    const int last = std::max(oldCount, newCount) - 1 - fixedCount;
    if (rows) {
        event.setFirstRow(first);
        event.setLastRow(last);
    } else {
        event.setFirstColumn(first);
        event.setLastColumn(last);
    }
    Deliver(&event);
}

}  // namespace

void WatchForScreenReaders()
{
    static ScreenReaderWatch watch;
    QAccessible::installActivationObserver(&watch);
    ScreenReaderActive = QAccessible::isActive();
}

bool GridEventsWanted() { return ScreenReaderActive || Listener; }

void AnnounceRowCount(StringGrid *grid, int oldCount, QPoint oldCurrent)
{
    AnnounceCount(grid, oldCount, grid->RowCount(), grid->FixedRows(), true);
    if (QPoint(grid->Col(), grid->Row()) != oldCurrent)
        AnnounceCurrentCell(grid);
}

void AnnounceColCount(StringGrid *grid, int oldCount, QPoint oldCurrent)
{
    AnnounceCount(grid, oldCount, grid->ColCount(), grid->FixedCols(), false);
    if (QPoint(grid->Col(), grid->Row()) != oldCurrent)
        AnnounceCurrentCell(grid);
}

void AnnounceNewTable(StringGrid *grid)
{
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    Deliver(&event);
}

void AnnounceCellText(StringGrid *grid, int col, int row)
{
    const int child = StringGridAccessible::ChildIndex(grid, col, row);
    if (child < 0)
        return;
    // A header's text is the name of that header cell; an ordinary cell's is the table's data.
    if (row < grid->FixedRows() || col < grid->FixedCols()) {
        QAccessibleEvent event(grid, QAccessible::NameChanged);
        event.setChild(child);
        Deliver(&event);
        return;
    }
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(row - grid->FixedRows());
    event.setLastRow(row - grid->FixedRows());
    event.setFirstColumn(col - grid->FixedCols());
    event.setLastColumn(col - grid->FixedCols());
    Deliver(&event);
}

void AnnounceCurrentCell(StringGrid *grid)
{
    const int child = StringGridAccessible::ChildIndex(grid, grid->Col(), grid->Row());
    if (!grid->hasFocus() || child < 0)
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(child);
    Deliver(&event);
}

void SetGridEventListener(std::function<void(QAccessibleEvent *)> listener)
{
    Listener = std::move(listener);
}
