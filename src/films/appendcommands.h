#pragma once

#include "delimited.h"
#include "film.h"
#include "recordfilewrite.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

class ByteSource;

// The commands that append films: add and import. Each raises FilmsError with its message when it
// fails or is refused; the record file then holds exactly what it held before.

struct ImportOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;  // the first line is a header, its columns taken by name
    bool OverTail = false;
    std::chrono::milliseconds Wait = DefaultWriterWait;
    char Delimiter = ',';  // of CSV fields
    QString Encoding{};    // of the source; empty: UTF-8, or UTF-16 by its byte-order mark
    QString Columns{};     // the source's columns for the five fields, by header or number
    std::optional<int> YearBase{};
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
             std::chrono::milliseconds wait = DefaultWriterWait,
             std::optional<int> yearBase = std::nullopt);

// Makes the film's record from its five texts as add and set take them, the year counted from
// `yearBase` when given; nullopt with the message's first part in `why` when a text does not fit.
std::optional<TFilm> FilmFromTexts(const std::array<QString, 5> &texts, std::optional<int> yearBase,
                                   QString &why);
