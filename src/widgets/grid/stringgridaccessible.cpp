/*
 * Presents a grid to Qt's accessibility as a table whose cell interfaces are made on demand.
 * Requests by child index, screen point, focus or table position all end in Cell(), which checks
 * the counts and reuses a registered interface or registers a new one. Two numberings meet here:
 * children and Cell() count from the grid's corner, headers included, while the table methods
 * count from the first ordinary cell and add the fixed counts. The cache holds Qt's ids of the
 * cells; modelChange() trims it when the counts shrink, and the destructor deletes what remains.
 */
#include "stringgridaccessible.h"

#include "bustext.h"
#include "stringgrid.h"
#include "stringgridcellaccessible.h"
#include "stringgridevents.h"

#include "memoryroom.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Packs the row into the high half and the column into the low half, so column 3 of row 2 gives
// 0x0000000200000003. The quint32 casts keep the halves from mixing; modelChange() unpacks the
// same layout.
quint64 CellKey(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }

// A screen reader may ask for every cell of a long table at once, and each cell asked for is
// made and kept: the memory left is looked at every so many new cells, as a listing looks at it
// every so many rows.
constexpr int CellsPerRoomCheck = 4096;

// Qt tries a factory with the object's class name and then with those of its base classes, so
// returning nullptr for other names lets the search go on.
QAccessibleInterface *MakeGridInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("StringGrid") && object && object->isWidgetType())
        return new StringGridAccessible(static_cast<StringGrid *>(object));
    return nullptr;
}

}  // namespace

StringGridAccessible::StringGridAccessible(StringGrid *grid)
    : QAccessibleWidget(grid, QAccessible::Table)
{
}

StringGridAccessible::~StringGridAccessible()
{
    // Registered interfaces belong to Qt's cache, not to this object, so they are deleted through
    // their ids.
    for (const QAccessible::Id id : std::as_const(cells_))
        QAccessible::deleteAccessibleInterface(id);
}

StringGrid *StringGridAccessible::Grid() const { return static_cast<StringGrid *>(widget()); }

QAccessibleInterface *StringGridAccessible::Cell(int col, int row) const
{
    const StringGrid *grid = Grid();
    if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount())
        return nullptr;
    const quint64 key = CellKey(col, row);
    // The id is looked up with Qt each time, because an interface may be gone while its id is
    // still here; a new cell then replaces the entry under the same key.
    if (const auto found = cells_.constFind(key); found != cells_.constEnd())
        if (QAccessibleInterface *kept = QAccessible::accessibleInterface(*found))
            return kept;
    // The countdown starts at 1, so the first new cell is checked, then the 4097th, and so on. The
    // check comes before the cell is made, and the counter is reset before the check, so an
    // exception from it would leave no half-registered cell and a counter that still works.
    if (--cellsUntilRoomCheck_ == 0) {
        cellsUntilRoomCheck_ = CellsPerRoomCheck;
        host::CheckMemoryRoom();
    }
    auto *cell = new StringGridCellAccessible(Grid(), col, row);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

// A negative index switches its half off: columnDescription() passes -1 as the row,
// rowDescription() -1 as the column. The indices are the grid's own, headers included.
QString StringGridAccessible::HeaderTexts(int col, int row) const
{
    const StringGrid *grid = Grid();
    QStringList texts;
    if (col >= 0)
        for (int header = 0; header < grid->FixedRows(); ++header)
            texts.append(grid->Cells(col, header));
    if (row >= 0)
        for (int header = 0; header < grid->FixedCols(); ++header)
            texts.append(grid->Cells(header, row));
    return BusText(texts.join(QLatin1Char('\n')));
}

void *StringGridAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast to the table base must come before the conversion to void *, since that base lies
    // at another address within the object than the first one.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int StringGridAccessible::childCount() const
{
    // Multiplied in 64 bits, as 100000 rows of 50000 columns make 5000000000 cells, more than an
    // int holds; such a count is cut to the largest int.
    const qint64 count = qint64(Grid()->RowCount()) * Grid()->ColCount();
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

QAccessibleInterface *StringGridAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // Undoes the row-after-row numbering of CellIndex(): with 5 columns, index 7 is column 2 of
    // row 1. The column count is at least 1, so the division is defined.
    return Cell(index % Grid()->ColCount(), index / Grid()->ColCount());
}

int StringGridAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    const auto *cell = dynamic_cast<const StringGridCellAccessible *>(child);
    // Another grid's cell gives -1 here, and so does a cell now beyond the counts, through
    // CellIndex().
    return cell && cell->Grid() == Grid() ? Grid()->CellIndex(cell->Col(), cell->Row()) : -1;
}

QAccessibleInterface *StringGridAccessible::childAt(int x, int y) const
{
    const StringGrid *grid = Grid();
    const QPoint cell = grid->CellAt(grid->viewport()->mapFromGlobal(QPoint(x, y)));
    // A point outside the cells arrives as (-1, -1), which Cell() turns into nullptr.
    return Cell(cell.x(), cell.y());
}

