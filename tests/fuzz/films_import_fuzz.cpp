// Any bytes as the source `videoteka-films import` reads: tab-separated, CSV with any delimiter
// the command takes, with or without a header and named columns, or JSON Lines; in UTF-8, behind
// a byte-order mark or in a named encoding; each line's texts encoded into a record. Read whole
// and again in small pieces, the source gives the same lines, texts, records and reasons, and a
// source refused in pieces is refused whole too; nothing but the program's own failure is raised.
// The reader's lines and fields are those of the text split whole by the rules it states.
#include "bytesource.h"
#include "codepage.h"
#include "decodingsource.h"
#include "delimited.h"
#include "film.h"
#include "filmserror.h"
#include "importlines.h"
#include "piecedsource.h"
#include "recordencoder.h"
#include "referencelines.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<const char *, 8> Encodings = {
    "", "", "UTF-8", "UTF-16LE", "UTF-16BE", "windows-1251", "KOI8-R", "Shift_JIS"};

// --columns as a user gives them: by number, and by the header's names.
constexpr std::array<const char *, 4> ColumnLists = {
    "5,4,3,2,1", "1,2,3,4,5,6", "duration,year,country,genre,title",
    "Название фильма,жанр,Страна,Год выпуска,Продолжительность"};

struct Reading {
    ImportStyle Style;
    QString Encoding;
    QChar Separator;
    std::size_t Piece;
};

Reading ReadingOf(std::uint8_t style, std::uint8_t delimiter, std::uint8_t read)
{
    Reading reading;
    ImportStyle &s = reading.Style;
    switch (style & 3) {
    case 0:
        s.Format = FieldFormat::Tsv;
        break;
    case 1:
        s.Format = FieldFormat::Csv;
        break;
    case 2: {
        // Any delimiter the command takes: ASCII other than a quote or a line break.
        const char c = static_cast<char>(delimiter & 0x7F);
        s.Format = FieldFormat::Csv;
        s.Delimiter = c == '"' || c == '\n' || c == '\r' ? ';' : c;
        break;
    }
    default:
        s.Format = FieldFormat::Json;
        break;
    }
    // JSON Lines name their fields: the command takes neither a header nor columns for them.
    if (s.Format != FieldFormat::Json) {
        s.Header = (style & 4) != 0;
        if ((style & 8) != 0)
            s.Columns = QString::fromUtf8(ColumnLists[(delimiter >> 7) | ((read >> 6) & 2)]);
    }
    if ((style & 32) != 0)
        s.YearBase = 1900;
    static const QChar separators[] = {QChar(u'.'), QChar(u','), QChar(u'\u066B'), QChar(u'.')};
    reading.Separator = separators[style >> 6];
    reading.Encoding = QString::fromLatin1(Encodings[read & 7]);
    reading.Piece = 1 + ((read >> 3) & 15);
    return reading;
}

[[noreturn]] void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Transcript {
    bool Refused = false;
    std::string Events;
};

void AppendNumber(std::string &events, long long number)
{
    events += std::to_string(number);
    events.push_back(' ');
}

