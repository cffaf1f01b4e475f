/*
 * Lists a record file as text lines or workbook rows, and checks one for breaks of the record
 * format. Both commands first put back a file whose last write was cut short, then open it, and
 * take either a stream, read in blocks of whole records, or a regular file. Listing sends a
 * regular file through a record slot and stops at the first record it cannot read or show;
 * checking reads blocks in both cases, gathers a report and goes on past broken records. Record
 * numbers in messages count from 1, so a failure names the count of finished records plus one.
 */
#include "filmcommands.h"

#include "codepage.h"
#include "commandline.h"
#include "decimalseparator.h"
#include "failure.h"
#include "failurewords.h"
#include "fileslots.h"
#include "film.h"
#include "filmlines.h"
#include "filmserror.h"
#include "filmworkbook.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "numbertext.h"
#include "progressbar.h"
#include "recordfilewrite.h"
#include "recordstream.h"
#include "textoutput.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr auto RecordSize = static_cast<std::uint32_t>(FilmRecordSize);  // as the slot takes it

QString Finished(const Exception &error) { return ErrorBoxText(error.Message()); }

// Keeps the result code when an error is thrown again with a record number in front. An error that
// carries no code gives 0.
std::int32_t CodeOf(const Exception &error)
{
    if (const auto *io = dynamic_cast<const EInOutError *>(&error))
        return io->ErrorCode;
    if (const auto *films = dynamic_cast<const FilmsError *>(&error))
        return films->Code;
    return 0;
}

// A record slot that lets go of its file however the listing ends.
struct ListingSlot {
    RecordSlot Slot;
    ~ListingSlot() { AssignName(Slot, QString()); }
};

std::array<QString, FilmColumnCount> WorkbookHeaders()
{
    std::array<QString, FilmColumnCount> headers;
    for (int column = 0; column < FilmColumnCount; ++column)
        headers[std::size_t(column)] = FilmHeaderText(column);
    return headers;
}

// Here records is the number of whole records before the partial one: 3 and 1 give "after record
// 3: a partial last record of 1 byte".
QString PartialLast(std::int64_t records, std::size_t bytes)
{
    return QStringLiteral("after record %1: a partial last record of %2 %3")
        .arg(records)
        .arg(bytes)
        .arg(bytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
}

// Writes the record's line into the output in place; a record without texts leaves none of it
// there.
void PutLine(TextOutput &out, FilmLines &lines, const TFilm &film, std::int64_t number)
{
    // The line is written straight into the output's room, so the longest line has to fit there.
    // Commit runs after Write has returned, which is why a record that raises halfway adds
    // nothing.
    static_assert(FilmLines::MostBytes <= TextOutput::MostRoom);
    out.Commit(lines.Write(out.Room(FilmLines::MostBytes), film, number));
}

QString ReadFailure(const QString &name, std::int64_t record, std::int32_t code)
{
    return FailureMessage(QStringLiteral("%1: record %2").arg(name).arg(record),
                          QStringLiteral("cannot read"), code);
}

// Needs an open slot. With no bar on show the count is skipped, and a count that fails or is
// negative becomes 0.
std::int64_t RecordsToCome(RecordSlot &slot)
{
    if (!ProgressBar::Shown())
        return 0;
    const std::int32_t count = RecordCount(slot);
    PendingIoCode = 0;  // only a guess for the bar; the listing finds any failure itself
    return count > 0 ? count : 0;
}

// Whether the record breaks the format anywhere CheckRecord looks.
bool Breaks(const unsigned char *record)
{
    // Copied by bytes, since a record inside a block need not be aligned for a 64-bit read.
    std::uint64_t bits = 0;
    std::memcpy(&bits, record + offsetof(TFilm, Duration), sizeof bits);
    // Each text starts with its length byte, which is compared with the field's capacity. The mask
    // keeps the exponent and the top fraction bit: 0x7FF0000000000001 matches with a nonzero
    // fraction and is a signalling NaN, an infinity has a zero fraction, and a quiet NaN has the
    // top bit set. These tests have to stay in step with CheckRecord, which is called only for
    // records that fail here.
    return (record[offsetof(TFilm, Title)] > TitleCapacity)
           | (record[offsetof(TFilm, Genre)] > GenreCapacity)
           | (record[offsetof(TFilm, Country)] > CountryCapacity)
           | ((bits & 0x7FF8000000000000) == 0x7FF0000000000000
              && (bits & 0x000FFFFFFFFFFFFF) != 0);
}

// Appends one line to the report for each break and counts it, so a single record can add up to
// four to breaks. The count is of breaks, not of broken records.
void CheckRecord(const unsigned char *record, std::int64_t number, std::string &report,
                 std::int64_t &breaks)
{
    struct Counted {
        std::size_t Offset;
        unsigned Capacity;
        const char *Name;
        const char *Next;
    };
    // Next names the field that follows in the record, into which an overlong text runs.
    static constexpr Counted Fields[] = {
        {offsetof(TFilm, Title), TitleCapacity, "title", "the genre"},
        {offsetof(TFilm, Genre), GenreCapacity, "genre", "the country"},
        {offsetof(TFilm, Country), CountryCapacity, "country", "the year"},
    };
    for (const Counted &field : Fields) {
        const unsigned length = record[field.Offset];
        if (length <= field.Capacity)
            continue;
        report += "record " + std::to_string(number) + ": " + field.Name + " length "
                  + std::to_string(length) + " is over the field's "
                  + std::to_string(field.Capacity) + " characters: the text runs into " + field.Next
                  + "\n";
        ++breaks;
    }
    double duration = 0;
    std::memcpy(&duration, record + offsetof(TFilm, Duration), sizeof duration);
    if (IsSignallingNan(duration)) {
        report += "record " + std::to_string(number)
                  + ": duration is a signalling NaN, which has no text "
                    "(Invalid floating point operation)\n";
        ++breaks;
    }
}

}  // namespace

