/*
 * Writes film records as delimited or JSON lines into a buffer the caller provides. The
 * constructor builds two tables with an entry per byte of a single-byte code page: its UTF-8 and
 * whether it makes a CSV field quoted. Write then goes field by field in place, while a multi-byte
 * page or JSON takes WriteSlow, which builds strings first. Both ways have to give the same fields
 * in the same order, so a change to one needs its match in the other. Nothing checks the room
 * left, so the caller has to offer MostBytes at the start of a line.
 */
#include "filmlines.h"

#include "codepage.h"
#include "exactduration.h"
#include "exceptions.h"
#include "jsonlines.h"
#include "numbertext.h"
#include "textoutput.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t TextOffsets[] = {offsetof(TFilm, Title), offsetof(TFilm, Genre),
                                       offsetof(TFilm, Country)};

// The characters of every number's text this writes: record numbers, years, durations and their
// exact texts.
constexpr std::string_view NumberCharacters = "0123456789+-.eExXabcdefABCDEFNIF()";

// Moves the field written at [start, end) into quotes, its quotes doubled; returns its new end.
char *Quote(char *start, char *end)
{
    // Works from the back, so the text can grow over itself without losing unread characters. It
    // needs room past end for two quotes and one more per quote inside: a"b has 3 characters and
    // becomes "a""b" with 6, so last is end + 3.
    const auto quotes = static_cast<std::size_t>(std::count(start, end, '"'));
    char *const last = end + quotes + 2;
    char *to = last;
    *--to = '"';
    for (char *from = end; from != start;) {
        *--to = *--from;
        if (*from == '"')
            *--to = '"';
    }
    *--to = '"';
    return last;
}

}  // namespace

std::string FilmHeaderLine(FieldFormat format, char delimiter, bool numbers)
{
    std::string line;
    if (numbers)
        AppendField(line, u"№", format, true, delimiter);
    for (int column = 0; column < FilmColumnCount; ++column)
        AppendField(line, FilmHeaderText(column), format, column == 0 && !numbers, delimiter);
    line.push_back('\n');
    return line;
}

// The search runs only when the constructor found the delimiter among the number characters; with
// a comma the field is left as it is.
char *FilmLines::QuoteNumber(char *start, char *end) const
{
    return delimiterInNumbers_ && std::find(start, end, delimiter_) != end ? Quote(start, end)
                                                                           : end;
}

FilmLines::FilmLines(const CodePage &page, QChar separator, FieldFormat format, bool numbers,
                     char delimiter, int yearBase, bool exact)
    : separator_(separator), format_(format), numbers_(numbers), delimiter_(delimiter),
      yearBase_(yearBase), exact_(exact), multiByte_(page.IsMultiByte()),
      delimiterInNumbers_(format == FieldFormat::Csv
                          && NumberCharacters.find(delimiter) != std::string_view::npos)
{
    // WriteSlow does not use the tables, so they stay zero for these cases.
    if (multiByte_ || format_ == FieldFormat::Json)
        return;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        std::string text;
        AppendUtf8(text, page.Decode(&c, 1));
        const auto index = static_cast<std::size_t>(byte);
        // The first three bytes hold the character and the fourth its length: é is stored as C3 A9
        // 00 02.
        std::memcpy(utf8_[index].data(), text.data(), std::min<std::size_t>(text.size(), 3));
        utf8_[index][3] = static_cast<char>(text.size());
        quotes_[index] =
            std::any_of(text.begin(), text.end(), [this](char c) { return QuotedInCsv(c); });
    }
}

// The length byte lies at offset and the text right after it. A length over the field's capacity
// is not cut at the field: the text runs on into the fields behind it, as far as the record's end.
char *FilmLines::WriteText(char *at, const std::uint8_t *record, std::size_t offset) const
{
    // Cut at the record's end, as the window's cell text is.
    const std::size_t count = std::min<std::size_t>(record[offset], sizeof(TFilm) - offset - 1);
    const std::uint8_t *const bytes = record + offset + 1;
    char *const start = at;
    bool quoted = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::array<char, 4> &entry = utf8_[bytes[i]];
        // Four bytes at once, the length byte among them: the next character writes over it.
        std::memcpy(at, entry.data(), 4);
        // Moves on by the character's real length: after é it is 2, and the spare bytes are
        // overwritten by what follows. The last character can leave up to three such bytes past
        // the end, so the buffer needs that room.
        at += static_cast<unsigned char>(entry[3]);
        quoted = quoted || quotes_[bytes[i]];
    }
    return quoted && format_ == FieldFormat::Csv ? Quote(start, at) : at;
}

