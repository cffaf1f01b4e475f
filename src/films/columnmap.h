#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which column of a source gives each of a film's five fields (title, genre, country, year,
// duration), so that lists made elsewhere come in by their headers' names rather than by the
// columns' places.
struct ColumnMap {
    std::array<std::size_t, 5> Columns{0, 1, 2, 3, 4};  // from 0
    std::size_t Needed = 5;  // a line must have at least this many fields

    // The field of a line that gives `field` (0 to 4).
    std::string_view Of(const std::vector<std::string_view> &fields, std::size_t field) const
    {
        return fields[Columns[field]];
    }
};

// The field a header text names: the header texts of the window's table ("Название фильма",
// "жанр", "Страна", "Год выпуска", "Продолжительность") or the ASCII names "title", "genre",
// "country", "year", "duration", in any case and with spaces around; nullopt for any other text.
std::optional<std::size_t> FieldNamed(std::string_view header);

// Whether every field of a line is a header text above and the five fields are each named once:
// a header line.
bool IsHeaderLine(const std::vector<std::string_view> &fields);

// The columns of a header line: each field by its name, in any order; columns that name no
// field are ignored. Nullopt, with `why`, when a field is named by no column or by two.
std::optional<ColumnMap> MapHeader(const std::vector<std::string_view> &header, std::string &why);

// The columns `--columns A,B,C,D,E` names for title, genre, country, year and duration: each a
// header's text in `header` (when there is one) or a column's number from 1. Nullopt, with `why`,
// when the list is not five such names.
std::optional<ColumnMap> MapNamedColumns(const QString &names,
                                         const std::vector<std::string_view> *header,
                                         std::string &why);
