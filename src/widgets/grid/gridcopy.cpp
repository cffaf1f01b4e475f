/*
 * Builds tab- and newline-separated text from a rectangle of cells, reading them through the
 * caller's textAt row by row, and hands it to the clipboard. An empty rectangle gives an empty
 * text.
 */
#include "gridcopy.h"

#include <QClipboard>
#include <QGuiApplication>

namespace grid::internal {

namespace {

// What the grid's one-line drawing shows in place of these characters.
QString AsShown(QString text)
{
    for (QChar &character : text) {
        if (character == u'\t' || character == u'\r' || character == u'\n')
            character = u' ';
    }
    return text;
}

}  // namespace

QString RectangleText(const QRect &cells, const CellTextAt &textAt)
{
    QString text;
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        // Separators go before all but the first row and cell, so no newline or tab trails.
        if (row > cells.top())
            text += u'\n';
        for (int col = cells.left(); col <= cells.right(); ++col) {
            if (col > cells.left())
                text += u'\t';
            text += AsShown(textAt(col, row));
        }
    }
    return text;
}

void CopyRectangle(const QRect &cells, const CellTextAt &textAt)
{
    QGuiApplication::clipboard()->setText(RectangleText(cells, textAt));
}

}  // namespace grid::internal
