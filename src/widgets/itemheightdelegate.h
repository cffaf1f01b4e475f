#pragma once

#include <QStyledItemDelegate>

// Draws items as the style does, in rows of one fixed height whatever the style and font would make
// them: a drop-down list's rows as the layout stores them.
class ItemHeightDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ItemHeightDelegate(int height, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int height_;
};
