// Any bytes as film records, listed as `videoteka-films list` writes them (tab-separated, CSV
// with any delimiter the command takes, JSON Lines; a header, numbers, exact durations, years
// from a base, a byte-order mark), carried as UTF-8, UTF-16 behind its mark or named, or the code
// page's own encoding, read back as `import` reads them and encoded into records, and listed
// again: the second listing is the first, byte for byte. A record whose texts a list cannot
// carry is left out: one whose characters the code page does not give back, tabs and line breaks
// in tab-separated texts, a signalling NaN, which has no text.
#include "bytesource.h"
#include "codepage.h"
#include "decodingsource.h"
#include "delimited.h"
#include "exceptions.h"
#include "film.h"
#include "filmlines.h"
#include "filmserror.h"
#include "importlines.h"
#include "piecedsource.h"
#include "recordencoder.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ListForm {
    FieldFormat Format = FieldFormat::Tsv;
    char Delimiter = ',';
    bool Header = false;
    bool Numbers = false;
    bool Exact = false;
    bool Bom = false;
    int YearBase = 0;
    QChar Separator = u'.';
};

enum class Carrier { Utf8, Utf16LeMarked, Utf16BeMarked, Utf16LeNamed, Utf16BeNamed, CodePage };

struct Carriage {
    Carrier Way = Carrier::Utf8;
    std::size_t Piece = 0;  // 0: the whole text at one read
};

ListForm FormOf(std::uint8_t form, std::uint8_t delimiter, std::uint8_t carriage)
{
    ListForm list;
    switch (form & 3) {
    case 0:
        list.Format = FieldFormat::Tsv;
        break;
    case 1:
        list.Format = FieldFormat::Csv;
        break;
    case 2: {
        // Any delimiter the command takes: ASCII other than a quote or a line break.
        const char c = static_cast<char>(delimiter & 0x7F);
        list.Format = FieldFormat::Csv;
        list.Delimiter = c == '"' || c == '\n' || c == '\r' ? ';' : c;
        break;
    }
    default:
        list.Format = FieldFormat::Json;
        break;
    }
    list.Header = (form & 4) != 0 && list.Format != FieldFormat::Json;
    list.Numbers = (form & 8) != 0;
    list.Exact = (form & 16) != 0;
    list.Bom = (form & 32) != 0;
    list.YearBase = (form & 64) != 0 ? 1900 : 0;
    static const QChar separators[] = {QChar(u'.'), QChar(u','), QChar(u'\u066B'), QChar(u'.')};
    list.Separator = separators[(carriage >> 3) & 3];
    return list;
}

Carriage CarriageOf(std::uint8_t carriage)
{
    static constexpr Carrier Ways[] = {Carrier::Utf8,          Carrier::Utf8,
                                       Carrier::Utf16LeMarked, Carrier::Utf16BeMarked,
                                       Carrier::Utf16LeNamed,  Carrier::Utf16BeNamed,
                                       Carrier::CodePage,      Carrier::CodePage};
    return {Ways[carriage & 7], static_cast<std::size_t>(carriage >> 5)};
}

// A record from the input's bytes, its lengths within the fields so that its texts are what a
// record made by the program holds.
TFilm RecordAt(const std::uint8_t *bytes)
{
    TFilm film{};
    std::memcpy(&film, bytes, sizeof film);
    film.Title[0] %= TitleCapacity + 1;
    film.Genre[0] %= GenreCapacity + 1;
    film.Country[0] %= CountryCapacity + 1;
    return film;
}

// Whether a counted text comes back from its characters: the page decodes its bytes to
// characters it has bytes for, as many as the field holds, and the format can carry them.
bool TextComesBack(const std::uint8_t *field, std::size_t capacity, FieldFormat format)
{
    const CodePage &page = AnsiCodePage();
    const QString text = page.Decode(reinterpret_cast<const char *>(field + 1), field[0]);
    if (text.contains(QChar(0xFFFD)))
        return false;
    const QByteArray again = page.Encode(text);
    if (std::size_t(again.size()) > capacity
        || page.Decode(again.constData(), std::size_t(again.size())) != text)
        return false;
    // Tab-separated fields are taken as they are, with nothing to quote a tab or a line break.
    return format != FieldFormat::Tsv || (!text.contains(u'\t') && !text.contains(u'\n'));
}

bool CanBeCarried(const TFilm &film, FieldFormat format)
{
    return FilmTextsCanBeMade(film) && TextComesBack(film.Title, TitleCapacity, format)
           && TextComesBack(film.Genre, GenreCapacity, format)
           && TextComesBack(film.Country, CountryCapacity, format);
}

// What `list` writes for the records, with the options of the form.
std::string Listing(const std::vector<TFilm> &films, const ListForm &form)
{
    std::string listing;
    if (form.Bom)
        listing = "\xEF\xBB\xBF";
    if (form.Header)
        listing += FilmHeaderLine(form.Format, form.Delimiter, form.Numbers);
    FilmLines lines(AnsiCodePage(), form.Separator, form.Format, form.Numbers, form.Delimiter,
                    form.YearBase, form.Exact);
    std::vector<char> line(FilmLines::MostBytes);
    std::int64_t number = 0;
    for (const TFilm &film : films) {
        const char *const end = lines.Write(line.data(), film, ++number);
        listing.append(line.data(), static_cast<std::size_t>(end - line.data()));
    }
    return listing;
}

