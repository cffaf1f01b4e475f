#pragma once

#include <QPoint>

#include <optional>

namespace grid::internal {

// Where the grid stands when a navigation key is pressed.
struct NavigationView {
    QPoint Current;
    int TopRow;
    int LeftCol;
    int LastFullRow;  // at least TopRow
    int LastFullCol;  // at least LeftCol
    int FixedCols;
    int FixedRows;
    int ColCount;
    int RowCount;
};

// Where a key sends the current cell and the view's first row and column, before they are kept
// within the grid.
struct NavigationMove {
    QPoint Target;
    int TopRow;
    int LeftCol;
};

// The move of `key`, with Ctrl held or not; none for a key that does not navigate.
std::optional<NavigationMove> NavigationKeyMove(int key, bool ctrl, const NavigationView &view);

}  // namespace grid::internal
