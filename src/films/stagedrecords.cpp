/*
 * Gathers records in memory and writes them to an unnamed file block by block. Add calls
 * WriteWaiting when a block is full, and Finish writes the partial last one. Count covers only
 * records already written, so it is complete only after Finish.
 */
#include "stagedrecords.h"

#include "filefailure.h"
#include "filmserror.h"
#include "hosterrors.h"

StagedRecords::StagedRecords(const QString &file) : file_(file)
{
    const std::int32_t code = host::OpenAnonymousFile(file, staging_);
    // Told apart from other failures so that the message can name the file system as the cause.
    if (code == host::NotSupported)
        throw FilmsError(QStringLiteral("%1: its file system cannot make a file without a name, "
                                        "which a write needs to stay whole; nothing was written.")
                             .arg(file),
                         code);
    CheckFileCall(file, code, QStringLiteral("making room for the new records beside it"));
    waiting_.reserve(RecordsPerBlock);
}

StagedRecords::~StagedRecords()
{
    // Unnamed, the staging goes with its close; named, it was synced first: a failed close
    // loses nothing.
    if (!staging_.IsNull())
        static_cast<void>(host::CloseFile(staging_));
}

void StagedRecords::Finish()
{
    if (!waiting_.empty())
        WriteWaiting();
}

void StagedRecords::WriteWaiting()
{
    std::uint32_t written = 0;
    CheckFileCall(file_,
                  host::WriteFile(staging_, waiting_.data(),
                                  static_cast<std::uint32_t>(waiting_.size() * sizeof(TFilm)),
                                  written),
                  QStringLiteral("making room for the new records beside it"));
    count_ += static_cast<std::int64_t>(waiting_.size());
    // The vector keeps its capacity, so the next block reuses the memory reserved in the
    // constructor.
    waiting_.clear();
}
