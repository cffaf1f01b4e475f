#include "gridpainter.h"

#include "cellstore.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace grid::internal {

namespace {

constexpr int TextIndent = 2;

// Viewport pixels laid onto whole device pixels. At a fractional scale a 1-pixel line would
// cover one device pixel here and two there; instead each line starts at the device pixel nearest
// to where it starts in the viewport and is as wide as the scale rounded, and a cell fills the
// device pixels between its lines. At scale 1 every edge stays where it is.
class DevicePixels {
public:
    explicit DevicePixels(const QPainter &painter)
    {
        const QTransform &toDevice = painter.deviceTransform();
        scaleX_ = toDevice.m11();
        scaleY_ = toDevice.m22();
        offsetX_ = toDevice.dx();
        offsetY_ = toDevice.dy();
        lineX_ = std::max(1.0, std::round(scaleX_));
        lineY_ = std::max(1.0, std::round(scaleY_));
    }

    // A cell's area between its lines: from just after the line before it (or its own start,
    // with no line before it) to its right and bottom lines.
    QRectF Cell(const QRect &cell) const
    {
        const qreal left = cell.left() > 0 ? LineX(cell.left() - 1) + lineX_ : LineX(cell.left());
        const qreal top = cell.top() > 0 ? LineY(cell.top() - 1) + lineY_ : LineY(cell.top());
        const qreal right = std::max(left, LineX(cell.left() + cell.width()));
        const qreal bottom = std::max(top, LineY(cell.top() + cell.height()));
        return {ToViewportX(left), ToViewportY(top), (right - left) / scaleX_,
                (bottom - top) / scaleY_};
    }

    // The line right of a cell, down to the end of the line below it, and the line below it.
    QRectF RightLine(const QRectF &area) const
    {
        return {area.right(), area.top(), lineX_ / scaleX_, area.height() + lineY_ / scaleY_};
    }
    QRectF BottomLine(const QRectF &area) const
    {
        return {area.left(), area.bottom(), area.width(), lineY_ / scaleY_};
    }

    // One line's width inside the cell, along each edge.
    qreal EdgeX() const { return lineX_ / scaleX_; }
    qreal EdgeY() const { return lineY_ / scaleY_; }

private:
    qreal LineX(int x) const { return std::round(scaleX_ * x + offsetX_); }
    qreal LineY(int y) const { return std::round(scaleY_ * y + offsetY_); }
    qreal ToViewportX(qreal device) const { return (device - offsetX_) / scaleX_; }
    qreal ToViewportY(qreal device) const { return (device - offsetY_) / scaleY_; }

    qreal scaleX_;
    qreal scaleY_;
    qreal offsetX_;
    qreal offsetY_;
    qreal lineX_;
    qreal lineY_;
};

// The start of a text that fills `width` pixels of one line, or the whole text where it is shorter.
// A text is laid out whole before it is drawn, so a cell of millions of characters would take
// seconds and much memory to show its first few; and beyond some length the layout breaks the
// line. No character that takes room at all is narrower than a pixel, so a text no longer than the
// width in pixels is drawn as it is, and a longer one is measured in ever longer starts.
QString VisibleStart(const QString &text, const QFont &font, qreal width)
{
    qsizetype length = std::max<qsizetype>(qsizetype(std::ceil(width)), 0) + 1;
    if (length >= text.size())
        return text;
    const QFontMetricsF metrics(font);
    while (length < text.size()) {
        if (text.at(length - 1).isHighSurrogate())
            ++length;  // a character is not split from its second half
        QString start = text.first(length);
        if (metrics.horizontalAdvance(start) > width)
            return start;
        length *= 2;
    }
    return text;
}

void PaintRaisedEdge(QPainter &painter, const QPalette &palette, const DevicePixels &pixels,
                     const QRect &cell, const QRectF &area)
{
    if (cell.width() < 2 || cell.height() < 2)
        return;
    const qreal edgeX = pixels.EdgeX();
    const qreal edgeY = pixels.EdgeY();
    painter.fillRect(QRectF(area.left(), area.top(), area.width(), edgeY),
                     palette.color(QPalette::Light));
    painter.fillRect(QRectF(area.left(), area.top(), edgeX, area.height()),
                     palette.color(QPalette::Light));
    painter.fillRect(QRectF(area.left(), area.bottom() - edgeY, area.width(), edgeY),
                     palette.color(QPalette::Dark));
    painter.fillRect(QRectF(area.right() - edgeX, area.top(), edgeX, area.height()),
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
    const DevicePixels pixels(painter);
    const QColor ordinaryLine = palette.color(QPalette::Mid);
    const QColor fixedLine = palette.color(QPalette::Shadow);
    for (const VisibleTrack &row : picture.Rows) {
        for (const VisibleTrack &col : picture.Cols) {
            const QRect cell(col.Start, row.Start, col.Size, row.Size);
            if (!cell.adjusted(0, 0, 1, 1).intersects(exposed))
                continue;
            const QRectF area = pixels.Cell(cell);
            const bool fixed = row.Index < picture.FixedRows || col.Index < picture.FixedCols;
            const bool current = QPoint(col.Index, row.Index) == picture.Current;
            const bool highlighted = !fixed && picture.Selection.contains(col.Index, row.Index)
                                     && !(current && picture.Focused);
            QPalette::ColorRole text = QPalette::Text;
            if (fixed) {
                painter.fillRect(area, palette.color(QPalette::Button));
                PaintRaisedEdge(painter, palette, pixels, cell, area);
                text = QPalette::ButtonText;
            } else if (highlighted) {
                painter.fillRect(area, palette.color(QPalette::Highlight));
                text = QPalette::HighlightedText;
            } else {
                painter.fillRect(area, palette.color(QPalette::Base));
            }

            const QString content = cells.Text(col.Index, row.Index);
            if (!content.isEmpty()) {
                painter.setPen(palette.color(text));
                // drawText clips to the rectangle, which ends where the cell ends.
                const QRectF textArea = area.adjusted(TextIndent, TextIndent, 0, 0);
                painter.drawText(textArea, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                                 VisibleStart(content, painter.font(), textArea.width()));
            }
            if (current && picture.Focused && !fixed)
                PaintFocusFrame(painter, palette, cell);

            const QColor line = fixed ? fixedLine : ordinaryLine;
            painter.fillRect(pixels.RightLine(area), line);
            painter.fillRect(pixels.BottomLine(area), line);
        }
    }
}

void ThickenFrame(QPainter &painter, const std::function<void(QPainter &)> &drawFrame)
{
    const qreal scale = painter.deviceTransform().m11();
    for (int step = 1; step < int(std::ceil(scale)); ++step) {
        painter.save();
        painter.translate(step / scale, step / scale);
        drawFrame(painter);
        painter.restore();
    }
}

}  // namespace grid::internal
