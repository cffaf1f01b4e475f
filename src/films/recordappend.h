#pragma once

#include "film.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <span>

// What appending records found in the file and did.
struct AppendResult {
    std::int64_t RecordsBefore = 0;  // whole records before the new ones
    std::int64_t Written = 0;
};

// Appends `films` to the record file `name` after its last whole record, where "Добавить запись"
// positions the file; makes the file when it is missing. Opens as the window's record commands
// do, letting others read and write the file meanwhile. Either every record reaches the file or
// the file is left exactly as it was (a file this call made is removed again): a failure raises
// EInOutError after the file has been put back. A file that ends in a partial record raises
// FilmsError unless `overTail`, which writes the new records over it.
// `step(records written)` is called after each block reaches the file.
AppendResult AppendFilms(const QString &name, std::span<const TFilm> films, bool overTail,
                         const std::function<void(std::int64_t)> &step = {});
