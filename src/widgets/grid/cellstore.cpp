#include "cellstore.h"

#include <cstring>
#include <memory>

namespace grid::internal {

CellStore::Page *CellStore::PageOf(int row)
{
    const std::size_t page = std::size_t(row / PageRows);
    if (page >= pages_.size())
        pages_.resize(page + 1);
    return &pages_[page];
}

const CellStore::Page *CellStore::PageOf(int row) const
{
    const std::size_t page = std::size_t(row / PageRows);
    return page < pages_.size() ? &pages_[page] : nullptr;
}

PackedRow &CellStore::TextsOf(Page &page, int row)
{
    if (!page.Texts) {
        page.Texts = reinterpret_cast<PackedRow *>(
            arena_.Allocate(PageRows * sizeof(PackedRow), alignof(PackedRow)));
        std::uninitialized_default_construct_n(page.Texts, PageRows);
    }
    return page.Texts[row % PageRows];
}

int CellStore::RecordOf(const Page &page, int row, const std::byte *&record) const
{
    if (!page.Formats)
        return 0;
    const int slot = row % PageRows;
    record = page.Records + std::size_t(slot) * recordSize_;
    return page.Formats[slot];
}

QString CellStore::Text(int col, int row) const
{
    if (col < 0 || row < 0)
        return {};
    const Page *page = PageOf(row);
    if (!page)
        return {};
    const std::byte *record = nullptr;
    if (const int format = RecordOf(*page, row, record); format != 0 && col < FormatColumns(format))
        return Format(format).Text(record, col);
    return page->Texts ? page->Texts[row % PageRows].Text(col) : QString();
}

void CellStore::SetText(int col, int row, QStringView text)
{
    if (col < 0 || row < 0)
        return;
    Page &page = *PageOf(row);
    const std::byte *record = nullptr;
    if (const int format = RecordOf(page, row, record); format != 0 && col < FormatColumns(format))
        WriteOutRecord(page, row);
    if (!page.Texts && text.isEmpty())
        return;  // nothing to store, nothing to drop
    TextsOf(page, row).SetText(col, text, arena_);
}

int CellStore::AddFormat(std::unique_ptr<GridRowFormat> format)
{
    const int columns = format->ColumnCount();
    const std::size_t recordSize = format->RecordSize();
    formats_.push_back({std::move(format), columns, recordSize});
    return int(formats_.size());
}

void CellStore::SetRecord(int row, int format, const void *record)
{
    if (row < 0)
        return;
    const KnownFormat &known = formats_[std::size_t(format - 1)];
    Page &page = *PageOf(row);
    if (recordSize_ == 0)
        recordSize_ = known.RecordSize;
    // Pages keep records of one size; another size is kept as texts.
    if (known.RecordSize != recordSize_) {
        for (int col = 0; col < known.Columns; ++col)
            SetText(col, row, known.Format->Text(static_cast<const std::byte *>(record), col));
        return;
    }
    if (!page.Formats) {
        page.Records = arena_.Allocate(PageRows * recordSize_, 8);
        page.Formats = reinterpret_cast<std::uint16_t *>(
            arena_.Allocate(PageRows * sizeof(std::uint16_t), alignof(std::uint16_t)));
        std::memset(page.Formats, 0, PageRows * sizeof(std::uint16_t));
    }
    const int slot = row % PageRows;
    // Texts written before for the record's columns give way to it.
    if (page.Texts && page.Texts[slot].EverWritten()) {
        for (int col = 0; col < known.Columns; ++col)
            page.Texts[slot].SetText(col, {}, arena_);
    }
    std::memcpy(page.Records + std::size_t(slot) * recordSize_, record, recordSize_);
    page.Formats[slot] = std::uint16_t(format);
}

void CellStore::WriteOutRecord(Page &page, int row)
{
    const int slot = row % PageRows;
    const int format = page.Formats[slot];
    const std::byte *record = page.Records + std::size_t(slot) * recordSize_;
    page.Formats[slot] = 0;
    PackedRow &texts = TextsOf(page, row);
    for (int col = 0; col < FormatColumns(format); ++col)
        texts.SetText(col, Format(format).Text(record, col), arena_);
}

}  // namespace grid::internal
