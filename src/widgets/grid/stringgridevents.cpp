#include "stringgridevents.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

bool grid::internal::EventsWanted = false;

namespace {

std::function<void(QAccessibleEvent *)> Listener;
bool ScreenReaderActive = false;

void UpdateEventsWanted() { grid::internal::EventsWanted = ScreenReaderActive || Listener; }

// Qt tells when a screen reader comes or goes, so that the grid's question costs one read.
struct ScreenReaderWatch : QAccessible::ActivationObserver {
    void accessibilityActiveChanged(bool active) override
    {
        ScreenReaderActive = active;
        UpdateEventsWanted();
    }
};

void Deliver(QAccessibleEvent *event)
{
    // Qt runs modelChange() itself on this path, so the call below is only for the listener's
    // path; doing it on both would apply one change twice.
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
void AnnounceCount(QObject *grid, int oldCount, int newCount, int fixedCount, bool rows)
{
    if (newCount == oldCount)
        return;
    using Change = QAccessibleTableModelChangeEvent;
    const bool added = newCount > oldCount;
    Change event(grid, rows ? (added ? Change::RowsInserted : Change::RowsRemoved)
                            : (added ? Change::ColumnsInserted : Change::ColumnsRemoved));
    // The same range serves growth and shrinkage: with one header row, going from 5 rows to 8 or
    // from 8 to 5 gives first 5 - 1 = 4 and last 8 - 1 - 1 = 6.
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
    UpdateEventsWanted();
}

void AnnounceRowCount(QObject *grid, int oldCount, int newCount, int fixedCount)
{
    AnnounceCount(grid, oldCount, newCount, fixedCount, true);
}

void AnnounceColCount(QObject *grid, int oldCount, int newCount, int fixedCount)
{
    AnnounceCount(grid, oldCount, newCount, fixedCount, false);
}

void AnnounceNewTable(QObject *grid)
{
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::ModelReset);
    Deliver(&event);
}

void AnnounceHeaderName(QObject *grid, int child)
{
    QAccessibleEvent event(grid, QAccessible::NameChanged);
    event.setChild(child);
    Deliver(&event);
}

void AnnounceCellData(QObject *grid, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    QAccessibleTableModelChangeEvent event(grid, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(firstRow);
    event.setLastRow(lastRow);
    event.setFirstColumn(firstColumn);
    event.setLastColumn(lastColumn);
    Deliver(&event);
}

void AnnounceFocus(QObject *grid, int child)
{
    QAccessibleEvent event(grid, QAccessible::Focus);
    event.setChild(child);
    Deliver(&event);
}

void SetGridEventListener(std::function<void(QAccessibleEvent *)> listener)
{
    Listener = std::move(listener);
    UpdateEventsWanted();
}
