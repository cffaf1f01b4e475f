#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace grid::internal {

// A cell's text at column, row.
using CellTextAt = std::function<QString(int col, int row)>;

// Called after each row of each of the two passes over the rectangle; false stops the copy.
using CopyStep = std::function<bool()>;

// What a rectangle's text takes: its UTF-16 units, and the bytes of its UTF-8 form, which the
// clipboard hands to a program that pastes it.
struct CopySize {
    std::int64_t Units = 0;
    std::int64_t Utf8Bytes = 0;
};

// A rectangle of cells as spreadsheets copy it: one line per row and a tab between cells, each
// text as the grid shows it on its one line (a tab, carriage return or line feed in it drawn as a
// space, so that it cannot split the rectangle). One cell gives its text alone.
//
// The text is measured before it is made, and then made in memory of exactly its size: a text
// that would not leave the process room to go on (host/memoryroom.h) beside itself and its UTF-8
// form raises std::bad_alloc before any of it is made. Nothing when `step` stopped it.
std::optional<QString> RectangleText(const QRect &cells, const CellTextAt &textAt,
                                     const CopyStep &step = {});

// The size of the rectangle's text; nothing when `step` stopped it.
std::optional<CopySize> MeasureRectangle(const QRect &cells, const CellTextAt &textAt,
                                         const CopyStep &step = {});

// Whether the process has room for a text of that size and to go on beside it.
bool HasRoomFor(const CopySize &size);

// Puts the rectangle's text on the clipboard, where it is kept once; leaves the clipboard as it
// was when the text does not fit or `step` stopped the copy. False when it stopped.
bool CopyRectangle(const QRect &cells, const CellTextAt &textAt, const CopyStep &step = {});

}  // namespace grid::internal
