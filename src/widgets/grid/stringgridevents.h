#pragma once

#include <functional>

class QAccessibleEvent;
class QObject;

// The accessibility events a grid widget sends to tell a screen reader what changed. They go
// through Qt's accessibility, to whatever interface it gives the widget, so the grid needs to
// know nothing of that interface. The grid asks GridEventsWanted() first and builds no event
// while nobody listens, so that a long listing costs nothing more without a screen reader.
//
// Rows and columns are those of the table of ordinary cells, numbered past the headers; a child
// is a cell's index among all cells, header cells included.
namespace grid::internal {
// Kept up to date as screen readers and listeners come and go, since a listing asks for every row.
extern bool EventsWanted;
}  // namespace grid::internal

inline bool GridEventsWanted() { return grid::internal::EventsWanted; }

// Follows screen readers coming and going from now on. Safe to call more than once.
void WatchForScreenReaders();

// The grid's row (column) count changed from `oldCount` to `newCount`, of which the first
// `fixedCount` are headers: rows added or removed at the end of the table.
void AnnounceRowCount(QObject *grid, int oldCount, int newCount, int fixedCount);
void AnnounceColCount(QObject *grid, int oldCount, int newCount, int fixedCount);
// The header rows or columns changed: the whole table is new.
void AnnounceNewTable(QObject *grid);
// A header cell's text, which is its name, changed.
void AnnounceHeaderName(QObject *grid, int child);
// The texts of the ordinary cells from `firstRow`, `firstColumn` to `lastRow`, `lastColumn`, which
// are the table's data, changed.
void AnnounceCellData(QObject *grid, int firstRow, int lastRow, int firstColumn, int lastColumn);
// The cell `child` is now the focused one.
void AnnounceFocus(QObject *grid, int child);

// Takes the events in place of Qt's accessibility, which passes them to a screen reader only while
// one is active; an empty listener gives them back.
void SetGridEventListener(std::function<void(QAccessibleEvent *)> listener);
