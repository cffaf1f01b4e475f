#pragma once

#include "film.h"
#include "recordencoder.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>

// A film's record made from its five texts (title, genre, country, year, duration), as add, set
// and import take them.

// Encodes the UTF-8 texts into `film`, fitting a text the code page lacks a character of as
// Windows does, and naming the likely encoding of a text that is not UTF-8.
std::optional<FieldProblem> EncodeFilm(const RecordEncoder &encoder,
                                       const std::array<std::string_view, 5> &texts, TFilm &film);

// The record of the texts as add and set take them, the year counted from `yearBase` when given;
// nullopt with the message's first part in `why` when a text does not fit.
std::optional<TFilm> FilmFromTexts(const std::array<QString, 5> &texts, std::optional<int> yearBase,
                                   QString &why);
