#pragma once

#include "tracksizes.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class QPainter;
class QPalette;

namespace grid::internal {

class CellStore;

// What one paint of a grid shows.
struct GridPicture {
    std::vector<VisibleTrack> Cols;
    std::vector<VisibleTrack> Rows;
    int FixedCols = 0;
    int FixedRows = 0;
    QRect Selection;  // cell indices
    QPoint Current;
    bool Focused = false;
};

// Draws the cells in view that meet `exposed`: header cells raised in the button face colour,
// the others in the base colour or, when selected, the highlight colours; the current cell gets
// a focus frame instead while the grid has the focus. Each text sits on one line 2 pixels right
// of and below its cell's corner, clipped to the cell; a 1-pixel line follows every cell.
void PaintGrid(QPainter &painter, const QPalette &palette, const GridPicture &picture,
               const CellStore &cells, const QRect &exposed);

// Above scale 1 a style draws the frame's 1-pixel line one device pixel wide, leaving a stripe of
// background beside it; this draws the frame again a device pixel further in at each step, until
// the line fills its pixel. At scale 1 it draws nothing.
void ThickenFrame(QPainter &painter, const std::function<void(QPainter &)> &drawFrame);

}  // namespace grid::internal
