#pragma once

#include "gridrowformat.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace grid::internal {

// Cell texts keyed by row and column, apart from any grid's counts, and rows filled with records.
// A row filled with a record keeps the record's bytes and the number of its format in a page of
// rows, and makes its texts when they are read; texts written as texts go into a map of their
// own, so that only written cells take storage and a row count change touches nothing here. A
// text written over a record's cell, an empty one too, reads in its place.
class CellStore {
public:
    // Empty for a cell never written, or with a negative index.
    QString Text(int col, int row) const;
    // Negative indices store nothing.
    void SetText(int col, int row, QStringView text);

    // Keeps `format` for the store's lifetime; returns its number for SetRecord.
    int AddFormat(std::unique_ptr<GridRowFormat> format);
    const GridRowFormat &Format(int format) const
    {
        return *formats_[std::size_t(format - 1)].Format;
    }
    // The columns a format's records fill.
    int FormatColumns(int format) const { return formats_[std::size_t(format - 1)].Columns; }
    // Fills the row's cells below the format's column count with the record's texts, as SetText
    // of each would. A negative row stores nothing.
    void SetRecord(int row, int format, const void *record);

private:
    // A page's records in a huge page of their own, offered to the kernel as one: a million
    // records then take a few dozen page faults rather than tens of thousands, which on a
    // virtual machine cost more than the listing itself.
    struct HugePageDeleter {
        void operator()(std::byte *records) const;
    };

    // The records of pageRows_ rows, allocated on the first record of the page and touched only
    // where rows are filled.
    struct Page {
        std::unique_ptr<std::byte, HugePageDeleter> Records;
        std::unique_ptr<std::uint16_t[]> Formats;  // of each row's record, 0 for none
    };

    // The format of the row's record, 0 when the row keeps none.
    int RecordOf(int row, const std::byte *&record) const;
    // Drops the texts written before into the row's first `columns` cells.
    void DropTexts(int row, int columns);

    std::vector<Page> pages_;
    std::map<std::pair<int, int>, QString> texts_;  // by row, then column
    struct KnownFormat {
        std::unique_ptr<GridRowFormat> Format;
        int Columns;
        std::size_t RecordSize;
    };

    std::vector<KnownFormat> formats_;  // format n is formats_[n - 1]
    std::size_t recordSize_ = 0;        // of the records pages keep, fixed by the first one
    int pageRows_ = 1;                  // the records of a huge page
};

}  // namespace grid::internal
