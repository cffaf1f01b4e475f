#pragma once

#include "delimited.h"

#include <QString>

#include <array>
#include <cstdint>

class TextOutput;

// The four commands of videoteka-films. Each raises FilmsError with its message when it fails;
// a file named "-" is the standard input.

struct ListOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;
    bool ReadsAhead = true;  // false: a regular file is read record by record too
};

// One line per whole record, the five texts as the window's table shows them. Stops where the
// window's listing stops, after writing the lines before it.
void ListFilms(const QString &file, const ListOptions &options, TextOutput &out);

// Writes each break of the record format with its record's number, then a summary line; returns
// whether the file meets the format.
bool CheckFilms(const QString &file, TextOutput &out);

struct ImportOptions {
    FieldFormat Format = FieldFormat::Tsv;
    bool Header = false;  // the first line is a header, not a film
    bool OverTail = false;
};

// The whole text of an import's source: a file, or the standard input for "" and "-".
QByteArray ReadImportSource(const QString &source);

// Appends one record per line of the UTF-8 text `source`, named `sourceName` in messages; every
// line is checked before any record is written. Returns the number of records written.
std::int64_t ImportFilms(const QString &file, const QByteArray &source, const QString &sourceName,
                         const ImportOptions &options);

// Appends one record made of the five texts (title, genre, country, year, duration).
void AddFilm(const QString &file, const std::array<QString, 5> &texts, bool overTail);
