#include "filmnumbers.h"

#include "exactduration.h"
#include "quotedtext.h"
#include "textoutput.h"

#include <QStringView>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace {

// The window's forms, the fast way; where they fail and `lenient`, the forms other programs
// write (PlainYear, PlainDuration) are tried before the failure is said.
std::optional<std::string> ReadYear(std::string_view text, std::uint8_t &year, bool lenient);
std::optional<std::string> ReadDuration(std::string_view text, char16_t separator, double &duration,
                                        bool lenient);

constexpr long double LargestText = 1.79769313486232E308L;

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// Spaces around and a leading "+", as spreadsheets and scripts write numbers.
std::string_view PlainYear(std::string_view text)
{
    std::string_view plain = Trimmed(text);
    if (plain.starts_with('+') && plain.size() > 1 && plain[1] != '-')
        plain.remove_prefix(1);
    return plain;
}

// A duration as other programs write it, made the shape the window writes: spaces around, a
// leading "+", "nan", "inf", "Infinity" in any case, "," or the locale's separator for ".".
std::string PlainDuration(std::string_view text, char16_t separator)
{
    std::string plain(Trimmed(text));
    std::string lower = plain;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool minus = lower.starts_with('-');
    const std::string_view bare =
        std::string_view(lower).substr(minus || lower.starts_with('+') ? 1 : 0);
    if (bare == "nan")
        return "NAN";
    if (bare == "inf" || bare == "infinity")
        return minus ? "-INF" : "INF";
    if (plain.starts_with('+'))
        plain.erase(0, 1);
    std::string mark;
    AppendUtf8(mark, QStringView(&separator, 1));
    for (const std::string &comma : {std::string(","), mark}) {
        if (const std::size_t at = plain.find(comma); at != std::string::npos && comma != ".")
            plain.replace(at, comma.size(), ".");
    }
    return plain;
}

}  // namespace

std::optional<std::string> ParseYear(std::string_view text, std::uint8_t &year)
{
    return ReadYear(text, year, true);
}

std::optional<std::string> ParseDuration(std::string_view text, char16_t separator,
                                         double &duration)
{
    return ReadDuration(text, separator, duration, true);
}

namespace {

std::optional<std::string> ReadYear(std::string_view text, std::uint8_t &year, bool lenient)
{
    // One to three digits, as nearly every year is: read here, the rest below.
    if (!text.empty() && text.size() <= 3
        && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        unsigned value = 0;
        for (const char c : text)
            value = value * 10 + static_cast<unsigned>(c - '0');
        if (value <= 255) {
            year = static_cast<std::uint8_t>(value);
            return std::nullopt;
        }
    }
    if (lenient) {
        if (const std::string_view plain = PlainYear(text); plain != text)
            return ReadYear(plain, year, false);
    }
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool digitsOnly =
        !text.empty() && text.front() != '+' && end == text.data() + text.size();
    // A minus and digits is a whole number all the same, below the byte's range.
    const bool negative = text.size() > 1 && text.front() == '-'
                          && text.find_first_not_of("0123456789", 1) == std::string_view::npos;
    if (negative)
        return std::string(text) + " does not fit the record's one byte (0 to 255)";
    if (!digitsOnly && !(error == std::errc::result_out_of_range && text.front() != '-'))
        return QuotedText(text) + " is not a whole number from 0 to 255";
    if (error == std::errc::result_out_of_range || value > 255) {
        std::string why = std::string(text) + " does not fit the record's one byte (0 to 255)";
        if (text.size() == 4) {
            why += ": a four-digit year does not fit";
            if (value >= 1900 && value <= 1900 + 255)
                why += "; counted from 1900, as the sample film list does, it is "
                       + std::to_string(value - 1900);
        }
        return why;
    }
    year = static_cast<std::uint8_t>(value);
    return std::nullopt;
}

std::optional<std::string> ReadDuration(std::string_view text, char16_t separator, double &duration,
                                        bool lenient)
{
    if (text == "NAN") {
        duration = std::numeric_limits<double>::quiet_NaN();
        return std::nullopt;
    }
    if (text == "INF" || text == "-INF") {
        duration = text == "INF" ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
        return std::nullopt;
    }
    // The shape the window writes: [-]digits[sep digits][E[-]digits], "." or the separator.
    const std::size_t length = text.size();
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < length && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at > start;
    };
    if (at < length && text[at] == '-')
        ++at;
    const bool whole = digits();
    bool fraction = false;
    std::size_t comma = std::string_view::npos;  // the locale's separator, to read as "."
    if (at < length
        && (text[at] == '.' || (separator < 0x80 && text[at] == static_cast<char>(separator)))) {
        comma = text[at] == '.' ? comma : at;
        ++at;
        fraction = digits();
    }
    bool shaped = whole || fraction;
    std::size_t plus = std::string_view::npos;  // from_chars takes no plus sign in the exponent
    if (shaped && at < length && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < length && (text[at] == '-' || text[at] == '+'))
            plus = text[at++] == '+' ? at - 1 : plus;
        shaped = digits();
    }
    shaped = shaped && at == length;
    if (!shaped && lenient) {
        if (const std::optional<double> nan = ParseNanWithPayload(Trimmed(text))) {
            duration = *nan;
            return std::nullopt;
        }
        if (const std::string plain = PlainDuration(text, separator);
            plain != text && !ReadDuration(plain, u'.', duration, false))
            return std::nullopt;
    }
    if (!shaped)
        return QuotedText(text)
               + " is not a number (digits with \".\" for a fraction, or NAN, INF, -INF)";
    // Read where it is, or from a copy with "." for the separator and without the plus sign.
    std::string copy;
    std::string_view plain = text;
    if (comma != std::string_view::npos || plus != std::string_view::npos) {
        copy.assign(text);
        if (comma != std::string_view::npos)
            copy[comma] = '.';
        if (plus != std::string_view::npos)
            copy.erase(plus, 1);
        plain = copy;
    }
    const char *const first = plain.data();
    const char *const last = plain.data() + plain.size();
    const auto [end, error] = std::from_chars(first, last, duration);
    if (error == std::errc::result_out_of_range) {
        long double wide = 0;
        if (std::from_chars(first, last, wide).ec == std::errc::result_out_of_range) {
            // Past even a long double: the exponent's sign says which way.
            const std::size_t e = plain.find_first_of("Ee");
            const bool tiny =
                e != std::string_view::npos && e + 1 < plain.size() && plain[e + 1] == '-';
            const long double huge = std::numeric_limits<long double>::infinity();
            wide = tiny ? 0 : (plain[0] == '-' ? -huge : huge);
        }
        const long double magnitude = wide < 0 ? -wide : wide;
        // The window writes the largest double as 1.79769313486232E308, past it by rounding.
        if (magnitude >= 1 && magnitude <= LargestText) {
            duration =
                wide < 0 ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
            return std::nullopt;
        }
        // Too small gives zero.
        if (magnitude < 1) {
            duration = plain[0] == '-' ? -0.0 : 0.0;
            return std::nullopt;
        }
        return QuotedText(text)
               + (wide < 0 ? " is smaller than the smallest duration a record holds"
                           : " is larger than the largest duration a record holds");
    }
    if (error != std::errc() || end != last)
        return QuotedText(text) + " is not a number";
    return std::nullopt;
}

}  // namespace
