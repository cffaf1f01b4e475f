#include "stringgridaccessible.h"

#include "bustext.h"
#include "stringgrid.h"
#include "stringgridcellaccessible.h"
#include "stringgridevents.h"

#include "memoryroom.h"
#include "refusedrequest.h"

#include <QTimer>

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

// One request to the bus is answered within one run of the event loop, whose end closes it. Its
// answer is bounded: a reference to a cell takes about 56 bytes in a reply, and a reply's array
// holds at most 64 MiB (libdbus ends a program that writes more, and an accessibility bus drops a
// connection sending more than it carries). A quarter of that, and about a second of work,
// whichever comes first, ends a request's cells; the request is then refused with an error answer,
// and the cells made for it go again.
constexpr qint64 MostCellsPerRequest = 262'144;
constexpr qint64 LongestRequestMs = 1000;
constexpr qint64 CellsPerClockReading = 1024;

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
    if (const auto found = cells_.constFind(key); found != cells_.constEnd()) {
        if (QAccessibleInterface *kept = QAccessible::accessibleInterface(*found)) {
            CountRequestCell(key, false);
            return kept;
        }
    }
    if (--cellsUntilRoomCheck_ == 0) {
        cellsUntilRoomCheck_ = CellsPerRoomCheck;
        host::CheckMemoryRoom();
    }
    CountRequestCell(key, true);
    auto *cell = new StringGridCellAccessible(Grid(), col, row);
    cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void StringGridAccessible::StartRequest() const
{
    if (requestStarted_)
        return;
    requestStarted_ = true;
    requestClock_.start();
    // Runs once the event loop has finished answering the request.
    QTimer::singleShot(0, Grid(), [this] {
        requestStarted_ = false;
        requestCells_ = 0;
        countAsked_ = 0;
        requestMade_.clear();
    });
}

void StringGridAccessible::CountRequestCell(quint64 key, bool made) const
{
    StartRequest();
    ++requestCells_;
    if (made)
        requestMade_.push_back(key);
    if (requestCells_ > MostCellsPerRequest
        || (requestCells_ % CellsPerClockReading == 0
            && requestClock_.elapsed() > LongestRequestMs))
        RefuseRequest();
}

void StringGridAccessible::RefuseRequest() const
{
    // Nobody has been told of the cells made for the request: they go, and with them the memory.
    for (const quint64 key : requestMade_) {
        if (const auto found = cells_.constFind(key); found != cells_.constEnd()) {
            QAccessible::deleteAccessibleInterface(*found);
            cells_.erase(found);
        }
    }
    requestMade_.clear();
    requestMade_.shrink_to_fit();
    cells_.squeeze();
    throw RefusedRequest();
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

int StringGridAccessible::CellCount() const
{
    const qint64 count = qint64(Grid()->RowCount()) * Grid()->ColCount();
    return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
}

int StringGridAccessible::childCount() const
{
    const int count = CellCount();
    StartRequest();
    countAsked_ = count;
    return count;
}

QAccessibleInterface *StringGridAccessible::child(int index) const
{
    if (index < 0 || index >= CellCount())
        return nullptr;
    // The bus answers a request for every child of the table by counting them, making room for as
    // many references, then asking for each from the first on: a count past the bound refuses the
    // request at the first, before any cell is made. What the bus took for the references is
    // lost with the request: Qt's bridge does not let them go when the refusal passes through it.
    if (index == 0 && countAsked_ > MostCellsPerRequest)
        RefuseRequest();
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
