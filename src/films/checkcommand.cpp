#include "checkcommand.h"

#include "commandline.h"
#include "failure.h"
#include "failurewords.h"
#include "fileslots.h"
#include "film.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "progressbar.h"
#include "recordfilewrite.h"
#include "recordreading.h"
#include "recordstream.h"
#include "textoutput.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

std::unique_ptr<Command> Make() { return std::make_unique<CheckCommand>(); }

// The breaks found so far, their words held until there are enough to write.
struct Findings {
    std::int64_t Records = 0;
    std::int64_t Breaks = 0;
    std::string Report;

    void WriteIfLong(TextOutput &out)
    {
        if (Report.size() > 65536) {
            out.Write(Report);
            Report.clear();
        }
    }
};

// Whether the record breaks the format anywhere Examine looks: the four places looked at
// without a branch each, as most records break nothing.
bool Breaks(const unsigned char *record)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, record + offsetof(TFilm, Duration), sizeof bits);
    return (record[offsetof(TFilm, Title)] > TitleCapacity)
           | (record[offsetof(TFilm, Genre)] > GenreCapacity)
           | (record[offsetof(TFilm, Country)] > CountryCapacity)
           | ((bits & 0x7FF8000000000000) == 0x7FF0000000000000
              && (bits & 0x000FFFFFFFFFFFFF) != 0);
}

// The words for each break of a record that breaks something.
void Examine(const unsigned char *record, std::int64_t number, Findings &findings)
{
    struct Counted {
        std::size_t Offset;
        unsigned Capacity;
        const char *Name;
        const char *Next;
    };
    static constexpr Counted Fields[] = {
        {offsetof(TFilm, Title), TitleCapacity, "title", "the genre"},
        {offsetof(TFilm, Genre), GenreCapacity, "genre", "the country"},
        {offsetof(TFilm, Country), CountryCapacity, "country", "the year"},
    };
    const std::string prefix = "record " + std::to_string(number) + ": ";
    for (const Counted &field : Fields) {
        const unsigned length = record[field.Offset];
        if (length <= field.Capacity)
            continue;
        findings.Report += prefix + field.Name + " length " + std::to_string(length)
                           + " is over the field's " + std::to_string(field.Capacity)
                           + " characters: the text runs into " + field.Next + "\n";
        ++findings.Breaks;
    }
    double duration = 0;
    std::memcpy(&duration, record + offsetof(TFilm, Duration), sizeof duration);
    if (IsSignallingNan(duration)) {
        findings.Report += prefix
                           + "duration is a signalling NaN, which has no text (Invalid floating "
                             "point operation)\n";
        ++findings.Breaks;
    }
}

void CheckRecord(const unsigned char *record, Findings &findings)
{
    ++findings.Records;
    if (Breaks(record))
        Examine(record, findings.Records, findings);
}

// A failure after the breaks found before it.
[[noreturn]] void FailAfterReport(TextOutput &out, Findings &findings, const QString &message,
                                  std::int32_t code)
{
    out.Write(findings.Report);
    out.Flush();
    throw FilmsError(message, code);
}

// A stream to the end of its data, a block at a time; returns the bytes of a partial record
// left at the end.
std::size_t CheckStream(DescriptorSource &stream, Findings &findings, TextOutput &out)
{
    ProgressBar bar("checking", 0);
    RecordBlocks blocks(FilmRecordSize);
    try {
        while (const std::size_t whole = blocks.Fill(stream)) {
            for (std::size_t i = 0; i < whole; ++i)
                CheckRecord(blocks.Record(i), findings);
            blocks.Consume();
            findings.WriteIfLong(out);
            bar.Step(findings.Records);
        }
    } catch (const FilmsError &error) {
        FailAfterReport(out, findings, error.Message(), error.Code);
    }
    bar.Clear();
    return blocks.Left();
}

std::int64_t SizeOf(const host::File &file, const QString &name, Findings &findings,
                    TextOutput &out)
{
    std::int64_t size = 0;
    if (const std::int32_t code = host::FileSize(file, size))
        FailAfterReport(out, findings,
                        FailureMessage(name, QStringLiteral("cannot read its size"), code), code);
    return size;
}

