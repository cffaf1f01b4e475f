#pragma once

#include "blockarena.h"
#include "gridrowformat.h"
#include "packedrow.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace grid::internal {

// Cell texts keyed by row and column, apart from any grid's counts. Only written cells take
// storage, in pages of rows that the store's arena holds: a row of texts is one packed block in
// the arena, found through the page's row slots, so a run of rows costs a pointer plus its texts
// and a row count change touches nothing here. A row filled with a record keeps the record's
// bytes in its page and the number of its format, and makes its texts when they are read.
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
    static constexpr int PageRows = 4096;

    struct Page {
        PackedRow *Texts = nullptr;        // a slot per row, or null while no text is written
        std::byte *Records = nullptr;      // a record per row, or null while none is kept
        std::uint16_t *Formats = nullptr;  // the format of each row's record, 0 for none
    };

    Page *PageOf(int row);
    const Page *PageOf(int row) const;
    PackedRow &TextsOf(Page &page, int row);
    // The format of the row's record, 0 when the row keeps none.
    int RecordOf(const Page &page, int row, const std::byte *&record) const;
    // Writes the texts of the row's record out as texts and lets go of the record, so that one of
    // them can be changed.
    void WriteOutRecord(Page &page, int row);

    BlockArena arena_;
    std::vector<Page> pages_;
    // What a listing asks of a format for every row, at hand without a virtual call.
    struct KnownFormat {
        std::unique_ptr<GridRowFormat> Format;
        int Columns;
        std::size_t RecordSize;
    };

    std::vector<KnownFormat> formats_;  // format n is formats_[n - 1]
    std::size_t recordSize_ = 0;        // of the records pages keep, fixed by the first one
};

}  // namespace grid::internal
