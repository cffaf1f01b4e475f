#pragma once

#include "delimited.h"
#include "recordfilewrite.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>

class ByteSource;

// The commands that append films: add and import. Each raises FilmsError with its message when it
// fails or is refused; the record file then holds exactly what it held before.

struct ImportOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;  // the first line is a header, not a film
    bool OverTail = false;
    std::chrono::milliseconds Wait = DefaultWriterWait;
};

// Appends one record per line of the UTF-8 text in `source` (a file, or the standard input for
// "" and "-") to `file`, made when missing. The file is taken for writing before the source is
// read, every line is checked before any record reaches the file, and the source is read as a
// stream in bounded memory. Returns the number of records appended.
std::int64_t ImportFilms(const QString &file, const QString &source, const ImportOptions &options);

// The same from a source already open, named `sourceName` in messages.
std::int64_t ImportFilms(const QString &file, ByteSource &source, const QString &sourceName,
                         const ImportOptions &options);

// Appends one record made of the five texts (title, genre, country, year, duration).
void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail,
             std::chrono::milliseconds wait = DefaultWriterWait);