// The slot's records to the end of its whole records, each block's looked at where they lie.
// Raises EInOutError when a read fails.
void CheckRecords(RecordSlot &slot, Findings &findings, TextOutput &out, ProgressBar &bar)
{
    TFilm film{};
    for (;;) {
        std::int64_t taken = 0;  // counted here, so that the count stays in a register
        while (RecordAhead(slot)) {
            const auto *record = reinterpret_cast<const unsigned char *>(TakeRecordInPlace(slot));
            ++taken;
            if (Breaks(record)) [[unlikely]]
                Examine(record, findings.Records + taken, findings);
        }
        findings.Records += taken;
        findings.WriteIfLong(out);
        bar.Step(findings.Records);
        // Past the block, as the slot reads: the next block, a record by itself, or the end.
        const bool atEnd = AtEnd(slot);
        IoCheck();
        if (atEnd)
            return;
        ReadRecord(slot, &film);
        IoCheck();
        CheckRecord(reinterpret_cast<const unsigned char *>(&film), findings);
    }
}

// A regular file through the record slot's read-ahead, to the end of its whole records; returns
// the bytes its size gives after them.
std::size_t CheckFile(const QString &file, RecordInput &input, Findings &findings, TextOutput &out)
{
    // A size that cannot be had fails before any record is read, as it fails the check's end.
    ProgressBar bar("checking", SizeOf(input.File, input.Name, findings, out) / FilmRecordSize);
    ReadingSlot reading;
    RecordSlot &slot = reading.Slot;
    AssignName(slot, file);
    OpenRead(slot, std::exchange(input.File, host::File()), FilmRecordSize);
    try {
        CheckRecords(slot, findings, out, bar);
    } catch (const EInOutError &error) {
        FailAfterReport(out, findings,
                        ReadFailure(input.Name, findings.Records + 1, error.ErrorCode),
                        error.ErrorCode);
    }
    bar.Clear();
    // What the size gives past the slot's position, which the slot found short of a record; a
    // file grown since has no partial record known here.
    std::int64_t position = 0;
    if (const std::int32_t code = host::FilePosition(slot.Handle, position))
        FailAfterReport(out, findings, ReadFailure(input.Name, findings.Records + 1, code), code);
    const std::int64_t left = SizeOf(slot.Handle, input.Name, findings, out) - position;
    return left > 0 && left < FilmRecordSize ? static_cast<std::size_t>(left) : 0;
}

void WriteSummary(TextOutput &out, const QString &name, const Findings &findings)
{
    const std::int64_t records = findings.Records;
    const std::int64_t breaks = findings.Breaks;
    std::string summary = std::to_string(records) + (records == 1 ? " record, " : " records, ");
    summary += breaks == 0 ? std::string("meets the record format")
                           : std::to_string(breaks)
                                 + (breaks == 1 ? " break of the record format"
                                                : " breaks of the record format");
    out.Write(ShownName(name));
    out.Write(": " + summary + "\n");
}

}  // namespace

bool CheckFilms(const QString &file, TextOutput &out)
{
    const bool putBack = PutBackIfCutShort(file);
    RecordInput input;
    OpenRecordInput(file, input);
    Findings findings;
    const std::size_t left = input.Stream ? CheckStream(*input.Stream, findings, out)
                                          : CheckFile(file, input, findings, out);
    if (left != 0) {
        findings.Report += PartialLast(findings.Records, left).toStdString() + "\n";
        ++findings.Breaks;
    }
    if (putBack)
        out.Write(ShownName(file)
                  + QStringLiteral(": a write to it was cut short, and it was put back as it "
                                   "was before that write\n"));
    out.Write(findings.Report);
    WriteSummary(out, input.Name, findings);
    out.Flush();
    return findings.Breaks == 0;
}

const CommandSpec CheckCommand::Spec = {
    "check",
    "FILE",
    "FILE",
    "report every break of the record format",
    "Reports every break of the record format with its record's number, then a summary line; "
    "exits with 1 when there is one. FILE \"-\" is the standard input; a pipe, a FIFO or a device "
    "is read to its end.",
    {},
    "videoteka-films check films.dat",
    FileUse::Reads,
    Make,
};

void CheckCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Reads);
    reader.Operands(0);
}

int CheckCommand::Run(TextOutput &out) { return CheckFilms(file, out) ? 0 : 1; }
