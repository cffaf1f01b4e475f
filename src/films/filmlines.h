#pragma once

#include "delimited.h"
#include "film.h"

#include <QChar>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CodePage;

// The lines `list` writes, one per record: the five texts as the window's table shows them
// (FilmCellText), in UTF-8, tab-separated, CSV with any delimiter, or JSON Lines; the year
// counted from a base when asked, the duration exact when asked (ExactDurationText). For a
// single-byte code page each byte goes straight to its UTF-8 through a table, with no UTF-16 text
// between, and the line is written in place; the bytes are those of AppendField over FilmCellText,
// which a multi-byte page still goes through.
// The header line before the records' lines, its "\n" included: the table's column headers,
// after "№" when the lines are numbered.
std::string FilmHeaderLine(FieldFormat format, char delimiter, bool numbers);

class FilmLines {
public:
    // The most bytes a line takes.
    static constexpr std::size_t MostBytes = 2048;  // JSON escapes a control character in six

    FilmLines(const CodePage &page, QChar separator, FieldFormat format, bool numbers,
              char delimiter = ',', int yearBase = 0, bool exact = false);

    // Writes the record's line at `at`, its "\n" included, and returns its end; `number` counts
    // from 1. A duration that has no text raises as FilmCellText does, before anything is written
    // that the caller keeps.
    char *Write(char *at, const TFilm &film, std::int64_t number);

private:
    char *WriteText(char *at, const std::uint8_t *record, std::size_t offset) const;
    char *WriteDuration(char *at, double duration) const;
    char *WriteSlow(char *at, const TFilm &film, std::int64_t number);
    // The number's field written at [start, end), quoted where the delimiter is among its
    // characters (a delimiter such as "1", "." or "e"); returns its end.
    char *QuoteNumber(char *start, char *end) const;
    char Separator() const { return format_ == FieldFormat::Csv ? delimiter_ : '\t'; }
    bool QuotedInCsv(char c) const { return c == delimiter_ || c == '"' || c == '\n' || c == '\r'; }

    QChar separator_;
    FieldFormat format_;
    bool numbers_;
    char delimiter_;
    int yearBase_;
    bool exact_;
    bool multiByte_;
    // Whether the CSV delimiter is a character a number's text may hold: a digit, a sign, the
    // point, or a letter or parenthesis of an exponent, a NaN's payload or INF.
    bool delimiterInNumbers_;
    // For a single-byte page: each byte's character in UTF-8, its length in the last byte.
    std::array<std::array<char, 4>, 256> utf8_{};
    // Whether the byte's character makes a CSV field quoted: a comma, a quote, a line break.
    std::array<bool, 256> quotes_{};
    FilmCellBuffer cell_;
};
