#include "cellstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace grid::internal {

namespace {

// Two megabytes: a listing maps and fills a few hundred pages for a million rows, not tens of
// thousands.
constexpr std::size_t PageSize = 2 * 1024 * 1024;

// A fresh page, its memory taken at once: one call fills it in rather than a fault for each of
// its 512 small pages. Where the kernel cannot do that, the faults fill it in as it is written.
std::byte *MapPage()
{
    void *page =
        ::mmap(nullptr, PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        throw std::bad_alloc();
#if defined(MADV_POPULATE_WRITE)
    ::madvise(page, PageSize, MADV_POPULATE_WRITE);
#endif
    return static_cast<std::byte *>(page);
}

}  // namespace

void CellStore::PageDeleter::operator()(std::byte *page) const { ::munmap(page, PageSize); }

int CellStore::RecordOf(int row, const std::byte *&record) const
{
    const std::size_t page = std::size_t(row / pageRows_);
    if (page >= pages_.size() || !pages_[page])
        return 0;
    const auto slot = std::size_t(row % pageRows_);
    record = RecordsOf(pages_[page]) + slot * recordSize_;
    return FormatsOf(pages_[page])[slot];
}

QString CellStore::Text(int col, int row) const
{
    if (col < 0 || row < 0)
        return {};
    if (const auto written = texts_.find({row, col}); written != texts_.end())
        return written->second;
    const std::byte *record = nullptr;
    // A column past the format's own count falls through to the empty text.
    if (const int format = RecordOf(row, record); format != 0 && col < FormatColumns(format))
        return Format(format).Text(record, col);
    return {};
}

void CellStore::SetText(int col, int row, QStringView text)
{
    if (col < 0 || row < 0)
        return;
    if (row >= next_.Row)
        next_ = {};  // the next row has a text to drop
    texts_.insert_or_assign({row, col}, text.toString());
}

int CellStore::AddFormat(std::unique_ptr<GridRowFormat> format)
{
    const int columns = format->ColumnCount();
    const std::size_t recordSize = format->RecordSize();
    formats_.push_back({std::move(format), columns, recordSize});
    // Numbers start at 1, because 0 in a page's Formats means no record.
    return int(formats_.size());
}

void CellStore::DropTexts(int row, int columns)
{
    // A listing fills rows below every text written so far: nothing to look up.
    if (texts_.empty() || texts_.rbegin()->first.first < row)
        return;
    texts_.erase(texts_.lower_bound({row, 0}), texts_.lower_bound({row, columns}));
}

void CellStore::SetRecordAnywhere(int row, int format, const void *record)
{
    if (row < 0)
        return;
    const KnownFormat &known = formats_[std::size_t(format - 1)];
    if (recordSize_ == 0) {
        recordSize_ = known.RecordSize;
        pageRows_ = int(PageSize / (sizeof(std::uint16_t) + recordSize_));
    }
    // Pages keep records of one size, as many as a page holds; another size, or a record too
    // large for a page, is kept as texts.
    if (known.RecordSize != recordSize_ || pageRows_ == 0) {
        for (int col = 0; col < known.Columns; ++col)
            SetText(col, row, known.Format->Text(static_cast<const std::byte *>(record), col));
        return;
    }
    const std::size_t pageIndex = std::size_t(row / pageRows_);
    if (pageIndex >= pages_.size())
        pages_.resize(pageIndex + 1);
    Page &page = pages_[pageIndex];
    if (!page)
        page.reset(MapPage());
    DropTexts(row, known.Columns);
    const std::size_t slot = std::size_t(row % pageRows_);
    std::byte *const at = RecordsOf(page) + slot * recordSize_;
    std::memcpy(at, record, recordSize_);
    FormatsOf(page)[slot] = std::uint16_t(format);
    if (const bool textsBelow = !texts_.empty() && texts_.rbegin()->first.first > row;
        !textsBelow && slot + 1 < std::size_t(pageRows_))
        next_ = {std::int64_t(row) + 1, format, at + recordSize_, &FormatsOf(page)[slot + 1],
                 pageRows_ - int(slot) - 1};
    else
        next_ = {};
}

}  // namespace grid::internal
