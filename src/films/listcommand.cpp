#include "listcommand.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "failure.h"
#include "film.h"
#include "filmlines.h"
#include "filmserror.h"
#include "filmworkbook.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "progressbar.h"
#include "recordfilewrite.h"
#include "recordreading.h"
#include "recordstream.h"
#include "textoutput.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr std::array ListOptionTable = {Option::Csv,      Option::Tsv,     Option::Delimiter,
                                        Option::Json,     Option::Xlsx,    Option::Header,
                                        Option::YearBase, Option::Exact,   Option::Bom,
                                        Option::Numbers,  Option::CodePage};

std::unique_ptr<Command> Make() { return std::make_unique<ListCommand>(); }

std::int32_t CodeOf(const Exception &error)
{
    if (const auto *io = dynamic_cast<const EInOutError *>(&error))
        return io->ErrorCode;
    if (const auto *films = dynamic_cast<const FilmsError *>(&error))
        return films->Code;
    return 0;
}

// A failure met while a record was put out: "<name>: record <number>: <error box text>", the
// lines before it written.
FilmsError PutFailure(TextOutput &out, const QString &name, std::int64_t number,
                      const Exception &error)
{
    out.Flush();
    return FilmsError(QStringLiteral("%1: record %2: %3")
                          .arg(name)
                          .arg(number)
                          .arg(ErrorBoxText(error.Message())),
                      CodeOf(error));
}

// What goes before the first record: a byte-order mark and a header line, when asked; neither
// into a workbook.
void WriteHeading(TextOutput &out, const ListOptions &options)
{
    if (!options.Workbook.isEmpty())
        return;
    if (options.Bom)
        out.Write(std::string_view("\xEF\xBB\xBF"));
    if (!options.Header)
        return;
    out.Write(FilmHeaderLine(options.Format, options.Delimiter, options.Numbers));
}

std::array<QString, FilmColumnCount> WorkbookHeaders()
{
    std::array<QString, FilmColumnCount> headers;
    for (int column = 0; column < FilmColumnCount; ++column)
        headers[std::size_t(column)] = FilmHeaderText(column);
    return headers;
}

// Where each record goes: out as its line, or into the workbook as its row.
class ListedFilms {
public:
    ListedFilms(TextOutput &out, const ListOptions &options)
        : out_(out), yearBase_(options.YearBase), separator_(DecimalSeparator()),
          lines_(AnsiCodePage(), separator_, options.Format, options.Numbers, options.Delimiter,
                 options.YearBase, options.Exact)
    {
        if (!options.Workbook.isEmpty())
            workbook_.emplace(options.Workbook, WorkbookHeaders());
    }

    void Put(const TFilm &film, std::int64_t number)
    {
        if (workbook_)
            PutRow(film);
        else  // in place; a record without texts leaves none of its line there
            out_.Commit(lines_.Write(out_.Room(FilmLines::MostBytes), film, number));
    }

    // After the last record: the lines out, the workbook written.
    void Finish()
    {
        out_.Flush();
        if (workbook_)
            workbook_->Finish();
    }

private:
    static_assert(FilmLines::MostBytes <= TextOutput::MostRoom);

    void PutRow(const TFilm &film)
    {
        std::array<QString, FilmColumnCount> texts;
        for (int column = 0; column < FilmColumnCount; ++column)
            texts[std::size_t(column)] = FilmCellText(film, column, cell_, separator_).toString();
        const int year = int{film.Year} + yearBase_;
        texts[3] = QString::number(year);
        workbook_->AddFilm(texts, year, film.Duration);
    }

    TextOutput &out_;
    int yearBase_;
    QChar separator_;
    FilmLines lines_;
    std::optional<FilmWorkbook> workbook_;
    FilmCellBuffer cell_;
};

