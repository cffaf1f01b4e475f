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

// NAN, INF and -INF as the window writes them.
bool ReadNamedDuration(std::string_view text, double &duration)
{
    if (text == "NAN") {
        duration = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == "INF" || text == "-INF") {
        duration = text == "INF" ? std::numeric_limits<double>::infinity()
                                 : -std::numeric_limits<double>::infinity();
        return true;
    }
    return false;
}

// Whether a text has the shape the window writes, [-]digits[sep digits][E[-]digits] with "." or
// the separator, and where it holds what from_chars does not take.
struct DurationShape {
    bool Shaped = false;
    std::size_t Comma = std::string_view::npos;  // the locale's separator, to read as "."
    std::size_t Plus = std::string_view::npos;   // from_chars takes no plus sign in the exponent
};

DurationShape ShapeOf(std::string_view text, char16_t separator)
{
    DurationShape shape;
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
    if (at < length
        && (text[at] == '.' || (separator < 0x80 && text[at] == static_cast<char>(separator)))) {
        shape.Comma = text[at] == '.' ? shape.Comma : at;
        ++at;
        fraction = digits();
    }
    bool shaped = whole || fraction;
    if (shaped && at < length && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < length && (text[at] == '-' || text[at] == '+'))
            shape.Plus = text[at++] == '+' ? at - 1 : shape.Plus;
        shaped = digits();
    }
    shape.Shaped = shaped && at == length;
    return shape;
}

// The forms other programs write, tried only for a text not of the window's shape.
bool ReadOtherForms(std::string_view text, char16_t separator, double &duration)
{
    if (const std::optional<double> nan = ParseNanWithPayload(Trimmed(text))) {
        duration = *nan;
        return true;
    }
    const std::string plain = PlainDuration(text, separator);
    return plain != text && !ReadDuration(plain, u'.', duration, false);
}

// A number of the window's shape past a double's range, `plain` as from_chars read it.
std::optional<std::string> ReadOutOfRange(std::string_view text, std::string_view plain,
                                          double &duration)
{
    const char *const first = plain.data();
    const char *const last = plain.data() + plain.size();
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

// A number of the window's shape: read where it is, or from a copy with "." for the separator
// and without the plus sign.
std::optional<std::string> ReadShaped(std::string_view text, const DurationShape &shape,
                                      double &duration)
{
    std::string copy;
    std::string_view plain = text;
    if (shape.Comma != std::string_view::npos || shape.Plus != std::string_view::npos) {
        copy.assign(text);
        if (shape.Comma != std::string_view::npos)
            copy[shape.Comma] = '.';
        if (shape.Plus != std::string_view::npos)
            copy.erase(shape.Plus, 1);
        plain = copy;
    }
    const char *const last = plain.data() + plain.size();
    const auto [end, error] = std::from_chars(plain.data(), last, duration);
    if (error == std::errc::result_out_of_range)
        return ReadOutOfRange(text, plain, duration);
    if (error != std::errc() || end != last)
        return QuotedText(text) + " is not a number";
    return std::nullopt;
}

std::optional<std::string> ReadDuration(std::string_view text, char16_t separator, double &duration,
                                        bool lenient)
{
    if (ReadNamedDuration(text, duration))
        return std::nullopt;
    const DurationShape shape = ShapeOf(text, separator);
    if (shape.Shaped)
        return ReadShaped(text, shape, duration);
    if (lenient && ReadOtherForms(text, separator, duration))
        return std::nullopt;
    return QuotedText(text)
           + " is not a number (digits with \".\" for a fraction, or NAN, INF, -INF)";
}

}  // namespace