void ListFilms(const QString &file, const ListOptions &options, TextOutput &out)
{
    // Comes before the open, so that the listing reads the file as it was put back.
    PutBackIfCutShort(file);
    RecordInput input;
    OpenRecordInput(file, input);
    // Only once the file is open: a file that fails gets no header either.
    if (options.Bom && options.Workbook.isEmpty())
        out.Write(std::string_view("\xEF\xBB\xBF"));
    if (options.Header && options.Workbook.isEmpty()) {
        std::string line;
        // The number's column, when there is one, is the first field of the line, so the title is
        // marked as first only without it.
        if (options.Numbers)
            AppendField(line, u"№", options.Format, true, options.Delimiter);
        for (int column = 0; column < FilmColumnCount; ++column)
            AppendField(line, FilmHeaderText(column), options.Format,
                        column == 0 && !options.Numbers, options.Delimiter);
        line.push_back('\n');
        out.Write(line);
    }
    const QChar separator = DecimalSeparator();
    FilmLines lines(AnsiCodePage(), separator, options.Format, options.Numbers, options.Delimiter,
                    options.YearBase, options.Exact);
    std::optional<FilmWorkbook> workbook;
    if (!options.Workbook.isEmpty())
        workbook.emplace(options.Workbook, WorkbookHeaders());
    FilmCellBuffer cell;
    // Each record goes out as its line, or into the workbook as its row.
    const auto put = [&](const TFilm &film, std::int64_t number) {
        if (!workbook) {
            PutLine(out, lines, film, number);
            return;
        }
        std::array<QString, FilmColumnCount> texts;
        for (int column = 0; column < FilmColumnCount; ++column)
            texts[std::size_t(column)] = FilmCellText(film, column, cell, separator).toString();
        // The cell text of the year knows nothing of the base, so it is replaced: a stored 95 with
        // a base of 1900 goes out as 1995, both as text and as a number.
        const int year = int{film.Year} + options.YearBase;
        texts[3] = QString::number(year);
        workbook->AddFilm(texts, year, film.Duration);
    };
    // Counts the records already put out, so the one at work is number + 1 wherever a failure is
    // worded.
    std::int64_t number = 0;
    TFilm film{};
    // Returns the error and leaves the throw to the caller. It carries on the code of the
    // original, so that code survives the new wording.
    const auto fail = [&](const Exception &error) {
        out.Flush();  // the lines before it stay written
        return FilmsError(QStringLiteral("%1: record %2: %3")
                              .arg(input.Name)
                              .arg(number + 1)
                              .arg(Finished(error)),
                          CodeOf(error));
    };
    if (input.Stream) {
        // A stream's length is not known beforehand, so the bar gets a total of 0.
        ProgressBar bar("listing", 0);
        RecordBlocks blocks(RecordSize);
        // Fill gives the number of whole records ready and ends the loop with 0. Consume follows
        // once they are all put out, and the bytes of an unfinished record remain in Left.
        while (const std::size_t whole = blocks.Fill(*input.Stream)) {
            for (std::size_t i = 0; i < whole; ++i) {
                std::memcpy(&film, blocks.Record(i), RecordSize);
                try {
                    put(film, number + 1);
                } catch (const Exception &error) {
                    throw fail(error);
                }
                bar.Step(++number);
            }
            blocks.Consume();
        }
        bar.Clear();
        out.Flush();
        // The whole records are already flushed when a partial last one fails the listing. The
        // throw comes before Finish, so the workbook is not finished in that case.
        if (blocks.Left() != 0)
            throw FilmsError(input.Name + QStringLiteral(": ") + PartialLast(number, blocks.Left())
                             + QLatin1Char('.'));
        if (workbook)
            workbook->Finish();
        return;
    }
    ListingSlot listing;
    RecordSlot &slot = listing.Slot;
    AssignName(slot, file);
    slot.ReadsAhead = options.ReadsAhead;
    // Hands the open file over to the slot and leaves an empty File in input, so that the two do
    // not both hold it. The slot's name and ReadsAhead are set before this.
    OpenRead(slot, std::exchange(input.File, host::File()), RecordSize);
    // The count needs the slot open, so the bar is made after OpenRead.
    ProgressBar bar("listing", RecordsToCome(slot));
    try {
        ListFilmRecords(slot, film, [&] {
            put(film, number + 1);
            bar.Step(++number);  // only a record whose line is out counts as listed
            return true;
        });
    } catch (const FilmsError &) {
        throw;  // the output failed, not the file
    } catch (const EInOutError &error) {
        // A failed read is worded as such with its record, unlike a record that was read but has
        // no text, which goes through fail below.
        bar.Clear();
        out.Flush();
        throw FilmsError(ReadFailure(input.Name, number + 1, error.ErrorCode), error.ErrorCode);
    } catch (const Exception &error) {
        bar.Clear();
        throw fail(error);
    }
    bar.Clear();
    out.Flush();
    // Reached only when the listing ran to its end, so a failed one does not finish its workbook.
    if (workbook)
        workbook->Finish();
}

