#pragma once

#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QHash>

#include <vector>

class StringGrid;

// What a screen reader reads of a StringGrid: a table of the ordinary cells, with the header rows'
// cells as column headers and the header columns' cells as row headers. Only the rows and columns
// within the counts are there, as on screen; texts kept beyond the counts stay hidden. The children
// are all cells within the counts, header cells included, row after row.
class StringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit StringGridAccessible(StringGrid *grid);
    ~StringGridAccessible() override;

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    StringGrid *Grid() const;
    // The interface of a grid cell, made on first request and kept while the cell is within the
    // counts; nullptr outside them.
    QAccessibleInterface *Cell(int col, int row) const;
    // The texts of the header cells across `col` (down `row`), one per line.
    QString HeaderTexts(int col, int row) const;

    // Counts a cell handed out for the request being answered, and refuses the request once its
    // answer would pass what the bus carries or take too long to make; see RequestBounds.
    void StartRequest() const;
    void CountRequestCell(quint64 key, bool made) const;
    int CellCount() const;
    void RefuseRequest() const;

    mutable QHash<quint64, QAccessible::Id> cells_;
    mutable int cellsUntilRoomCheck_ = 1;
    // The request being answered: cells handed out for it, the child count it asked for, the cells
    // made for it, since when.
    mutable bool requestStarted_ = false;
    mutable qint64 requestCells_ = 0;
    mutable int countAsked_ = 0;
    mutable std::vector<quint64> requestMade_;
    mutable QElapsedTimer requestClock_;
};

// Makes Qt's accessibility give every StringGrid the interface above, and follows screen readers
// coming and going for the grids' events. Called once at start-up, once the application object
// is made; safe to call more than once.
void InstallStringGridAccessibility();
