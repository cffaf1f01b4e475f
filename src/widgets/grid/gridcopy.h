#pragma once

#include <QRect>
#include <QString>

#include <functional>

namespace grid::internal {

// A cell's text at column, row.
using CellTextAt = std::function<QString(int col, int row)>;

// A rectangle of cells as spreadsheets copy it: one line per row and a tab between cells, each
// text as the grid shows it on its one line (a tab, carriage return or line feed in it drawn as a
// space, so that it cannot split the rectangle). One cell gives its text alone.
QString RectangleText(const QRect &cells, const CellTextAt &textAt);

// Puts the rectangle's text on the clipboard.
void CopyRectangle(const QRect &cells, const CellTextAt &textAt);

}  // namespace grid::internal
