#pragma once

#include "delimited.h"
#include "film.h"

#include <QChar>

#include <array>
#include <cstdint>
#include <string>

class CodePage;

// The lines `list` writes, one per record: the five texts as the window's table shows them
// (FilmCellText), in UTF-8, tab-separated or CSV. For a single-byte code page each byte goes
// straight to its UTF-8 through a table, with no UTF-16 text between; the bytes are those of
// AppendField over FilmCellText, which a multi-byte page still goes through.
class FilmLines {
public:
    FilmLines(const CodePage &page, QChar separator, FieldFormat format, bool numbers);

    // Appends the record's line, its "\n" included; `number` counts from 1. A duration that has
    // no text raises as FilmCellText does.
    void Append(std::string &out, const TFilm &film, std::int64_t number);

private:
    void AppendText(std::string &out, const std::uint8_t *field, std::size_t offset) const;
    void AppendDuration(std::string &out, double duration) const;
    void Separate(std::string &out) const
    {
        out.push_back(format_ == FieldFormat::Csv ? ',' : '\t');
    }
    void AppendSlow(std::string &out, const TFilm &film);

    QChar separator_;
    FieldFormat format_;
    bool numbers_;
    bool multiByte_;
    // For a single-byte page: each byte's character in UTF-8, its length in the last byte.
    std::array<std::array<char, 4>, 256> utf8_{};
    // Whether the byte's character makes a CSV field quoted: a comma, a quote, a line break.
    std::array<bool, 256> quotes_{};
    FilmCellBuffer cell_;
};
