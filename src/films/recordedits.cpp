#include "recordedits.h"

#include "filefailure.h"
#include "fileslots.h"
#include "interruption.h"
#include "stagedrecords.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Moves the block's records that stay to its front; `first` is the number of its first record,
// `next` the next record to go. Returns the bytes kept.
std::uint32_t KeepStaying(char *block, std::uint32_t got, std::int64_t first,
                          std::vector<std::int64_t>::const_iterator &next,
                          std::vector<std::int64_t>::const_iterator end)
{
    std::uint32_t kept = 0;
    for (std::int64_t at = 0; at < got; at += FilmRecordSize) {
        const std::int64_t number = first + at / FilmRecordSize;
        const auto length = static_cast<std::uint32_t>(std::min(FilmRecordSize, got - at));
        if (next != end && *next == number && length == FilmRecordSize) {
            ++next;
            continue;
        }
        std::memmove(block + kept, block + at, length);
        kept += length;
    }
    return kept;
}

}  // namespace

void RewriteRecord(RecordFileWrite &write, std::int64_t at, const TFilm &film)
{
    write.Change(at, at + FilmRecordSize, [&] {
        CheckFileCall(write.Name(), host::WriteFileAt(write.File(), at, &film, sizeof film));
    });
}

void RemoveRecords(RecordFileWrite &write, const std::vector<std::int64_t> &gone)
{
    if (gone.empty())
        return;
    const QString &file = write.Name();
    const std::int64_t size = write.Size();
    const std::int64_t from = (gone.front() - 1) * FilmRecordSize;
    constexpr std::int64_t BlockBytes = static_cast<std::int64_t>(RecordsPerBlock) * FilmRecordSize;
    write.Change(from, size, [&] {
        // Each block read is written back without the records that go, at or before where it was
        // read, so that nothing is written over before it has been read.
        const auto block = std::make_unique_for_overwrite<char[]>(BlockBytes);
        auto next = gone.cbegin();
        std::int64_t written = from;
        for (std::int64_t read = from; read < size;) {
            StopIfInterrupted();
            const auto want = static_cast<std::uint32_t>(std::min(BlockBytes, size - read));
            std::uint32_t got = 0;
            CheckFileCall(file, host::ReadFileAt(write.File(), read, block.get(), want, got));
            if (got != want)
                ThrowFileFailure(file, ShortRecord);
            const std::uint32_t kept =
                KeepStaying(block.get(), got, read / FilmRecordSize + 1, next, gone.cend());
            CheckFileCall(file, host::WriteFileAt(write.File(), written, block.get(), kept));
            written += kept;
            read += got;
        }
        CheckFileCall(file, host::TruncateFile(write.File(), written));
    });
}