// Every answer of the import's lines, and of the encoder to their texts, in one text.
Transcript ReadAll(ByteSource &raw, const Reading &reading, const RecordEncoder &encoder)
{
    Transcript transcript;
    std::string &events = transcript.Events;
    try {
        DecodingSource text(raw, reading.Encoding, QStringLiteral("source"));
        ImportLines lines(text, reading.Style);
        std::array<std::string_view, 5> texts;
        std::string why;
        long long lastLine = 0;
        for (;;) {
            const bool more = lines.Next(texts, why);
            if (lines.LineNumber() < lastLine)
                Fail("a line number below the one before");
            lastLine = lines.LineNumber();
            events += more ? "line " : "end ";
            AppendNumber(events, lines.LineNumber());
            AppendNumber(events, static_cast<long long>(lines.Position()));
            if (!why.empty()) {
                for (const std::string_view t : texts) {
                    if (more && !t.empty())
                        Fail("a line that is no film gives texts");
                }
                events += why + "\n";
                if (!more)
                    break;
                continue;
            }
            if (!more)
                break;
            for (const std::string_view t : texts) {
                AppendNumber(events, static_cast<long long>(t.size()));
                events += t;
            }
            TFilm film{};
            const std::optional<FieldProblem> problem = encoder.Encode(texts, film);
            if (!problem) {
                events.append(reinterpret_cast<const char *>(&film), sizeof film);
                events.push_back('\n');
                continue;
            }
            const std::string_view field = texts[static_cast<std::size_t>(problem->Field)];
            events += problem->Why + "\n";
            if (problem->CharacterNotHeld) {
                const std::optional<QString> fitted = encoder.Fitted(
                    QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
                if (fitted && !encoder.Holds(*fitted))
                    Fail("a fitted text has a character the code page lacks");
            }
            if (problem->NotUtf8)
                events += LikelyEncodingHint(field) + "\n";
        }
    } catch (const FilmsError &error) {
        transcript.Refused = true;
        events += error.Message().toStdString();
    }
    return transcript;
}

// The reader's lines of the text as it is, against the same text split whole by the rules.
void CompareWithReference(ByteSource &source, std::string_view text, const ImportStyle &style)
{
    const ReferenceLines expected = ReferenceSplit(text, style.Format, style.Delimiter);
    DelimitedReader reader(source, style.Format, style.Delimiter);
    std::vector<std::string_view> fields;
    std::string error;
    std::size_t index = 0;
    while (reader.Next(fields, error)) {
        if (index == expected.Lines.size())
            Fail("the reader gives a line past the text's last");
        const ReferenceLine &line = expected.Lines[index++];
        if (reader.LineNumber() != line.Number)
            Fail("the reader numbers a line otherwise");
        if (!std::equal(fields.begin(), fields.end(), line.Fields.begin(), line.Fields.end()))
            Fail("the reader gives other fields");
    }
    if (index != expected.Lines.size())
        Fail("the reader ends before the text's last line");
    if (error.empty() != (expected.UnclosedLine == 0))
        Fail("a quoted field never closed is refused, or refused where it is closed");
    if (!error.empty() && reader.LineNumber() != expected.UnclosedLine)
        Fail("the refusal names another line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const Reading reading = ReadingOf(data[0], data[1], data[2]);
    const std::string_view bytes(reinterpret_cast<const char *>(data + 3), size - 3);
    static const std::array<RecordEncoder, 3> encoders = {
        RecordEncoder(AnsiCodePage(), QChar(u'.')), RecordEncoder(AnsiCodePage(), QChar(u',')),
        RecordEncoder(AnsiCodePage(), QChar(u'\u066B'))};
    const RecordEncoder &encoder = encoders[reading.Separator == u'.'   ? 0
                                            : reading.Separator == u',' ? 1
                                                                        : 2];
    TextSource whole(bytes);
    const Transcript all = ReadAll(whole, reading, encoder);
    PiecedSource pieces(bytes, reading.Piece);
    const Transcript pieced = ReadAll(pieces, reading, encoder);
    // Pieces meet a failure of the source only after the lines before it; the whole, at once.
    if (pieced.Refused && !all.Refused) {
        std::fprintf(stderr, "refused in pieces of %zu bytes, not whole:\n%s\n", reading.Piece,
                     pieced.Events.c_str());
        std::abort();
    }
    if (!all.Refused && !pieced.Refused && all.Events != pieced.Events) {
        std::fprintf(stderr, "whole:\n%s\nin pieces of %zu bytes:\n%s\n", all.Events.c_str(),
                     reading.Piece, pieced.Events.c_str());
        std::abort();
    }
    TextSource wholeText(bytes);
    CompareWithReference(wholeText, bytes, reading.Style);
    PiecedSource textPieces(bytes, reading.Piece);
    CompareWithReference(textPieces, bytes, reading.Style);
    return 0;
}
