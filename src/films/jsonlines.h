#pragma once

#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Films as JSON Lines: one object a line, {"title": …, "genre": …, "country": …, "year": 79,
// "duration": "163"}, the texts as strings (any character, tabs and line breaks too, escaped as
// JSON escapes them), the year a number, the duration as its text.

// The ASCII names of the five fields, in the order of the table's columns.
inline constexpr std::array<std::string_view, 5> JsonFieldNames = {"title", "genre", "country",
                                                                   "year", "duration"};

// Appends the line of one film, "\n" included: `texts` are the five texts list writes; a
// `number` above 0 comes first, as "number".
void AppendJsonLine(std::string &line, const std::array<QStringView, 5> &texts,
                    std::int64_t number = 0);

// The five texts of one line, in the order above, as UTF-8: the year's number as its digits.
// Members other than the five are ignored. Nullopt, with `why`, when the line is no such object.
std::optional<std::array<std::string, 5>> ReadJsonLine(std::string_view line, std::string &why);