bool CheckFilms(const QString &file, TextOutput &out)
{
    // Remembered here, because the note about it is written with the results further down.
    const bool putBack = PutBackIfCutShort(file);
    RecordInput input;
    OpenRecordInput(file, input);
    // Stays 0 for a stream, which has no size to ask for, and the bar's total is then 0 too.
    std::int64_t size = 0;
    if (!input.Stream) {
        if (const std::int32_t code = host::FileSize(input.File, size))
            throw FilmsError(
                FailureMessage(input.Name, QStringLiteral("cannot read its size"), code), code);
    }
    // The division drops a partial last record, which is reported apart after the loop.
    ProgressBar bar("checking", size / RecordSize);
    std::int64_t records = 0;
    std::int64_t breaks = 0;
    std::string report;
    // A regular file through the host's reads, so that a failure names its record.
    struct FileSource : ByteSource {
        RecordInput &Input;
        // A reference to the running count in CheckFilms, so a failed read sees its value at that
        // moment.
        const std::int64_t &Records;
        explicit FileSource(RecordInput &input, const std::int64_t &records)
            : Input(input), Records(records)
        {
        }
        std::size_t Read(char *buffer, std::size_t room) override
        {
            std::uint32_t got = 0;
            const std::int32_t code =
                host::ReadFile(Input.File, buffer, static_cast<std::uint32_t>(room), got);
            // Records holds what was counted before this fill, so the message names the first
            // record not yet checked.
            if (code != host::NoError)
                throw FilmsError(ReadFailure(Input.Name, Records + 1, code), code);
            return got;
        }
    } fileSource(input, records);
    ByteSource &source = input.Stream ? static_cast<ByteSource &>(*input.Stream) : fileSource;
    RecordBlocks blocks(RecordSize);
    try {
        while (const std::size_t whole = blocks.Fill(source)) {
            // Most records break nothing: the four places looked at without a branch each, and
            // the words made only for a record that breaks something.
            for (std::size_t i = 0; i < whole; ++i) {
                // The index starts at 0 and records still excludes this block: after 1000 records,
                // index 4 is record 1005. The count is raised only after the loop for that reason.
                if (Breaks(blocks.Record(i)))
                    CheckRecord(blocks.Record(i), records + std::int64_t(i) + 1, report, breaks);
            }
            records += std::int64_t(whole);
            blocks.Consume();
            // Written out in pieces, so that a file with very many breaks does not keep its whole
            // report in memory.
            if (report.size() > 65536) {
                out.Write(report);
                report.clear();
            }
            bar.Step(records);
        }
    } catch (const FilmsError &) {
        // The breaks found before the failure are still shown, then the error goes on to the
        // caller.
        out.Write(report);
        out.Flush();
        throw;
    }
    // A partial last record counts as one break here and does not raise, where listing the same
    // stream fails.
    if (blocks.Left() != 0) {
        report += PartialLast(records, blocks.Left()).toStdString() + "\n";
        ++breaks;
    }
    bar.Clear();
    if (putBack)
        out.Write(ShownName(file)
                  + QStringLiteral(": a write to it was cut short, and it was put back as it "
                                   "was before that write\n"));
    out.Write(report);
    // Three records with one break end as "3 records, 1 break of the record format".
    std::string summary = std::to_string(records) + (records == 1 ? " record, " : " records, ");
    summary += breaks == 0 ? std::string("meets the record format")
                           : std::to_string(breaks)
                                 + (breaks == 1 ? " break of the record format"
                                                : " breaks of the record format");
    out.Write(ShownName(input.Name));
    out.Write(": " + summary + "\n");
    out.Flush();
    return breaks == 0;
}
