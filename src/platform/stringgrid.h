#pragma once

#include "platform/exceptions.h"

#include <QAbstractScrollArea>
#include <QRect>
#include <QString>

#include <memory>

class CellStore;

// Raised when a column or row index lies outside the grid.
class EInvalidGridOperation : public Exception {
public:
    EInvalidGridOperation();
};

// A grid of text cells with header rows at the top and header columns at the left, drawn with
// grid lines. Cell texts are kept apart from the counts: cells beyond the counts keep their texts
// and show them again when the counts grow. The user can select and scroll but not edit.
class StringGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int DefaultColWidth = 64;
    static constexpr int DefaultRowHeight = 24;

    explicit StringGrid(QWidget *parent = nullptr);
    ~StringGrid() override;

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedCols() const;
    void SetFixedCols(int count);
    int FixedRows() const;
    void SetFixedRows(int count);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);  // raises EInvalidGridOperation for col >= ColCount()
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);

    // The current cell and the selected rectangle (left, top, right, bottom as cell indices).
    int Col() const;
    int Row() const;
    QRect Selection() const;

    // The first ordinary row and column in view.
    int TopRow() const;
    int LeftCol() const;

    // A cell's rectangle in viewport coordinates.
    QRect CellRect(int col, int row) const;

signals:
    // The grid's click: a press and release on an ordinary cell, a navigation key or a wheel step
    // that moves the current cell.
    void clicked();

private:
    std::unique_ptr<CellStore> cells_;
};
