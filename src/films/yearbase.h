#pragma once

#include <optional>
#include <string>
#include <string_view>

// Years counted from a base, as `--year-base 1900` asks: a four-digit year Y is kept in the
// record's one byte as Y - base, so that the base to the base + 255 fit.

// The year text `text` (digits, spaces around and a "+" allowed) with `base` taken off, into
// `stored`; or why not, naming the range.
std::optional<std::string> TakeYearBase(std::string_view text, int base, std::string &stored);
