/*
 * Keeps cell texts in two layers: an ordered map of written texts, and pages of raw records that
 * are turned into text when read. Text looks in the map first and asks the record's format when
 * nothing is found there. AddFormat has to hand out a number before SetRecord can use it, and the
 * first SetRecord fixes the record size that pages hold. Records of another size are spelled out
 * into the map.
 */
#include "cellstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace grid::internal {

namespace {

constexpr std::size_t HugePageSize = 2 * 1024 * 1024;

// A mapping of a huge page's size on a huge page boundary, offered to the kernel as a huge page:
// only advice, without huge pages it works as well. Untouched, it takes no memory.
std::byte *MapHugePage()
{
    void *wide = ::mmap(nullptr, 2 * HugePageSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED)
        throw std::bad_alloc();
    auto *start = static_cast<std::byte *>(wide);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    // At address 3 MiB the lead is 1 MiB, so 4 to 6 MiB is kept and the last 1 MiB unmapped. An
    // aligned address gives 0, a length munmap rejects, hence the check.
    const std::size_t lead = (HugePageSize - address % HugePageSize) % HugePageSize;
    if (lead != 0)
        ::munmap(start, lead);
    ::munmap(start + lead + HugePageSize, HugePageSize - lead);
    start += lead;
#if defined(MADV_HUGEPAGE)
    ::madvise(start, HugePageSize, MADV_HUGEPAGE);
#endif
    return start;
}

}  // namespace

void CellStore::HugePageDeleter::operator()(std::byte *records) const
{
    ::munmap(records, HugePageSize);
}

int CellStore::RecordOf(int row, const std::byte *&record) const
{
    const std::size_t page = std::size_t(row / pageRows_);
    if (page >= pages_.size() || !pages_[page].Formats)
        return 0;
    const int slot = row % pageRows_;
    record = pages_[page].Records.get() + std::size_t(slot) * recordSize_;
    return pages_[page].Formats[std::size_t(slot)];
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

void CellStore::SetRecord(int row, int format, const void *record)
{
    if (row < 0)
        return;
    const KnownFormat &known = formats_[std::size_t(format - 1)];
    if (recordSize_ == 0) {
        recordSize_ = known.RecordSize;
        // Records of 24 bytes give 87381 rows a page. The minimum of 1 keeps the row divisions
        // valid when a record is larger than a huge page.
        pageRows_ = int(std::max<std::size_t>(1, HugePageSize / recordSize_));
    }
    // Pages keep records of one size, up to a huge page; another size is kept as texts.
    if (known.RecordSize != recordSize_ || recordSize_ > HugePageSize) {
        for (int col = 0; col < known.Columns; ++col)
            SetText(col, row, known.Format->Text(static_cast<const std::byte *>(record), col));
        return;
    }
    const std::size_t pageIndex = std::size_t(row / pageRows_);
    if (pageIndex >= pages_.size())
        pages_.resize(pageIndex + 1);
    Page &page = pages_[pageIndex];
    if (!page.Formats) {
        // Zeroed, so rows not yet filled read as having no record. It moves into the page after
        // the mapping succeeds: if that throws, Formats stays null and RecordOf still passes over
        // the page.
        auto formats = std::make_unique<std::uint16_t[]>(std::size_t(pageRows_));
        page.Records.reset(MapHugePage());
        page.Formats = std::move(formats);
    }
    // Text prefers the map, so older texts left there would hide the new record's.
    DropTexts(row, known.Columns);
    const std::size_t slot = std::size_t(row % pageRows_);
    std::memcpy(page.Records.get() + slot * recordSize_, record, recordSize_);
    page.Formats[slot] = std::uint16_t(format);
}

}  // namespace grid::internal
