#pragma once

#include <cstddef>
#include <string_view>

// Decodes the UTF-8 sequence at `at` into `point` and moves `at` past it; false, `at` left where
// it was, when the sequence is not valid UTF-8 (cut short, overlong, a surrogate, past U+10FFFF).
bool NextPoint(std::string_view text, std::size_t &at, char32_t &point);
