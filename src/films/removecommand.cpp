/*
 * Takes records out of a file by number or range. Read fills in the file, numbers and wait that
 * Run hands to RemoveFilms. The file is taken for writing before its records are counted, so the
 * numbers are checked while other commands are held off. One refused argument ends the whole call
 * before RemoveRecords is reached.
 */
#include "removecommand.h"

#include "film.h"
#include "filmserror.h"
#include "recordedits.h"
#include "recordnumbers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace {

constexpr std::array RemoveOptionTable = {Option::Wait};

std::unique_ptr<Command> Make() { return std::make_unique<RemoveCommand>(); }

// The numbers of the records named, sorted; each named once.
std::vector<std::int64_t> Gone(const QString &file, const QStringList &numbers, std::int64_t count)
{
    std::vector<std::int64_t> gone;
    for (const QString &text : numbers) {
        // The search starts at 1, so "-3" is not split and is refused whole; "5-7" splits into 5
        // and 7, and "5-" leaves an empty end that is refused.
        const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
        const std::int64_t first = CheckedNumber(
            file, text, dash < 0 ? QStringView(text) : QStringView(text).left(dash), count);
        const std::int64_t last =
            dash < 0 ? first : CheckedNumber(file, text, QStringView(text).sliced(dash + 1), count);
        if (last < first)
            RefuseNumber(file, text, count,
                         QStringLiteral("is a range that ends before it starts"));
        for (std::int64_t n = first; n <= last; ++n)
            gone.push_back(n);
    }
    std::sort(gone.begin(), gone.end());
    // Sorting puts repeats side by side, also those from overlapping ranges: "2 1-3" gives 1, 2,
    // 2, 3 and is refused for 2.
    if (const auto twice = std::adjacent_find(gone.begin(), gone.end()); twice != gone.end())
        throw FilmsError(QStringLiteral("record %1 is named more than once; %2")
                             .arg(*twice)
                             .arg(NothingWritten(file)));
    return gone;
}

}  // namespace

void RemoveFilms(const QString &file, const QStringList &numbers, std::chrono::milliseconds wait)
{
    RecordFileWrite write(file, wait);
    // The division drops a partial last record, so no number can name it.
    RemoveRecords(write, Gone(file, numbers, write.Size() / FilmRecordSize));
}

const CommandSpec RemoveCommand::Spec = {
    "remove",
    "FILE N|N-M...",
    "[--wait SECONDS] FILE N|N-M...",
    "take records out by number or range",
    "Takes the records named out of FILE, by number (from 1) or range N-M, and keeps the others "
    "in their order.",
    RemoveOptionTable,
    "videoteka-films remove films.dat 2 5-7",
    FileUse::Writes,
    Make,
};

void RemoveCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Writes);
    numbers_ = reader.RecordNumbers(std::numeric_limits<qsizetype>::max());
    wait_ = reader.Wait(DefaultWriterWait);
}

int RemoveCommand::Run(TextOutput &)
{
    RemoveFilms(file, numbers_, wait_);
    return 0;
}
