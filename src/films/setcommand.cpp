/*
 * Replaces chosen fields of one record in place. Read fills the command's members from the
 * options, Run hands them to SetFilm, and SetFilm converts the new texts, begins the write, reads
 * the old record, overlays the named fields and puts the record back. Throughout, a field counts
 * as named when its entry in the text array holds a value.
 */
#include "setcommand.h"

#include "filefailure.h"
#include "fileslots.h"
#include "film.h"
#include "filmserror.h"
#include "filmtexts.h"
#include "recordedits.h"
#include "recordnumbers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array SetOptionTable = {Option::Title, Option::Genre,    Option::Country,
                                       Option::Year,  Option::Duration, Option::YearBase,
                                       Option::Wait,  Option::CodePage};

std::unique_ptr<Command> Make() { return std::make_unique<SetCommand>(); }

// The named fields' bytes; fields not named take texts that always encode.
TFilm ChangedFields(const QString &file, const FieldTexts &texts, std::optional<int> yearBase)
{
    // The conversion takes all five columns, so fields not named need fillers. The year's filler
    // is the base itself, the lowest year TakeYearBase accepts: 1900 for base 1900, or 0 without a
    // base. CopyNamed leaves the fillers behind.
    std::array<QString, FilmColumnCount> full = {QString(), QString(), QString(),
                                                 QString::number(yearBase.value_or(0)),
                                                 QStringLiteral("0")};
    for (std::size_t i = 0; i < FilmColumnCount; ++i)
        if (texts[i])
            full[i] = *texts[i];
    QString why;
    const std::optional<TFilm> made = FilmFromTexts(full, yearBase, why);
    if (!made)
        throw FilmsError(QStringLiteral("%1; %2").arg(why, NothingWritten(file)));
    return *made;
}

// Copies a counted text (its length byte and its characters) from one field into another.
void CopyCounted(const std::uint8_t *from, std::uint8_t *into, std::size_t capacity)
{
    into[0] = from[0];
    // Bytes past the new text stay as they were: "Up" over "Alien" sets the length to 2 and leaves
    // "ien" after it.
    std::memcpy(into + 1, from + 1, std::min<std::size_t>(from[0], capacity));
}

void CopyNamed(const TFilm &changed, const FieldTexts &texts, TFilm &film)
{
    if (texts[0])
        CopyCounted(changed.Title, film.Title, TitleCapacity);
    if (texts[1])
        CopyCounted(changed.Genre, film.Genre, GenreCapacity);
    if (texts[2])
        CopyCounted(changed.Country, film.Country, CountryCapacity);
    if (texts[3])
        film.Year = changed.Year;
    if (texts[4])
        film.Duration = changed.Duration;
}

}  // namespace

void SetFilm(const QString &file, const QString &number, const FieldTexts &texts,
             std::chrono::milliseconds wait, std::optional<int> yearBase)
{
    // Converted before the write begins, so a text that cannot be stored is refused without
    // touching the record file.
    const TFilm changed = ChangedFields(file, texts, yearBase);
    RecordFileWrite write(file, wait);
    // The whole-number division leaves a partial record at the end out of the count. Numbers start
    // at 1 and offsets at 0, so record 3 begins at 2 * FilmRecordSize.
    const std::int64_t at =
        (CheckedNumber(file, number, number, write.Size() / FilmRecordSize) - 1) * FilmRecordSize;
    TFilm film{};
    std::uint32_t got = 0;
    CheckFileCall(file, host::ReadFileAt(write.File(), at, &film, sizeof film, got));
    if (got != sizeof film)
        ThrowFileFailure(file, ShortRecord);
    // The record just read is the one written back, which is how everything not named survives.
    CopyNamed(changed, texts, film);
    RewriteRecord(write, at, film);
}

const CommandSpec SetCommand::Spec = {
    "set",
    "FILE N [--title T] [--genre G] [--country C] [--year Y] [--duration D]",
    "FILE N [--title T] [--genre G] [--country C] [--year Y] [--duration D] [--year-base N] "
    "[--wait SECONDS] [--code-page N]",
    "change the named fields of record N",
    "Changes the fields given of record N (from 1, as list --numbers shows it) and keeps every "
    "other byte of the record.",
    SetOptionTable,
    "videoteka-films set films.dat 3 --year 79",
    FileUse::Writes,
    Make,
};

void SetCommand::Read(OptionReader &reader)
{
    file = reader.File(FileUse::Writes);
    const QStringList numbers = reader.RecordNumbers(1);
    // Calling front() on an empty list is undefined, so a missing number is kept as an empty text.
    number_ = numbers.isEmpty() ? QString() : numbers.front();
    yearBase_ = reader.YearBase();
    wait_ = reader.Wait(DefaultWriterWait);
    codePage = reader.CodePage();
    texts_ = reader.Fields();
    // Presence decides, not content: an entry holding an empty text is still a field to change.
    if (std::none_of(texts_.begin(), texts_.end(),
                     [](const auto &text) { return text.has_value(); }))
        reader.Refuse(QStringLiteral("no field to change (--title, --genre, --country, --year or "
                                     "--duration)"));
}

int SetCommand::Run(TextOutput &)
{
    SetFilm(file, number_, texts_, wait_, yearBase_);
    return 0;
}
