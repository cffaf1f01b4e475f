/*
 * Turns a full year into its distance from a base, as text: 1979 with base 1900 gives "79".
 * `stored` is written only on success.
 */
#include "yearbase.h"

#include <charconv>

std::optional<std::string> TakeYearBase(std::string_view text, int base, std::string &stored)
{
    // from_chars accepts neither leading spaces nor a plus sign, so they are stripped first.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    long long year = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
    const std::string range = std::to_string(base) + " to " + std::to_string(base + 255)
                              + " (--year-base " + std::to_string(base) + ")";
    // A number too large for long long also ends here, through `error`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return "\"" + std::string(text) + "\" is not a year from " + range;
    if (year < base || year > base + 255)
        return std::to_string(year) + " is outside the years " + range;
    stored = std::to_string(year - base);
    return std::nullopt;
}
