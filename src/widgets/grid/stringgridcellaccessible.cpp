/*
 * Describes one grid cell to a screen reader, keeping no more than the grid and the cell's place
 * in it and reading text, position and state from the grid at each request. The place counts
 * header cells, so role and state follow the current fixed counts. An interface can outlive its
 * cell, so most answers first go through isValid(). Header cells are fetched through the parent
 * table, which hands out its kept interfaces instead of new ones.
 */
#include "stringgridcellaccessible.h"

#include "bustext.h"
#include "stringgrid.h"

StringGridCellAccessible::StringGridCellAccessible(StringGrid *grid, int col, int row)
    : grid_(grid), col_(col), row_(row)
{
}

StringGrid *StringGridCellAccessible::Grid() const { return grid_; }
int StringGridCellAccessible::Col() const { return col_; }
int StringGridCellAccessible::Row() const { return row_; }

// Uses the grid without a check, so callers test isValid() first.
bool StringGridCellAccessible::IsHeader() const
{
    return row_ < grid_->FixedRows() || col_ < grid_->FixedCols();
}

bool StringGridCellAccessible::isValid() const
{
    // The grid is tested before its counts are read. Negative places need no test, as the table's
    // Cell() refuses them before making an interface.
    return grid_ && col_ < grid_->ColCount() && row_ < grid_->RowCount();
}

// A cell is no object of its own.
QObject *StringGridCellAccessible::object() const { return nullptr; }

QWindow *StringGridCellAccessible::window() const
{
    return grid_ ? QAccessible::queryAccessibleInterface(grid_)->window() : nullptr;
}

QAccessibleInterface *StringGridCellAccessible::childAt(int, int) const { return nullptr; }

QAccessibleInterface *StringGridCellAccessible::parent() const
{
    return grid_ ? QAccessible::queryAccessibleInterface(grid_) : nullptr;
}

QAccessibleInterface *StringGridCellAccessible::child(int) const { return nullptr; }
int StringGridCellAccessible::childCount() const { return 0; }
int StringGridCellAccessible::indexOfChild(const QAccessibleInterface *) const { return -1; }

QString StringGridCellAccessible::text(QAccessible::Text t) const
{
    // The cell's text is its name; other kinds of text, such as a description or value, are empty.
    if (t != QAccessible::Name || !isValid())
        return {};
    return BusText(grid_->Cells(col_, row_));
}

// The user cannot edit a cell.
void StringGridCellAccessible::setText(QAccessible::Text, const QString &) {}

QRect StringGridCellAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect cell = grid_->CellRect(col_, row_);
    // A cell out of view gets a null rectangle, as mapping an empty one would still give it a
    // place on the screen.
    if (cell.isEmpty())
        return {};
    return QRect(grid_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

QAccessible::Role StringGridCellAccessible::role() const
{
    // Rows are tested first, so a corner cell in both a header row and a header column reports
    // itself as a column header.
    if (isValid() && row_ < grid_->FixedRows())
        return QAccessible::ColumnHeader;
    if (isValid() && col_ < grid_->FixedCols())
        return QAccessible::RowHeader;
    return QAccessible::Cell;
}

QAccessible::State StringGridCellAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Being scrolled out of view does not end the description: such a cell can still be selected
    // or current below.
    if (grid_->CellRect(col_, row_).isEmpty()) {
        state.invisible = true;
        state.offscreen = true;
    }
    // The selection and the current cell stay within the ordinary cells, so a header gets none of
    // the states that follow.
    if (IsHeader())
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    state.focused = grid_->hasFocus() && col_ == grid_->Col() && row_ == grid_->Row();
    return state;
}

void *StringGridCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Header cells do not offer the table cell interface; with one header column, columnIndex() of
    // grid column 0 would be -1.
    if (type == QAccessible::TableCellInterface && isValid() && !IsHeader())
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

bool StringGridCellAccessible::isSelected() const
{
    return isValid() && !IsHeader() && grid_->Selection().contains(col_, row_);
}

QList<QAccessibleInterface *> StringGridCellAccessible::columnHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (isValid())
        for (int row = 0; row < grid_->FixedRows(); ++row)
            headers.append(parent()->child(grid_->CellIndex(col_, row)));
    return headers;
}

QList<QAccessibleInterface *> StringGridCellAccessible::rowHeaderCells() const
{
    QList<QAccessibleInterface *> headers;
    if (isValid())
        for (int col = 0; col < grid_->FixedCols(); ++col)
            headers.append(parent()->child(grid_->CellIndex(col, row_)));
    return headers;
}

// Turns the grid's numbering into the table's, the reverse of the table's cellAt(): with one
// header column, grid column 3 is table column 2.
int StringGridCellAccessible::columnIndex() const { return col_ - grid_->FixedCols(); }
int StringGridCellAccessible::rowIndex() const { return row_ - grid_->FixedRows(); }
int StringGridCellAccessible::columnExtent() const { return 1; }
int StringGridCellAccessible::rowExtent() const { return 1; }

QAccessibleInterface *StringGridCellAccessible::table() const { return parent(); }
