#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

// What stops a counted text on its way into code page `page`, worded and marked.
FieldProblem NotUtf8Problem(FilmField field);
FieldProblem NotHeldProblem(FilmField field, char32_t point, int page);
// `text` takes `bytes` where its field holds `capacity`.
FieldProblem TooLongProblem(FilmField field, std::string_view text, std::size_t bytes,
                            std::size_t capacity, int page);
