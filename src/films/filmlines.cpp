#include "filmlines.h"

#include "codepage.h"
#include "numbertext.h"
#include "textoutput.h"

#include <charconv>
#include <cstring>

namespace {

constexpr std::size_t TextOffsets[] = {offsetof(TFilm, Title), offsetof(TFilm, Genre),
                                       offsetof(TFilm, Country)};

bool QuotedInCsv(char c) { return c == ',' || c == '"' || c == '\n' || c == '\r'; }

// Puts `field` (UTF-8) into `out` as a CSV field: quoted, its quotes doubled, when it needs it.
void AppendCsv(std::string &out, std::string_view field, bool needsQuotes)
{
    if (!needsQuotes) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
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
        std::array<char, 4> &entry = utf8_[static_cast<std::size_t>(byte)];
        std::memcpy(entry.data(), text.data(), std::min<std::size_t>(text.size(), 3));
        entry[3] = static_cast<char>(text.size());
        for (const char unit : text)
            quotes_[static_cast<std::size_t>(byte)] =
                quotes_[static_cast<std::size_t>(byte)] || QuotedInCsv(unit);
    }
}

void FilmLines::AppendText(std::string &out, const std::uint8_t *record, std::size_t offset) const
{
    // Cut at the record's end, as the window's cell text is.
    const std::size_t count = std::min<std::size_t>(record[offset], sizeof(TFilm) - offset - 1);
    const std::uint8_t *const bytes = record + offset + 1;
    bool needsQuotes = false;
    if (format_ == FieldFormat::Csv) {
        for (std::size_t i = 0; i < count; ++i)
            needsQuotes = needsQuotes || quotes_[bytes[i]];
    }
    std::string quoted;
    std::string &into = needsQuotes ? quoted : out;
    const std::size_t old = into.size();
    // Room for three bytes a character: each entry is copied whole and the end moved by its length.
    into.resize(old + count * 3 + 1);
    char *at = into.data() + old;
    for (std::size_t i = 0; i < count; ++i) {
        const std::array<char, 4> &entry = utf8_[bytes[i]];
        std::memcpy(at, entry.data(), 3);
        at += static_cast<unsigned char>(entry[3]);
    }
    into.resize(static_cast<std::size_t>(at - into.data()));
    if (needsQuotes)
        AppendCsv(out, quoted, true);
}

void FilmLines::AppendDuration(std::string &out, double duration) const
{
    std::array<QChar, NumberTextRoom> chars;
    const int size = PutGeneralNumber(duration, chars.data(), separator_);
    bool ascii = true;
    for (int i = 0; i < size; ++i)
        ascii = ascii && chars[static_cast<std::size_t>(i)].unicode() < 0x80;
    std::string text;
    std::string &into = format_ == FieldFormat::Csv || !ascii ? text : out;
    if (ascii) {
        for (int i = 0; i < size; ++i)
            into.push_back(static_cast<char>(chars[static_cast<std::size_t>(i)].unicode()));
    } else {
        AppendUtf8(into, QStringView(chars.data(), size));
    }
    if (&into == &out)
        return;
    if (format_ == FieldFormat::Tsv) {
        out += text;
        return;
    }
    bool needsQuotes = false;
    for (const char c : text)
        needsQuotes = needsQuotes || QuotedInCsv(c);
    AppendCsv(out, text, needsQuotes);
}

void FilmLines::AppendSlow(std::string &out, const TFilm &film)
{
    for (int column = 0; column < FilmColumnCount; ++column)
        AppendField(out, FilmCellText(film, column, cell_, separator_), format_, column == 0);
}

void FilmLines::Append(std::string &out, const TFilm &film, std::int64_t number)
{
    if (numbers_) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        out.append(digits, end);
        Separate(out);
    }
    if (multiByte_) {
        AppendSlow(out, film);
        out.push_back('\n');
        return;
    }
    const auto *const record = reinterpret_cast<const std::uint8_t *>(&film);
    for (std::size_t i = 0; i < std::size(TextOffsets); ++i) {
        if (i != 0)
            Separate(out);
        AppendText(out, record, TextOffsets[i]);
    }
    Separate(out);
    char year[4];
    out.append(year, std::to_chars(year, year + sizeof year, unsigned{film.Year}).ptr);
    Separate(out);
    double duration = 0;
    std::memcpy(&duration, &film.Duration, sizeof duration);
    AppendDuration(out, duration);
    out.push_back('\n');
}