// A stream to the end of its data, a block at a time; a partial record at the end fails.
void ListStream(RecordInput &input, ListedFilms &films, TextOutput &out)
{
    ProgressBar bar("listing", 0);
    RecordBlocks blocks(FilmRecordSize);
    TFilm film{};
    std::int64_t number = 0;
    while (const std::size_t whole = blocks.Fill(*input.Stream)) {
        for (std::size_t i = 0; i < whole; ++i) {
            std::memcpy(&film, blocks.Record(i), sizeof film);
            try {
                films.Put(film, number + 1);
            } catch (const Exception &error) {
                throw PutFailure(out, input.Name, number + 1, error);
            }
            bar.Step(++number);
        }
        blocks.Consume();
    }
    bar.Clear();
    out.Flush();
    if (blocks.Left() != 0)
        throw FilmsError(input.Name + QStringLiteral(": ") + PartialLast(number, blocks.Left())
                         + QLatin1Char('.'));
    films.Finish();
}

// The bar's total: only a guess, so a size that cannot be had leaves it unknown, and the
// listing meets any failure of the file itself.
std::int64_t RecordsToCome(const host::File &file)
{
    std::int64_t size = 0;
    if (!ProgressBar::Shown() || host::FileSize(file, size) != host::NoError)
        return 0;
    return size / FilmRecordSize;
}

// A regular file through the record slot, to the end of its whole records as the window lists.
void ListFile(const QString &file, RecordInput &input, bool readsAhead, ListedFilms &films,
              TextOutput &out)
{
    ReadingSlot reading;
    RecordSlot &slot = reading.Slot;
    ProgressBar bar("listing", RecordsToCome(input.File));
    AssignName(slot, file);
    slot.ReadsAhead = readsAhead;
    OpenRead(slot, std::exchange(input.File, host::File()), FilmRecordSize);
    std::int64_t number = 0;
    TFilm film{};
    try {
        ListFilmRecords(slot, film, [&] {
            films.Put(film, number + 1);
            bar.Step(++number);  // only a record whose line is out counts as listed
            return true;
        });
    } catch (const FilmsError &) {
        throw;  // the output failed, not the file
    } catch (const EInOutError &error) {
        bar.Clear();
        out.Flush();
        throw FilmsError(ReadFailure(input.Name, number + 1, error.ErrorCode), error.ErrorCode);
    } catch (const Exception &error) {
        bar.Clear();
        throw PutFailure(out, input.Name, number + 1, error);
    }
    bar.Clear();
    films.Finish();
}

}  // namespace

void ListFilms(const QString &file, const ListOptions &options, TextOutput &out)
{
    PutBackIfCutShort(file);
    RecordInput input;
    OpenRecordInput(file, input);
    // Only once the file is open: a file that fails gets no header either.
    WriteHeading(out, options);
    ListedFilms films(out, options);
    if (input.Stream)
        ListStream(input, films, out);
    else
        ListFile(file, input, options.ReadsAhead, films, out);
}

const CommandSpec ListCommand::Spec = {
    "list",
    "FILE",
    "[--csv|--tsv|--json|--delimiter C|--xlsx OUT] [--header] [--numbers] [--exact] [--bom] "
    "[--year-base N] [--code-page N] FILE",
    "one line per record, as the window's table shows it",
    "Writes one line per whole record: title, genre, country, year and duration, as the window's "
    "table shows them, tab-separated, CSV or JSON Lines, or a workbook with --xlsx. FILE \"-\" is "
    "the standard input; the standard input, a pipe, a FIFO or a device is read to its end.",
    ListOptionTable,
    "videoteka-films list --header --numbers films.dat",
    FileUse::Reads,
    Make,
};

void ListCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Reads);
    reader.Operands(0);
    reader.Format(options_.Format, options_.Delimiter);
    options_.YearBase = reader.YearBase().value_or(0);
    options_.Exact = reader.Given(Option::Exact);
    options_.Bom = reader.Given(Option::Bom);
    options_.Workbook = reader.Text(Option::Xlsx);
    options_.Header = reader.Given(Option::Header);
    options_.Numbers = reader.Given(Option::Numbers);
    codePage = reader.CodePage();
}

int ListCommand::Run(TextOutput &out)
{
    ListFilms(file, options_, out);
    return 0;
}
