#include "gridpainter.h"

#include "cellstore.h"

#include <QPainter>
#include <QPalette>

namespace grid::internal {

namespace {

constexpr int TextIndent = 2;

void PaintRaisedEdge(QPainter &painter, const QPalette &palette, const QRect &cell)
{
    if (cell.width() < 2 || cell.height() < 2)
        return;
    painter.fillRect(QRect(cell.left(), cell.top(), cell.width(), 1),
                     palette.color(QPalette::Light));
    painter.fillRect(QRect(cell.left(), cell.top(), 1, cell.height()),
                     palette.color(QPalette::Light));
    painter.fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1),
                     palette.color(QPalette::Dark));
    painter.fillRect(QRect(cell.right(), cell.top(), 1, cell.height()),
                     palette.color(QPalette::Dark));
}

void PaintFocusFrame(QPainter &painter, const QPalette &palette, const QRect &cell)
{
    painter.save();
    painter.setPen(QPen(palette.color(QPalette::Text), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
    painter.restore();
}

}  // namespace

void PaintGrid(QPainter &painter, const QPalette &palette, const GridPicture &picture,
               const CellStore &cells, const QRect &exposed)
{
    const QColor ordinaryLine = palette.color(QPalette::Mid);
    const QColor fixedLine = palette.color(QPalette::Shadow);
    for (const VisibleTrack &row : picture.Rows) {
        for (const VisibleTrack &col : picture.Cols) {
            const QRect cell(col.Start, row.Start, col.Size, row.Size);
            if (!cell.adjusted(0, 0, 1, 1).intersects(exposed))
                continue;
            const bool fixed = row.Index < picture.FixedRows || col.Index < picture.FixedCols;
            const bool current = QPoint(col.Index, row.Index) == picture.Current;
            const bool highlighted = !fixed && picture.Selection.contains(col.Index, row.Index)
                                     && !(current && picture.Focused);
            QPalette::ColorRole text = QPalette::Text;
            if (fixed) {
                painter.fillRect(cell, palette.color(QPalette::Button));
                PaintRaisedEdge(painter, palette, cell);
                text = QPalette::ButtonText;
            } else if (highlighted) {
                painter.fillRect(cell, palette.color(QPalette::Highlight));
                text = QPalette::HighlightedText;
            } else {
                painter.fillRect(cell, palette.color(QPalette::Base));
            }

            const QString content = cells.Text(col.Index, row.Index);
            if (!content.isEmpty()) {
                painter.setPen(palette.color(text));
                // drawText clips to the rectangle, which ends where the cell ends.
                painter.drawText(cell.adjusted(TextIndent, TextIndent, 0, 0),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, content);
            }
            if (current && picture.Focused && !fixed)
                PaintFocusFrame(painter, palette, cell);

            const QColor line = fixed ? fixedLine : ordinaryLine;
            painter.fillRect(QRect(cell.right() + 1, cell.top(), 1, cell.height() + 1), line);
            painter.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width(), 1), line);
        }
    }
}

}  // namespace grid::internal
