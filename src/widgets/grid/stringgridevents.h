#pragma once

#include <QPoint>

#include <functional>

class QAccessibleEvent;
class StringGrid;

// The accessibility events of a StringGrid, which tell a screen reader what changed. The grid asks
// GridEventsWanted() first and builds no event while nobody listens, so that a long listing costs
// nothing more without a screen reader.
bool GridEventsWanted();

// Follows screen readers coming and going from now on. Safe to call more than once.
void WatchForScreenReaders();

// The row (column) count changed from `oldCount`: rows added or removed at the end of the table,
// and the current cell moved into range if it was at `oldCurrent` beyond it.
void AnnounceRowCount(StringGrid *grid, int oldCount, QPoint oldCurrent);
void AnnounceColCount(StringGrid *grid, int oldCount, QPoint oldCurrent);
// The header rows or columns changed: the whole table is new.
void AnnounceNewTable(StringGrid *grid);
// A cell's text changed; nothing is told of a cell beyond the counts.
void AnnounceCellText(StringGrid *grid, int col, int row);
// The current cell moved, or the grid took the focus: the current cell is the focused one.
void AnnounceCurrentCell(StringGrid *grid);

// Takes the events in place of Qt's accessibility, which passes them to a screen reader only while
// one is active; an empty listener gives them back.
void SetGridEventListener(std::function<void(QAccessibleEvent *)> listener);
