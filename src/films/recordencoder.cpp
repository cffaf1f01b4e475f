#include "recordencoder.h"

#include "codepage.h"
#include "commandline.h"
#include "exactduration.h"
#include "textoutput.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

// The window's forms, the fast way; where they fail and `lenient`, the forms other programs
// write (PlainYear, PlainDuration) are tried before the failure is said.
std::optional<std::string> ReadYear(std::string_view text, std::uint8_t &year, bool lenient);
std::optional<std::string> ReadDuration(std::string_view text, char16_t separator, double &duration,
                                        bool lenient);

constexpr long double LargestText = 1.79769313486232E308L;

// How a text is named in a message: quoted, cut when long, with what would act on the terminal
// or not show escaped (ShownText).
std::string Quoted(std::string_view text)
{
    constexpr std::size_t Shown = 80;
    const auto shown = [](std::string_view part) {
        // A byte-order mark at the start is shown too, not dropped.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return ShownText(decoder(QByteArrayView(part.data(), static_cast<qsizetype>(part.size()))))
            .toStdString();
    };
    if (text.size() <= Shown)
        return "\"" + shown(text) + "\"";
    std::size_t cut = Shown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;  // not inside a character
    return "\"" + shown(text.substr(0, cut)) + "...\"";
}

std::string CharacterName(char32_t point)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
    // Not fromUcs4, which would take U+FEFF for a byte-order mark and drop it.
    const QString character = QStringView(QChar::fromUcs4(point)).toString();
    // One that would not show, or would act on the terminal, by its code alone.
    if (ShownText(character) != character)
        return std::string("the character ") + code;
    return "the character \"" + character.toStdString() + "\" (" + code + ")";
}

// Decodes the UTF-8 sequence at `at`; false when it is not valid UTF-8.
bool NextPoint(std::string_view text, std::size_t &at, char32_t &point)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) {
        point = first;
        ++at;
        return true;
    }
    int more = 0;
    char32_t least = 0;
    if ((first & 0xE0) == 0xC0) {
        more = 1, point = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        more = 2, point = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        more = 3, point = first & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (at + static_cast<std::size_t>(more) >= text.size())
        return false;
    for (int i = 1; i <= more; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80)
            return false;
        point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return false;
    at += static_cast<std::size_t>(more) + 1;
    return true;
}

std::string TooLong(std::size_t bytes, std::size_t capacity, int page)
{
    return "takes " + std::to_string(bytes) + " bytes in code page " + std::to_string(page) + ", "
           + std::to_string(bytes - capacity) + " more than the " + std::to_string(capacity)
           + " the field holds";
}

constexpr char NotUtf8[] = "the text is not valid UTF-8";
constexpr char NotHeldMark[] = " has no byte in code page ";

std::string NotHeld(char32_t point, int page)
{
    return CharacterName(point) + NotHeldMark + std::to_string(page);
}

}  // namespace

const char *FieldName(FilmField field)
{
    switch (field) {
    case FilmField::Title:
        return "title";
    case FilmField::Genre:
        return "genre";
    case FilmField::Country:
        return "country";
    case FilmField::Year:
        return "year";
    case FilmField::Duration:
        return "duration";
    }
    return "";
}

RecordEncoder::RecordEncoder(const CodePage &page, QChar separator)
    : page_(page), separator_(separator.unicode())
{
    if (page.IsMultiByte())
        return;
    bytes_.assign(0x10000, -1);
    // Decoding each byte gives the characters the page holds; where two bytes give one
    // character (U+FFFD for the undefined ones), the first is kept, and U+FFFD itself is not
    // held.
    for (int byte = 255; byte >= 0; --byte) {
        const char c = static_cast<char>(byte);
        const QString decoded = page.Decode(&c, 1);
        if (decoded.size() == 1 && decoded.front() != QChar(0xFFFD))
            bytes_[decoded.front().unicode()] = static_cast<std::int16_t>(byte);
    }
}

std::optional<std::string> RecordEncoder::EncodeText(std::string_view text, std::uint8_t *field,
                                                     std::size_t capacity) const
{
    if (bytes_.empty())
        return EncodeTextMultiByte(text, field, capacity);
    std::size_t count = 0;
    std::size_t at = 0;
    std::uint8_t *const characters = field + 1;
    const auto *const bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size();
    const std::int16_t *const table = bytes_.data();
    // The whole text is looked at, past the field's room too, so that a character the page lacks
    // is named before the length; bytes past the room go here.
    std::uint8_t past = 0;
    while (at < size) {
        // ASCII and two-byte characters (Cyrillic, Greek, Latin with accents) decoded here, the
        // rest by NextPoint.
        const unsigned first = bytes[at];
        char32_t point = first;
        if (first < 0x80) {
            at += 1;
        } else if (first - 0xC2U < 0x1EU && at + 1 < size && (bytes[at + 1] & 0xC0U) == 0x80U) {
            point = (first & 0x1FU) << 6 | (bytes[at + 1] & 0x3FU);
            at += 2;
        } else {
            // Through copies, so that `at` and `point` stay in registers in the common case.
            std::size_t next = at;
            char32_t decoded = 0;
            if (!NextPoint(text, next, decoded))
                return NotUtf8;
            at = next;
            point = decoded;
        }
        const int byte = point < 0x10000 ? table[point] : -1;
        if (byte < 0)
            return NotHeld(point, page_.Number());
        (count < capacity ? characters[count] : past) = static_cast<std::uint8_t>(byte);
        ++count;
    }
    if (count > capacity)
        return Quoted(text) + " " + TooLong(count, capacity, page_.Number());
    field[0] = static_cast<std::uint8_t>(count);
    return std::nullopt;
}

