#pragma once

#include "film.h"

#include <QChar>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CodePage;

// The five fields of a film in the order of the table's columns.
enum class FilmField { Title, Genre, Country, Year, Duration };

// The field's name in messages: "title", "genre", "country", "year", "duration".
const char *FieldName(FilmField field);

// Why a text cannot become its field.
struct FieldProblem {
    FilmField Field;
    std::string Why;
    bool NotUtf8 = false;           // the text is not valid UTF-8
    bool CharacterNotHeld = false;  // a character of the text has no byte in the code page
};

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
    std::optional<std::string> EncodeText(std::string_view text, std::uint8_t *field,
                                          std::size_t capacity) const;
    std::optional<std::string> EncodeTextMultiByte(std::string_view text, std::uint8_t *field,
                                                   std::size_t capacity) const;

    const CodePage &page_;
    char16_t separator_;
    // For a single-byte page: the byte of each UTF-16 code unit the page holds, or -1.
    std::vector<std::int16_t> bytes_;
};

// The year's text as its byte, or why not.
std::optional<std::string> ParseYear(std::string_view text, std::uint8_t &year);

// A duration as the window writes it ("1.5", "1,5" with that separator, "1E-5", "NAN", "INF",
// "-INF"), or why not.
std::optional<std::string> ParseDuration(std::string_view text, char16_t separator,
                                         double &duration);
