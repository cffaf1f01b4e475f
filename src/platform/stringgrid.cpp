/*
 * Presents a grid of fixed shape: five columns and five rows, the first row a header, all at the
 * default sizes. The setters for counts and sizes change nothing, and only cell texts are passed
 * on, to the CellStore.
 */
#include "platform/stringgrid.h"

#include "platform/cellstore.h"

EInvalidGridOperation::EInvalidGridOperation() : Exception(QStringLiteral("Grid index out of range")) {}

StringGrid::StringGrid(QWidget *parent) : QAbstractScrollArea(parent), cells_(std::make_unique<CellStore>()) {}
// The header only forward-declares CellStore, so the destructor has to stand where the type is
// complete.
StringGrid::~StringGrid() = default;

int StringGrid::ColCount() const { return 5; }
void StringGrid::SetColCount(int) {}
int StringGrid::RowCount() const { return 5; }
void StringGrid::SetRowCount(int) {}
int StringGrid::FixedCols() const { return 0; }
void StringGrid::SetFixedCols(int) {}
int StringGrid::FixedRows() const { return 1; }
void StringGrid::SetFixedRows(int) {}
int StringGrid::ColWidths(int) const { return DefaultColWidth; }
void StringGrid::SetColWidths(int, int) {}
int StringGrid::RowHeights(int) const { return DefaultRowHeight; }
void StringGrid::SetRowHeights(int, int) {}
QString StringGrid::Cells(int col, int row) const { return cells_->Text(col, row); }
void StringGrid::SetCells(int col, int row, const QString &text) { cells_->SetText(col, row, text); }
int StringGrid::Col() const { return 0; }
// Row 0 is the header, so the first ordinary row is 1.
int StringGrid::Row() const { return 1; }
// QRect takes left, top, width and height, so this is one cell: right is 0 + 1 - 1 = 0 and bottom
// is 1 + 1 - 1 = 1, matching Col and Row.
QRect StringGrid::Selection() const { return QRect(0, 1, 1, 1); }
int StringGrid::TopRow() const { return 1; }
int StringGrid::LeftCol() const { return 0; }
QRect StringGrid::CellRect(int, int) const { return {}; }
