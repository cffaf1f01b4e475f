#pragma once

#include "cellstore.h"
#include "exceptions.h"
#include "gridannouncer.h"
#include "gridrowformat.h"
#include "tracksizes.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <type_traits>

// Raised when a column or row index lies outside the grid.
class EInvalidGridOperation : public Exception {
public:
    EInvalidGridOperation();
    explicit EInvalidGridOperation(QString message);
};

// A grid of text cells with header rows at the top and header columns at the left, drawn with
// grid lines. Cell texts are kept apart from the counts: cells beyond the counts keep their texts
// and show them again when the counts grow. The user can select and scroll but not edit.
//
// The view scrolls by whole rows and columns: the vertical scroll bar's value is the top row,
// the horizontal one's the left column.
class StringGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;

    // Starts as the desktop grid does: 5 columns and 5 rows, one header row and one header column.
    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    // Counts are at least 1 and keep at least one ordinary column and row; a new count equal to
    // the old one changes nothing. A change never fires clicked().
    int ColCount() const { return cols_.Count(); }
    void SetColCount(int count);
    int RowCount() const { return rows_.Count(); }
    void SetRowCount(int count)
    {
        if (count > RowCount() && anchor_ == current_ && IsBelowView(RowCount()))
            AddRowsBelowView(count);
        else
            ChangeRowCount(count);
    }
    // Changing a fixed count makes the first ordinary cell current and scrolls back to it.
    // Raises EInvalidGridOperation unless 0 <= count < ColCount() (RowCount()).
    int FixedCols() const;
    void SetFixedCols(int count);
    int FixedRows() const;
    void SetFixedRows(int count);

    // Reading an index outside the grid gives the default size.
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);  // raises EInvalidGridOperation for col >= ColCount()
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);  // raises EInvalidGridOperation for row >= RowCount()

    QString Cells(int col, int row) const;
    // Stores the text whatever the counts; never fails and never fires clicked().
    void SetCells(int col, int row, QStringView text);

    // Keeps a row format for the grid's lifetime and returns its number for SetRowRecord.
    int AddRowFormat(std::unique_ptr<GridRowFormat> format);
    // Fills the row's cells below the format's column count with the texts the format makes of
    // the record, as SetCells on each of them would; the row keeps the record and makes the texts
    // when they are read, so that filling a row costs little more than copying the record.
    void SetRowRecord(int row, int format, const void *record) { FillRow<0>(row, format, record); }
    // The same for a record of a type of the format's record size, which the grid then copies in
    // the few moves of a size known at the call.
    template <typename Record>
    requires(!std::is_void_v<Record> && std::is_trivially_copyable_v<Record>) void SetRowRecord(
        int row, int format, const Record *record)
    {
        FillRow<sizeof(Record)>(row, format, record);
    }

    // The current cell and the selected rectangle (left, top, right, bottom as cell indices).
    int Col() const;
    int Row() const;
    QRect Selection() const;
    // Moves the current cell like the user does and fires clicked() if it moved. Raises
    // EInvalidGridOperation for a target outside the ordinary cells.
    void SetCol(int col);
    void SetRow(int row);

    // The first ordinary row and column in view.
    int TopRow() const;
    int LeftCol() const;

    // A cell's rectangle in viewport coordinates; empty for a cell out of view.
    QRect CellRect(int col, int row) const;
    // The cell under a viewport point, or (-1, -1) outside the cells. A grid line belongs to the
    // cell before it.
    QPoint CellAt(QPoint pos) const;
    // A cell's place among all cells within the counts, header cells included, row after row; -1
    // outside the counts.
    int CellIndex(int col, int row) const;

signals:
    // The grid's click: a press and release on an ordinary cell, a navigation key or a wheel step
    // that moves the current cell.
    void clicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool IsOrdinary(QPoint cell) const;
    void CheckOrdinary(QPoint cell) const;
    void ResetToFirstCell();
    // A listing adds its rows one by one below the view and fills each with a record: what that
    // takes is inline here, and the rest out of line and cold, so that a row costs a few moves.

    // Whether a row lies below what the view can show, whatever the row heights: every row takes
    // at least its grid line.
    bool IsBelowView(int row) const { return row - topRow_ > viewportHeight_; }
    // Rows added below the view change nothing in it but the scroll bar; the current cell and the
    // selection stay as they are.
    void AddRowsBelowView(int count)
    {
        const int oldCount = RowCount();
        rows_.SetCount(count);
        RequestScrollBarSync();
        announcer_.RowCountChanged(oldCount, current_);
    }
    // Any other change of the row count.
    Q_DECL_COLD_FUNCTION void ChangeRowCount(int count);
    void AfterCountChange(bool shrunk);
    // SetRowRecord with the record's size, where `Size` is not 0.
    template <std::size_t Size>
    void FillRow(int row, int format, const void *record)
    {
        cells_->SetRecord<Size>(row, format, record);
        const int columns = cells_->FormatColumns(format);
        announcer_.RowFilled(row, columns);
        if (!viewUpdatePending_ && !IsBelowView(row))
            UpdateCellsInView(row, columns);
    }
    // Repaints the row's first `columns` cells where the view shows them.
    Q_DECL_COLD_FUNCTION void UpdateCellsInView(int row, int columns);

    // Makes `cell` current, with the anchor too unless the selection is being extended, and
    // scrolls it into view.
    void MoveCurrent(QPoint cell, bool moveAnchor);
    // MoveCurrent for a move the grid's click reports.
    void FocusCell(QPoint cell, bool moveAnchor);
    void ScrollToCurrent();
    void SetTopLeft(int topRow, int leftCol);
    bool HandleNavigationKey(const QKeyEvent *event);
    // Puts the selection's text on the clipboard: with the progress window of long work, and
    // refused with "Out of memory." when the text would not leave room to go on.
    void CopySelection();
    void WheelStep(bool down);

    // Geometry of the scrolled part of the view.
    int FixedWidth() const;
    int FixedHeight() const;
    int ScrollWidth() const;
    int ScrollHeight() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;
    int LastFullRow() const;
    int LastFullCol() const;
    // The ordinary cell nearest to a viewport point, a step beyond the view when outside it.
    QPoint NearestOrdinaryCell(QPoint pos) const;

    // Repaints and scroll bar updates are coalesced: many changes in one command cost one of each.
    void InvalidateView();
    void RequestScrollBarSync()
    {
        scrollBarsStale_ = true;
        if (!scrollBarSyncQueued_)
            QueueScrollBarSync();
    }
    void QueueScrollBarSync();
    void SyncScrollBars();

    std::unique_ptr<grid::internal::CellStore> cells_;
    grid::internal::TrackSizes cols_;
    grid::internal::TrackSizes rows_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    QPoint current_;
    QPoint anchor_;
    int topRow_ = 1;
    int leftCol_ = 1;
    int viewportHeight_ = 0;  // kept from the viewport's resizes, for the per-cell checks

    bool selecting_ = false;
    int wheelDelta_ = 0;
    bool viewUpdatePending_ = false;
    bool scrollBarsStale_ = false;
    bool scrollBarSyncQueued_ = false;
    bool syncingScrollBars_ = false;
    grid::internal::GridAnnouncer announcer_;
};
