#pragma once

#include <QAccessible>
#include <QPointer>

class StringGrid;

// What a screen reader reads of one cell of a StringGrid: its text, its place in the table, whether
// it is selected or the current one, and its header cells. A cell in a header row is a column
// header, one in a header column a row header; neither has a place in the table of ordinary cells.
// Its interface is made by the grid's (StringGridAccessible) and lives as long as the cell lies
// within the counts.
class StringGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    StringGridCellAccessible(StringGrid *grid, int col, int row);

    StringGrid *Grid() const;
    int Col() const;  // the grid column and row
    int Row() const;

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface *table() const override;

private:
    bool IsHeader() const;

    QPointer<StringGrid> grid_;
    int col_;
    int row_;
};
