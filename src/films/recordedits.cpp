#include "recordedits.h"

#include "appendcommands.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "filefailure.h"
#include "fileslots.h"
#include "filmserror.h"
#include "interruption.h"
#include "recordencoder.h"
#include "stagedrecords.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString NothingWritten(const QString &file)
{
    return QStringLiteral("%1: nothing was written.").arg(file);
}

// A record number as the user wrote it: decimal digits alone.
std::optional<std::int64_t> RecordNumber(QStringView text)
{
    constexpr qsizetype MostDigits = 18;  // fits an int64_t whatever the digits
    if (text.isEmpty() || text.size() > MostDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

[[noreturn]] void RefuseNumber(const QString &file, const QString &text, std::int64_t count,
                               const QString &why)
{
    throw FilmsError(QStringLiteral("\"%1\" %2 (%3 holds %4 %5); %6")
                         .arg(text, why, file)
                         .arg(count)
                         .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                              NothingWritten(file)));
}

// The number `text` names, checked against the file's `count` records.
std::int64_t CheckedNumber(const QString &file, const QString &text, QStringView part,
                           std::int64_t count)
{
    const std::optional<std::int64_t> number = RecordNumber(part);
    if (!number)
        RefuseNumber(file, text, count, QStringLiteral("is not a record number"));
    if (*number < 1 || *number > count)
        RefuseNumber(file, text, count, QStringLiteral("is not the number of a record"));
    return *number;
}

// Copies a counted text (its length byte and its characters) from one field into another.

void CopyCounted(const std::uint8_t *from, std::uint8_t *into, std::size_t capacity)
{
    into[0] = from[0];
    std::memcpy(into + 1, from + 1, std::min<std::size_t>(from[0], capacity));
}

}  // namespace

void SetFilm(const QString &file, const QString &number, const FieldTexts &texts,
             std::chrono::milliseconds wait, std::optional<int> yearBase)
{
    // Fields not named take texts that always encode; only the named ones are copied.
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
    const TFilm &changed = *made;

    RecordFileWrite write(file, wait);
    const std::int64_t at =
        (CheckedNumber(file, number, number, write.Size() / FilmRecordSize) - 1) * FilmRecordSize;
    TFilm film{};
    std::uint32_t got = 0;
    CheckFileCall(file, host::ReadFileAt(write.File(), at, &film, sizeof film, got));
    if (got != sizeof film)
        ThrowFileFailure(file, ShortRecord);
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
    write.Change(at, at + FilmRecordSize, [&] {
        CheckFileCall(file, host::WriteFileAt(write.File(), at, &film, sizeof film));
    });
}

void RemoveFilms(const QString &file, const QStringList &numbers, std::chrono::milliseconds wait)
{
    RecordFileWrite write(file, wait);
    const std::int64_t size = write.Size();
    const std::int64_t count = size / FilmRecordSize;
    std::vector<std::int64_t> gone;
    for (const QString &text : numbers) {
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
    if (const auto twice = std::adjacent_find(gone.begin(), gone.end()); twice != gone.end())
        throw FilmsError(QStringLiteral("record %1 is named more than once; %2")
                             .arg(*twice)
                             .arg(NothingWritten(file)));
    if (gone.empty())
        return;

    const std::int64_t from = (gone.front() - 1) * FilmRecordSize;
    write.Change(from, size, [&] {
        // Each block read is written back without the records that go, at or before where it was
        // read, so that nothing is written over before it has been read.
        const auto block = std::make_unique_for_overwrite<char[]>(RecordsPerBlock * sizeof(TFilm));
        auto next = gone.begin();
        std::int64_t read = from;
        std::int64_t written = from;
        while (read < size) {
            StopIfInterrupted();
            const auto want = static_cast<std::uint32_t>(
                std::min<std::int64_t>(RecordsPerBlock * sizeof(TFilm), size - read));
            std::uint32_t got = 0;
            CheckFileCall(file, host::ReadFileAt(write.File(), read, block.get(), want, got));
            if (got != want)
                ThrowFileFailure(file, ShortRecord);
            std::uint32_t kept = 0;
            for (std::uint32_t at = 0; at < got;) {
                const std::int64_t recordNumber = (read + at) / FilmRecordSize + 1;
                const std::uint32_t length =
                    std::min<std::uint32_t>(static_cast<std::uint32_t>(FilmRecordSize), got - at);
                if (next != gone.end() && *next == recordNumber && length == FilmRecordSize) {
                    ++next;
                } else {
                    std::memmove(block.get() + kept, block.get() + at, length);
                    kept += length;
                }
                at += length;
            }
            CheckFileCall(file, host::WriteFileAt(write.File(), written, block.get(), kept));
            written += kept;
            read += got;
        }
        CheckFileCall(file, host::TruncateFile(write.File(), written));
    });
}
