#include "filmlines.h"

#include "codepage.h"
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

bool QuotedInCsv(char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; }

// Moves the field written at [start, end) into quotes, its quotes doubled; returns its new end.
char *Quote(char *start, char *end)
{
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

FilmLines::FilmLines(const CodePage &page, QChar separator, FieldFormat format, bool numbers)
    : separator_(separator), format_(format), numbers_(numbers), multiByte_(page.IsMultiByte())
{
    if (multiByte_)
        return;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        std::string text;
        AppendUtf8(text, page.Decode(&c, 1));
        const auto index = static_cast<std::size_t>(byte);
        std::memcpy(utf8_[index].data(), text.data(), std::min<std::size_t>(text.size(), 3));
        utf8_[index][3] = static_cast<char>(text.size());
        quotes_[index] = std::any_of(text.begin(), text.end(), QuotedInCsv);
    }
}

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
        at += static_cast<unsigned char>(entry[3]);
        quoted = quoted || quotes_[bytes[i]];
    }
    return quoted && format_ == FieldFormat::Csv ? Quote(start, at) : at;
}

char *FilmLines::WriteDuration(char *at, double duration) const
{
    std::array<QChar, NumberTextRoom> chars;
    const int size = PutGeneralNumber(duration, chars.data(), separator_);
    char *const start = at;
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
    if (format_ == FieldFormat::Csv && std::any_of(start, at, QuotedInCsv))
        return Quote(start, at);
    return at;
}

char *FilmLines::WriteSlow(char *at, const TFilm &film)
{
    std::string line;
    for (int column = 0; column < FilmColumnCount; ++column)
        AppendField(line, FilmCellText(film, column, cell_, separator_), format_, column == 0);
    return std::copy(line.begin(), line.end(), at);
}

char *FilmLines::Write(char *at, const TFilm &film, std::int64_t number)
{
    if (numbers_) {
        at = std::to_chars(at, at + 20, number).ptr;
        *at++ = Separator();
    }
    if (multiByte_) {
        at = WriteSlow(at, film);
        *at++ = '\n';
        return at;
    }
    const auto *const record = reinterpret_cast<const std::uint8_t *>(&film);
    for (const std::size_t offset : TextOffsets) {
        at = WriteText(at, record, offset);
        *at++ = Separator();
    }
    at = std::to_chars(at, at + 3, unsigned{film.Year}).ptr;
    *at++ = Separator();
    double duration = 0;
    std::memcpy(&duration, &film.Duration, sizeof duration);
    at = WriteDuration(at, duration);
    *at++ = '\n';
    return at;
}