std::optional<std::string> RecordEncoder::EncodeTextMultiByte(std::string_view text,
                                                              std::uint8_t *field,
                                                              std::size_t capacity) const
{
    std::size_t at = 0;
    QByteArray encoded;
    while (at < text.size()) {
        char32_t point = 0;
        if (!NextPoint(text, at, point))
            return NotUtf8;
        const QString character = QString::fromUcs4(&point, 1);
        const QByteArray bytes = page_.Encode(character);
        if (page_.Decode(bytes.constData(), static_cast<std::size_t>(bytes.size())) != character)
            return NotHeld(point, page_.Number());
        encoded += bytes;
    }
    const auto count = static_cast<std::size_t>(encoded.size());
    if (count > capacity)
        return Quoted(text) + " " + TooLong(count, capacity, page_.Number());
    field[0] = static_cast<std::uint8_t>(count);
    std::memcpy(field + 1, encoded.constData(), count);
    return std::nullopt;
}

bool RecordEncoder::Holds(QStringView text) const
{
    if (!bytes_.empty())
        return std::all_of(text.begin(), text.end(), [&](QChar c) {
            return c.isSurrogate() ? false : bytes_[c.unicode()] >= 0;
        });
    const QString whole = text.toString();
    const QByteArray bytes = page_.Encode(whole);
    return page_.Decode(bytes.constData(), static_cast<std::size_t>(bytes.size())) == whole;
}

std::optional<QString> RecordEncoder::Fitted(const QString &text) const
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    if (Holds(composed))
        return composed;
    QString fitted;
    for (const char32_t point : composed.toUcs4()) {
        // Not fromUcs4, which takes a U+FEFF for a byte-order mark and drops it.
        const QString one = QStringView(QChar::fromUcs4(point)).toString();
        if (Holds(one)) {
            fitted += one;
            continue;
        }
        // The base letter takes every mark the page has it composed with; the rest stay marks.
        const QString parts = one.normalized(QString::NormalizationForm_D);
        QString base = parts.left(parts.front().isHighSurrogate() ? 2 : 1);
        QString marks = parts.sliced(base.size());
        for (qsizetype i = 0; i < marks.size();) {
            const QString joined = (base + marks[i]).normalized(QString::NormalizationForm_C);
            if (joined.size() == 1 && Holds(joined)) {
                base = joined;
                marks.remove(i, 1);
                i = 0;
            } else {
                ++i;
            }
        }
        fitted += base + marks;
    }
    if (!Holds(fitted))
        return std::nullopt;
    return fitted;
}

namespace {

FieldProblem TextProblem(FilmField field, std::string why)
{
    FieldProblem problem{field, std::move(why)};
    problem.NotUtf8 = problem.Why == NotUtf8;
    problem.CharacterNotHeld = problem.Why.find(NotHeldMark) != std::string::npos;
    return problem;
}

}  // namespace

std::optional<FieldProblem>
RecordEncoder::Encode(const std::array<std::string_view, FilmColumnCount> &texts, TFilm &film) const
{
    std::memset(&film, 0, sizeof film);
    if (auto why = EncodeText(texts[0], film.Title, TitleCapacity))
        return TextProblem(FilmField::Title, std::move(*why));
    if (auto why = EncodeText(texts[1], film.Genre, GenreCapacity))
        return TextProblem(FilmField::Genre, std::move(*why));
    if (auto why = EncodeText(texts[2], film.Country, CountryCapacity))
        return TextProblem(FilmField::Country, std::move(*why));
    if (auto why = ReadYear(texts[3], film.Year, true))
        return FieldProblem{FilmField::Year, std::move(*why)};
    double duration = 0;
    if (auto why = ReadDuration(texts[4], separator_, duration, true))
        return FieldProblem{FilmField::Duration, std::move(*why)};
    std::memcpy(&film.Duration, &duration, sizeof duration);
    return std::nullopt;
}

namespace {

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
        return Quoted(text) + " is not a whole number from 0 to 255";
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
        return Quoted(text)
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
        return Quoted(text)
               + (wide < 0 ? " is smaller than the smallest duration a record holds"
                           : " is larger than the largest duration a record holds");
    }
    if (error != std::errc() || end != last)
        return Quoted(text) + " is not a number";
    return std::nullopt;
}

}  // namespace