char *FilmLines::WriteDuration(char *at, double duration) const
{
    // The exact text has "." whatever separator_ is, and is quoted only when the delimiter occurs
    // in it.
    if (exact_) {
        // A signalling NaN has no text here either: the listing stops at it as the window's does.
        if (IsSignallingNan(duration))
            throw EInvalidOp();
        const std::string text = ExactDurationText(duration);
        return QuoteNumber(at, std::copy(text.begin(), text.end(), at));
    }
    std::array<QChar, NumberTextRoom> chars;
    const int size = PutGeneralNumber(duration, chars.data(), separator_);
    char *const start = at;
    // Each unit is first narrowed to one byte, which is right for ASCII. If one is not ASCII, as a
    // locale's separator may be, the field is written again from start as UTF-8.
    bool ascii = true;
    for (int i = 0; i < size; ++i) {
        const char16_t unit = chars[static_cast<std::size_t>(i)].unicode();
        *at++ = static_cast<char>(unit);
        ascii = ascii && unit < 0x80;
    }
    if (!ascii) {
        std::string text;
        AppendUtf8(text, QStringView(chars.data(), size));
        at = std::copy(text.begin(), text.end(), start);
    }
    // A locale whose separator is a comma makes a CSV field of it quoted.
    if (format_ == FieldFormat::Csv
        && std::any_of(start, at, [this](char c) { return QuotedInCsv(c); }))
        return Quote(start, at);
    return at;
}

// Builds the line from UTF-16 texts and copies it to at without its line break, which Write adds
// for both ways.
char *FilmLines::WriteSlow(char *at, const TFilm &film, std::int64_t number)
{
    std::array<QString, FilmColumnCount> texts;
    for (int column = 0; column < 3; ++column)
        texts[std::size_t(column)] = FilmCellText(film, column, cell_, separator_).toString();
    texts[3] = QString::number(int{film.Year} + yearBase_);
    if (exact_) {
        if (IsSignallingNan(film.Duration))
            throw EInvalidOp();
        texts[4] = QString::fromStdString(ExactDurationText(film.Duration));
    } else {
        texts[4] = FilmCellText(film, 4, cell_, separator_).toString();
    }
    std::string line;
    if (format_ == FieldFormat::Json) {
        // Unnumbered lines pass 0, which no record has as its number since they count from 1.
        AppendJsonLine(line, {texts[0], texts[1], texts[2], texts[3], texts[4]},
                       numbers_ ? number : 0);
        return std::copy(line.begin(), line.end() - 1, at);  // its "\n" comes after
    }
    if (numbers_)
        AppendField(line, QString::number(number), format_, true, delimiter_);
    for (std::size_t column = 0; column < texts.size(); ++column)
        AppendField(line, texts[column], format_, column == 0 && !numbers_, delimiter_);
    return std::copy(line.begin(), line.end(), at);
}

char *FilmLines::Write(char *at, const TFilm &film, std::int64_t number)
{
    if (multiByte_ || format_ == FieldFormat::Json) {
        at = WriteSlow(at, film, number);
        *at++ = '\n';
        return at;
    }
    if (numbers_) {
        // 20 characters hold any 64-bit signed number: 19 digits and a sign.
        at = QuoteNumber(at, std::to_chars(at, at + 20, number).ptr);
        *at++ = Separator();
    }
    const auto *const record = reinterpret_cast<const std::uint8_t *>(&film);
    for (const std::size_t offset : TextOffsets) {
        at = WriteText(at, record, offset);
        *at++ = Separator();
    }
    at = QuoteNumber(at, std::to_chars(at, at + 4, int{film.Year} + yearBase_).ptr);
    *at++ = Separator();
    double duration = 0;
    // Copied by bytes, so the read does not depend on how the field is aligned in the record.
    std::memcpy(&duration, &film.Duration, sizeof duration);
    at = WriteDuration(at, duration);
    *at++ = '\n';
    return at;
}
