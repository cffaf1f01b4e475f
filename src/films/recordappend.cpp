/*
 * Puts staged records at the end of a record file, or makes the staged file itself the record file
 * when there is none. The overload taking a name chooses: with a writer it appends through it,
 * without one it links the staged file under the name, and if that name has been taken meanwhile
 * it opens the file there and appends after all. Appending copies block by block inside
 * RecordFileWrite::Change.
 */
#include "recordappend.h"

#include "filefailure.h"
#include "fileslots.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "interruption.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Copies the staged records into the record file from byte `at` on.
void CopyStaged(StagedRecords &staged, RecordFileWrite &write, std::int64_t at,
                const AppendOptions &options)
{
    // Left uninitialised, since only bytes just read into it are written out.
    const auto block = std::make_unique_for_overwrite<TFilm[]>(RecordsPerBlock);
    const std::int64_t count = staged.Count();
    for (std::int64_t done = 0; done < count;) {
        StopIfInterrupted();
        const std::int64_t records =
            std::min<std::int64_t>(static_cast<std::int64_t>(RecordsPerBlock), count - done);
        const auto bytes = static_cast<std::uint32_t>(records * FilmRecordSize);
        std::uint32_t got = 0;
        CheckFileCall(
            write.Name(),
            host::ReadFileAt(staged.File(), done * FilmRecordSize, block.get(), bytes, got),
            QStringLiteral("reading the new records"));
        // Fewer bytes than Count() promises would leave stale block contents in the record file.
        if (got != bytes)
            ThrowFileFailure(write.Name(), ShortRecord, QStringLiteral("reading the new records"));
        CheckFileCall(write.Name(), host::WriteFileAt(write.File(), at + done * FilmRecordSize,
                                                      block.get(), bytes));
        done += records;
        if (options.Step)
            options.Step(done);
    }
}

}  // namespace

void AppendStaged(RecordFileWrite &write, StagedRecords &staged, const AppendOptions &options)
{
    const std::int64_t size = write.Size();
    // With 72-byte records, a file of 150 bytes has 2 whole records and a tail of 6; new records
    // then start at byte 144, over the tail.
    const std::int64_t records = size / FilmRecordSize;
    const std::int64_t tail = size % FilmRecordSize;
    if (tail != 0 && !options.OverTail) {
        throw FilmsError(QStringLiteral("%1 ends in a partial record of %2 %3 after record %4; "
                                        "nothing was written (--over-tail writes over it).")
                             .arg(write.Name())
                             .arg(tail)
                             .arg(tail == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"))
                             .arg(records));
    }
    // Comes after the tail check, so a partial record is refused even with nothing to append; with
    // OverTail the tail then stays as it is.
    if (staged.Count() == 0)
        return;
    const std::int64_t start = records * FilmRecordSize;
    // The range runs from the first byte written to the old end, so it covers just the tail and is
    // empty when there is none.
    write.Change(start, size, [&] { CopyStaged(staged, write, start, options); });
}

void AppendStaged(const QString &name, RecordFileWrite *write, StagedRecords &staged,
                  const AppendOptions &options)
{
    if (write) {
        AppendStaged(*write, staged, options);
        return;
    }
    // A new file: the staged records become it, named once they are all on the disk.
    CheckFileCall(name, host::SyncFile(staged.File()));
    // The last chance to stop before the file appears under its name.
    StopIfInterrupted();
    const std::int32_t linked = host::LinkAnonymousFile(staged.File(), name);
    if (linked == host::FileExists) {
        // Somebody made it meanwhile: append to theirs, as to any file there before.
        std::optional<RecordFileWrite> theirs;
        try {
            theirs.emplace(name, options.Wait);
        } catch (const FilmsError &error) {
            // Gone again as well: what stopped the making is the answer.
            if (error.Code == host::FileNotFound)
                ThrowFileFailure(name, host::FileExists, QStringLiteral("cannot make it"));
            // Any other failure to open their file is reported as it is.
            throw;
        }
        AppendStaged(*theirs, staged, options);
        return;
    }
    CheckFileCall(name, linked, QStringLiteral("cannot make it"));
    // The new name is an entry in the folder, which syncing the file alone need not put on the
    // disk.
    CheckFileCall(name, host::SyncFolderOf(name));
    // Nothing was copied in blocks, so the total is reported once.
    if (options.Step)
        options.Step(staged.Count());
}
