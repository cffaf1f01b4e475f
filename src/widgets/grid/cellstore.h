#pragma once

#include "gridrowformat.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // of each would. A negative row stores nothing. `Size`, where not 0, is the format's record
    // size known at the call, so that the copy is a few moves.
    template <std::size_t Size = 0>
    void SetRecord(int row, int format, const void *record)
    {
        // A listing sets its rows one after another: each goes where the one before left off.
        if (row != next_.Row || format != next_.Format || (Size != 0 && Size != recordSize_)) {
            SetRecordAnywhere(row, format, record);
            return;
        }
        std::memcpy(next_.Record, record, Size != 0 ? Size : recordSize_);
        *next_.FormatOfRow = std::uint16_t(format);
        ++next_.Row;
        next_.Record += recordSize_;
        ++next_.FormatOfRow;
        if (--next_.RowsLeft == 0)
            next_ = {};  // the page is full
    }

private:
    // A page of rows: the format numbers of pageRows_ rows (0 for a row that keeps no record),
    // then their records, in PageSize bytes mapped for the page alone and given back whole.
    struct PageDeleter {
        void operator()(std::byte *page) const;
    };
    using Page = std::unique_ptr<std::byte, PageDeleter>;

    std::uint16_t *FormatsOf(const Page &page) const
    {
        return reinterpret_cast<std::uint16_t *>(page.get());
    }
    std::byte *RecordsOf(const Page &page) const
    {
        return page.get() + std::size_t(pageRows_) * sizeof(std::uint16_t);
    }

    // The format of the row's record, 0 when the row keeps none.
    int RecordOf(int row, const std::byte *&record) const;
    void SetRecordAnywhere(int row, int format, const void *record);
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
    int pageRows_ = 1;                  // the rows of a page

    // Where the row after the last record set goes while it is in the same page, no text is
    // written at or below it, and its record has the same format: there it needs no lookup.
    struct NextRow {
        std::int64_t Row = -1;
        int Format = 0;
        std::byte *Record = nullptr;
        std::uint16_t *FormatOfRow = nullptr;
        int RowsLeft = 0;  // in the page, this one included
    };
    NextRow next_;
};

}  // namespace grid::internal
