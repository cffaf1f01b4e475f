#pragma once

#include "codepage.h"
#include "fieldproblem.h"
#include "film.h"
// The year and the duration are read as ParseYear and ParseDuration read them.
#include "filmnumbers.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Makes 72-byte records from the five texts of a film, in UTF-8, as a user writes them: the
// counted texts in the code page (title and genre at most 20 bytes, country 15), the year as its
// byte (0 to 255), the duration as a number. Every byte the texts do not fill is zero: the
// characters after each count, the gap.
class RecordEncoder {
public:
    // `separator`: the locale's decimal separator, accepted beside ".".
    RecordEncoder(const CodePage &page, QChar separator);

    std::optional<FieldProblem> Encode(const std::array<std::string_view, FilmColumnCount> &texts,
                                       TFilm &film) const;

    // Whether the code page has a byte (or bytes) for every character of `text`.
    bool Holds(QStringView text) const;
    // `text` in a form the code page holds, as Windows' conversion finds one: composed (a
    // decomposed "é" as its one character), and a character the page lacks as a base letter it has
    // with the combining marks it has (Vietnamese in 1258); nullopt when there is none.
    std::optional<QString> Fitted(const QString &text) const;

private:
    std::optional<FieldProblem> EncodeText(FilmField field, std::string_view text,
                                           std::uint8_t *counted, std::size_t capacity) const;
    std::optional<FieldProblem> EncodeTextMultiByte(FilmField field, std::string_view text,
                                                    std::uint8_t *counted,
                                                    std::size_t capacity) const;

    const CodePage &page_;
    char16_t separator_;
    std::optional<ExactEncoding> exact_;  // a single-byte page's
};