// The code page's own encoding as Qt names it.
QByteArray CodePageEncoding()
{
    const int number = AnsiCodePage().Number();
    switch (number) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "EUC-KR";
    case 950:
        return "Big5";
    default:
        return "windows-" + QByteArray::number(number);
    }
}

struct Carried {
    std::string Bytes;
    QString Encoding;  // as --encoding names it
};

// The listing as a spreadsheet or an editor saves it again; UTF-8 as it is where the encoding
// does not hold every character.
Carried Carry(const std::string &listing, Carrier way)
{
    if (way == Carrier::Utf8)
        return {listing, QString()};
    std::string_view body = listing;
    if (body.starts_with("\xEF\xBB\xBF"))
        body.remove_prefix(3);  // the UTF-8 mark goes, another encoding's takes its place
    const QString text = QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size()));
    const bool le = way == Carrier::Utf16LeMarked || way == Carrier::Utf16LeNamed;
    const QByteArray name = way == Carrier::CodePage ? CodePageEncoding()
                            : le                     ? QByteArray("UTF-16LE")
                                                     : QByteArray("UTF-16BE");
    QStringEncoder encoder(name.constData());
    if (!encoder.isValid())
        return {listing, QString()};
    const QByteArray bytes = encoder(text);
    QStringDecoder decoder(name.constData());
    if (encoder.hasError() || decoder(bytes) != text || decoder.hasError())
        return {listing, QString()};
    std::string carried(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (way == Carrier::Utf16LeMarked || way == Carrier::Utf16BeMarked)
        return {(le ? "\xFF\xFE" : "\xFE\xFF") + carried, QString()};
    return {carried, QString::fromLatin1(name)};
}

const RecordEncoder &EncoderFor(QChar separator)
{
    static const RecordEncoder point(AnsiCodePage(), QChar(u'.'));
    static const RecordEncoder comma(AnsiCodePage(), QChar(u','));
    static const RecordEncoder arabic(AnsiCodePage(), QChar(u'\u066B'));
    return separator == u'.' ? point : separator == u',' ? comma : arabic;
}

[[noreturn]] void Fail(const std::string &what, const std::string &listing)
{
    std::fprintf(stderr, "%s\nthe listing:\n%s\n", what.c_str(), listing.c_str());
    std::abort();
}

// The records `import` makes of the carried listing; every line must be a film.
std::vector<TFilm> Import(const Carried &carried, const ListForm &form, std::size_t piece,
                          const std::string &listing)
{
    std::unique_ptr<ByteSource> source;
    if (piece == 0)
        source = std::make_unique<TextSource>(carried.Bytes);
    else
        source = std::make_unique<PiecedSource>(carried.Bytes, piece);
    ImportStyle style;
    style.Format = form.Format;
    style.Delimiter = form.Delimiter;
    style.Header = form.Header;
    // Numbers without a header: the columns after them, by number.
    if (form.Numbers && !form.Header && form.Format != FieldFormat::Json)
        style.Columns = QStringLiteral("2,3,4,5,6");
    if (form.YearBase != 0)
        style.YearBase = form.YearBase;
    const RecordEncoder &encoder = EncoderFor(form.Separator);
    std::vector<TFilm> films;
    try {
        DecodingSource text(*source, carried.Encoding, QStringLiteral("listing"));
        ImportLines lines(text, style);
        std::array<std::string_view, 5> texts;
        std::string why;
        for (;;) {
            const bool more = lines.Next(texts, why);
            if (!why.empty())
                Fail("line " + std::to_string(lines.LineNumber()) + ": " + why, listing);
            if (!more)
                break;
            TFilm film{};
            if (const auto problem = encoder.Encode(texts, film))
                Fail("line " + std::to_string(lines.LineNumber()) + ": " + FieldName(problem->Field)
                         + ": " + problem->Why,
                     listing);
            films.push_back(film);
        }
    } catch (const FilmsError &error) {
        Fail("refused: " + error.Message().toStdString(), listing);
    }
    return films;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const ListForm form = FormOf(data[0], data[1], data[2]);
    const Carriage carriage = CarriageOf(data[2]);
    std::vector<TFilm> films;
    for (std::size_t at = 3; at + sizeof(TFilm) <= size; at += sizeof(TFilm)) {
        const TFilm film = RecordAt(data + at);
        if (CanBeCarried(film, form.Format)) {
            films.push_back(film);
            continue;
        }
        // A signalling NaN stops a listing: its line raises before any of it is kept.
        if (!FilmTextsCanBeMade(film)) {
            FilmLines lines(AnsiCodePage(), form.Separator, form.Format, form.Numbers,
                            form.Delimiter, form.YearBase, form.Exact);
            std::vector<char> line(FilmLines::MostBytes);
            bool raised = false;
            try {
                lines.Write(line.data(), film, 1);
            } catch (const EInvalidOp &) {
                raised = true;
            }
            if (!raised)
                std::abort();
        }
    }
    const std::string first = Listing(films, form);
    const std::vector<TFilm> back = Import(Carry(first, carriage.Way), form, carriage.Piece, first);
    if (back.size() != films.size())
        Fail(std::to_string(films.size()) + " records listed, " + std::to_string(back.size())
                 + " read back",
             first);
    const std::string second = Listing(back, form);
    if (second != first)
        Fail("listed again:\n" + second, first);
    return 0;
}
