#pragma once

#include <QString>

#include <cstddef>

// How a grid row kept as the bytes of a record makes its cell texts. A long listing fills rows
// with records and the texts are made only when something reads them: the view as it paints, a
// screen reader, Cells().
class GridRowFormat {
public:
    virtual ~GridRowFormat() = default;

    // The bytes a record has.
    virtual std::size_t RecordSize() const = 0;
    // The record gives the texts of columns 0 to ColumnCount() - 1.
    virtual int ColumnCount() const = 0;
    // The text of a column below ColumnCount(). Never raises: a record whose texts cannot all be
    // made is written as texts instead.
    virtual QString Text(const std::byte *record, int col) const = 0;
};
