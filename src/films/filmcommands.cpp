#include "filmcommands.h"

#include "codepage.h"
#include "commandline.h"
#include "decimalseparator.h"
#include "failure.h"
#include "fileslots.h"
#include "film.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "numbertext.h"
#include "progressbar.h"
#include "recordfilewrite.h"
#include "textoutput.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t RecordSize = sizeof(TFilm);

QString Finished(const Exception &error) { return ErrorBoxText(error.Message()); }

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

QString SlotName(const QString &file) { return file == QLatin1String("-") ? QString() : file; }

std::int64_t RecordsToCome(RecordSlot &slot)
{
    if (!ProgressBar::Shown())
        return 0;
    const std::int32_t count = RecordCount(slot);
    PendingIoCode = 0;  // only a guess for the bar; the listing finds any failure itself
    return count > 0 ? count : 0;
}

void CheckRecord(const unsigned char *record, std::int64_t number, std::string &report,
                 std::int64_t &breaks)
{
    struct Counted {
        std::size_t Offset;
        unsigned Capacity;
        const char *Name;
        const char *Next;
    };
    static constexpr Counted Fields[] = {
        {offsetof(TFilm, Title), 20, "title", "the genre"},
        {offsetof(TFilm, Genre), 20, "genre", "the country"},
        {offsetof(TFilm, Country), 15, "country", "the year"},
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
    const QChar separator = DecimalSeparator();
    std::string line;
    PutBackIfCutShort(file);
    if (options.Header) {
        if (options.Numbers)
            AppendField(line, u"№", options.Format, true);
        for (int column = 0; column < FilmColumnCount; ++column)
            AppendField(line, FilmHeaderText(column), options.Format,
                        column == 0 && !options.Numbers);
        line.push_back('\n');
        out.Write(line);
    }
    ListingSlot listing;
    RecordSlot &slot = listing.Slot;
    try {
        AssignName(slot, SlotName(file));
        slot.ReadsAhead = options.ReadsAhead;
        OpenRead(slot, RecordSize);
        IoCheck();
    } catch (const EInOutError &error) {
        throw FilmsError(file + QStringLiteral(": ") + Finished(error), error.ErrorCode);
    }
    ProgressBar bar("listing", RecordsToCome(slot));
    TFilm film{};
    FilmCellBuffer cell;
    std::int64_t number = 0;
    try {
        ListFilmRecords(slot, film, [&] {
            line.clear();
            if (options.Numbers) {
                line += std::to_string(number + 1);
                line.push_back(options.Format == FieldFormat::Csv ? ',' : '\t');
            }
            for (int column = 0; column < FilmColumnCount; ++column)
                AppendField(line, FilmCellText(film, column, cell, separator), options.Format,
                            column == 0);
            line.push_back('\n');
            out.Write(line);
            bar.Step(++number);  // only a record whose line is out counts as listed
            return true;
        });
    } catch (const FilmsError &) {
        throw;  // the output failed, not the file
    } catch (const Exception &error) {
        bar.Clear();
        out.Flush();  // the lines before it stay written
        throw FilmsError(
            QStringLiteral("%1: record %2: %3").arg(file).arg(number + 1).arg(Finished(error)),
            CodeOf(error));
    }
    bar.Clear();
    out.Flush();
}

bool CheckFilms(const QString &file, TextOutput &out)
{
    const bool putBack = PutBackIfCutShort(file);
    host::File handle;
    const std::int32_t opened =
        file == QLatin1String("-")
            ? host::OpenStandardInput(handle)
            : host::OpenFile(file, host::Access::Read, host::Share::ReadWrite,
                             host::Disposition::OpenExisting, handle);
    if (opened != host::NoError)
        throw FilmsError(file + QStringLiteral(": ") + ErrorBoxText(InOutErrorMessage(opened)),
                         opened);
    struct Closer {
        host::File &Handle;
        ~Closer() { host::CloseFile(Handle); }
    } closer{handle};

    std::int64_t size = 0;
    host::FileSize(handle, size);
    ProgressBar bar("checking", size / RecordSize);
    // Whole records from the block reads of a listing, and what is left of the last one.
    constexpr std::uint32_t BlockRecords = 65536 / RecordSize;
    const auto block = std::make_unique_for_overwrite<unsigned char[]>(BlockRecords * RecordSize);
    std::uint32_t held = 0;
    std::int64_t records = 0;
    std::int64_t breaks = 0;
    std::string report;
    for (;;) {
        std::uint32_t got = 0;
        const std::int32_t code =
            host::ReadFile(handle, block.get() + held, BlockRecords * RecordSize - held, got);
        if (code != host::NoError) {
            out.Write(report);
            out.Flush();
            throw FilmsError(QStringLiteral("%1: record %2: %3")
                                 .arg(file)
                                 .arg(records + 1)
                                 .arg(ErrorBoxText(InOutErrorMessage(code))),
                             code);
        }
        held += got;
        const std::uint32_t whole = held / RecordSize;
        for (std::uint32_t i = 0; i < whole; ++i)
            CheckRecord(block.get() + std::size_t{i} * RecordSize, ++records, report, breaks);
        if (report.size() > 65536) {
            out.Write(report);
            report.clear();
        }
        bar.Step(records);
        if (got == 0)
            break;
        const std::uint32_t left = held - whole * RecordSize;
        std::memmove(block.get(), block.get() + std::size_t{whole} * RecordSize, left);
        held = left;
    }
    if (held != 0) {
        report += "after record " + std::to_string(records) + ": a partial last record of "
                  + std::to_string(held) + (held == 1 ? " byte\n" : " bytes\n");
        ++breaks;
    }
    bar.Clear();
    if (putBack)
        out.Write(file
                  + QStringLiteral(": a write to it was cut short, and it was put back as it "
                                   "was before that write\n"));
    out.Write(report);
    std::string summary = std::to_string(records) + (records == 1 ? " record, " : " records, ");
    summary += breaks == 0 ? std::string("meets the record format")
                           : std::to_string(breaks)
                                 + (breaks == 1 ? " break of the record format"
                                                : " breaks of the record format");
    out.Write(ShownName(file));
    out.Write(": " + summary + "\n");
    out.Flush();
    return breaks == 0;
}
