#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A film's year and duration read from their texts: the forms the window writes, the quick way,
// and the forms spreadsheets and other programs write (spaces around, a leading "+", "nan",
// "Infinity", "," for "."); nullopt, or the message saying why not.

// The year's text as its byte (0 to 255), or why not.
std::optional<std::string> ParseYear(std::string_view text, std::uint8_t &year);

// A duration as the window writes it ("1.5", "1,5" with that separator, "1E-5", "NAN", "INF",
// "-INF"), or why not.
std::optional<std::string> ParseDuration(std::string_view text, char16_t separator,
                                         double &duration);
