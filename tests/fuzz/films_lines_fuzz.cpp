// Any bytes as film records, written as `videoteka-films list` writes their lines, against the
// window's cell texts joined as AppendField joins them; and the same bytes as a text read by the
// import's reader, tab-separated and CSV, each line of five fields encoded as a record.
#include "bytesource.h"
#include "codepage.h"
#include "delimited.h"
#include "exceptions.h"
#include "film.h"
#include "filmlines.h"
#include "recordencoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One byte picks the whole setup: the remainder by 3 gives the separator, bit 4 CSV, bit 8
// numbers. For 13, 13 % 3 = 1 is the comma, and both bits are set, so the lines are numbered CSV
// with decimal commas.
void CompareLines(const std::uint8_t *data, std::size_t size, std::uint8_t choice)
{
    static const QChar separators[] = {QChar(u'.'), QChar(u','), QChar(u'\u066B')};
    const QChar separator = separators[choice % 3];
    const FieldFormat format = (choice & 4) != 0 ? FieldFormat::Csv : FieldFormat::Tsv;
    const bool numbers = (choice & 8) != 0;
    FilmLines lines(AnsiCodePage(), separator, format, numbers);
    FilmCellBuffer cell;
    std::vector<char> written(FilmLines::MostBytes);
    // Leftover bytes too few for a record are ignored. The number also advances past records
    // skipped by continue, so it is the record's place in the input.
    for (std::size_t at = 0, number = 1; at + sizeof(TFilm) <= size;
         at += sizeof(TFilm), ++number) {
        TFilm film{};
        // Copied because data + at need not be aligned for a TFilm.
        std::memcpy(&film, data + at, sizeof film);
        // Here Write has to raise EInvalidOp; returning normally aborts. The same FilmLines then
        // goes on to the next record, so a raise must leave it usable.
        if (!FilmTextsCanBeMade(film)) {
            bool raised = false;
            try {
                lines.Write(written.data(), film, static_cast<std::int64_t>(number));
            } catch (const EInvalidOp &) {
                raised = true;
            }
            if (!raised)
                std::abort();
            continue;
        }
        std::string expected;
        // The number brings its own delimiter, since column 0 is passed to AppendField as the
        // first field either way.
        if (numbers)
            expected = std::to_string(number) + (format == FieldFormat::Csv ? "," : "\t");
        for (int column = 0; column < FilmColumnCount; ++column)
            AppendField(expected, FilmCellText(film, column, cell, separator), format, column == 0);
        expected += '\n';
        const char *const end =
            lines.Write(written.data(), film, static_cast<std::int64_t>(number));
        // The length comes from the returned end, so zero bytes inside a text are compared too.
        if (std::string_view(written.data(), static_cast<std::size_t>(end - written.data()))
            != expected) {
            std::fprintf(stderr, "record %zu: the line differs from the cell texts\n", number);
            std::abort();
        }
    }
}

void ReadAsText(const std::uint8_t *data, std::size_t size, FieldFormat format)
{
    static const RecordEncoder encoder(AnsiCodePage(), QChar(u'.'));
    TextSource source(std::string_view(reinterpret_cast<const char *>(data), size));
    DelimitedReader reader(source, format);
    std::vector<std::string_view> fields;
    std::string error;
    std::size_t taken = 0;
    // The error is not examined: input the reader turns down is an ordinary end of the loop.
    while (reader.Next(fields, error)) {
        for (const std::string_view field : fields)
            taken += field.size();
        // The total runs over all lines and is never reset, so bytes handed out twice can push it
        // past size.
        if (taken > size)
            std::abort();  // fields are views of the text, never more of it
        if (fields.size() == FilmColumnCount) {
            TFilm film{};
            // The result is dropped, as a refused field is no failure here.
            encoder.Encode({fields[0], fields[1], fields[2], fields[3], fields[4]}, film);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // CompareLines takes data[0] as its choice, so one byte must exist.
    if (size == 0)
        return 0;
    CompareLines(data + 1, size - 1, data[0]);
    ReadAsText(data, size, FieldFormat::Tsv);
    ReadAsText(data, size, FieldFormat::Csv);
    return 0;
}
