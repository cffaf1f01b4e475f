#pragma once

#include "recordfilewrite.h"
#include "stagedrecords.h"

#include <chrono>
#include <cstdint>
#include <functional>

struct AppendOptions {
    bool OverTail = false;  // write over a partial last record rather than refuse the file
    std::chrono::milliseconds Wait = DefaultWriterWait;
    // Called with the number of records written after each block.
    std::function<void(std::int64_t)> Step;
};

// Appends the staged records after the last whole record of the file `write` holds, where
// "Добавить запись" positions it. A file that ends in a partial record raises FilmsError unless
// `OverTail`. The file gets every record or stays as it was (see RecordFileWrite::Change).
void AppendStaged(RecordFileWrite &write, StagedRecords &staged, const AppendOptions &options);

// Appends them to the record file `name`, making it when it is missing (`write` null): a new file
// appears under its name whole, records and all, or not at all.
void AppendStaged(const QString &name, RecordFileWrite *write, StagedRecords &staged,
                  const AppendOptions &options);