QAccessibleInterface *StringGridAccessible::focusChild() const
{
    if (!Grid()->hasFocus())
        return nullptr;
    return Cell(Grid()->Col(), Grid()->Row());
}

QAccessibleInterface *StringGridAccessible::caption() const { return nullptr; }
QAccessibleInterface *StringGridAccessible::summary() const { return nullptr; }

QAccessibleInterface *StringGridAccessible::cellAt(int row, int column) const
{
    // Negative values must be refused before the fixed counts are added: with one header row, row
    // -1 would become grid row 0 and return a header cell.
    if (row < 0 || column < 0)
        return nullptr;
    return Cell(column + Grid()->FixedCols(), row + Grid()->FixedRows());
}

int StringGridAccessible::selectedCellCount() const
{
    const QRect selection = Grid()->Selection();
    // QRect counts both edges, so a selection from column 1 to column 3 is 3 wide and a single
    // cell counts as 1.
    return selection.width() * selection.height();
}

QList<QAccessibleInterface *> StringGridAccessible::selectedCells() const
{
    const QRect selection = Grid()->Selection();
    QList<QAccessibleInterface *> selected;
    for (int row = selection.top(); row <= selection.bottom(); ++row)
        for (int col = selection.left(); col <= selection.right(); ++col)
            selected.append(Cell(col, row));
    return selected;
}

QString StringGridAccessible::columnDescription(int column) const
{
    return column >= 0 && column < columnCount() ? HeaderTexts(column + Grid()->FixedCols(), -1)
                                                 : QString();
}

QString StringGridAccessible::rowDescription(int row) const
{
    return row >= 0 && row < rowCount() ? HeaderTexts(-1, row + Grid()->FixedRows()) : QString();
}

int StringGridAccessible::selectedColumnCount() const { return int(selectedColumns().size()); }
int StringGridAccessible::selectedRowCount() const { return int(selectedRows().size()); }

int StringGridAccessible::columnCount() const { return Grid()->ColCount() - Grid()->FixedCols(); }
int StringGridAccessible::rowCount() const { return Grid()->RowCount() - Grid()->FixedRows(); }

QList<int> StringGridAccessible::selectedColumns() const
{
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column)
        if (isColumnSelected(column))
            columns.append(column);
    return columns;
}

QList<int> StringGridAccessible::selectedRows() const
{
    // Only the selection's own rows can be whole.
    const QRect selection = Grid()->Selection();
    QList<int> rows;
    for (int row = selection.top(); row <= selection.bottom(); ++row)
        if (isRowSelected(row - Grid()->FixedRows()))
            rows.append(row - Grid()->FixedRows());
    return rows;
}

// A column counts as selected when the selection spans it from the first ordinary row to the last:
// in a 5-row grid with one header row, from row 1 to row 4.
bool StringGridAccessible::isColumnSelected(int column) const
{
    const QRect selection = Grid()->Selection();
    const int col = column + Grid()->FixedCols();
    return col >= selection.left() && col <= selection.right()
           && selection.top() == Grid()->FixedRows()
           && selection.bottom() == Grid()->RowCount() - 1;
}

bool StringGridAccessible::isRowSelected(int row) const
{
    const QRect selection = Grid()->Selection();
    const int gridRow = row + Grid()->FixedRows();
    return gridRow >= selection.top() && gridRow <= selection.bottom()
           && selection.left() == Grid()->FixedCols()
           && selection.right() == Grid()->ColCount() - 1;
}

// The selection follows the user's pointer and keys only.
bool StringGridAccessible::selectRow(int) { return false; }
bool StringGridAccessible::selectColumn(int) { return false; }
bool StringGridAccessible::unselectRow(int) { return false; }
bool StringGridAccessible::unselectColumn(int) { return false; }

void StringGridAccessible::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // Cell interfaces read their text from the grid when asked, so changed texts leave nothing
    // stale here.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged)
        return;
    // Cells are known by their place, which no change moves; those now beyond the counts go.
    const StringGrid *grid = Grid();
    for (auto cell = cells_.begin(); cell != cells_.end();) {
        const int col = int(quint32(cell.key()));
        const int row = int(cell.key() >> 32);
        // The counts come from the grid, not from the event, so they must already be the new ones
        // when the event arrives.
        if (col < grid->ColCount() && row < grid->RowCount()) {
            ++cell;
            continue;
        }
        QAccessible::deleteAccessibleInterface(*cell);
        // erase() returns the next entry, which is why the loop header does not advance the
        // iterator.
        cell = cells_.erase(cell);
    }
}

void InstallStringGridAccessibility()
{
    // Qt ignores a factory it already has, so a repeated call does not add a second one.
    QAccessible::installFactory(MakeGridInterface);
    WatchForScreenReaders();
}
