#pragma once

#include "film.h"
#include "hostfile.h"

#include <QString>

#include <cstdint>
#include <vector>

// Records a megabyte at a time, the block every write of records moves.
inline constexpr std::size_t RecordsPerBlock = (std::size_t{1} << 20) / sizeof(TFilm);

// New records made ready before any of them reaches the record file: kept in a file without a
// name in the record file's folder, so that memory stays bounded whatever their number, nothing of
// them is left however the command ends, and a new record file is made whole in one step.
class StagedRecords {
public:
    // Makes the staging file beside the record file `file`; raises FilmsError when it cannot.
    explicit StagedRecords(const QString &file);
    ~StagedRecords();
    StagedRecords(const StagedRecords &) = delete;
    StagedRecords &operator=(const StagedRecords &) = delete;

    void Add(const TFilm &film)
    {
        waiting_.push_back(film);
        if (waiting_.size() == RecordsPerBlock)
            WriteWaiting();
    }
    // Writes the records still waiting; call before using the file.
    void Finish();

    std::int64_t Count() const { return count_; }
    host::File &File() { return staging_; }

private:
    void WriteWaiting();

    QString file_;
    host::File staging_;
    std::vector<TFilm> waiting_;
    std::int64_t count_ = 0;
};
