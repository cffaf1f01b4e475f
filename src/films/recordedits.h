#pragma once

#include "film.h"
#include "recordfilewrite.h"

#include <cstdint>
#include <vector>

// Corrections of films already in a record file taken for writing, with the guarantees of
// RecordFileWrite::Change: the whole change or none of it. Each raises FilmsError naming the file
// when a file call fails. They know records by place only; which records a user means is the
// commands' matter.

// Writes `film` over the record at byte `at`.
void RewriteRecord(RecordFileWrite &write, std::int64_t at, const TFilm &film);

// Takes out the records numbered (from 1) in `gone`, sorted and each once; the others keep their
// order, and so does a partial record at the end.
void RemoveRecords(RecordFileWrite &write, const std::vector<std::int64_t> &gone);
