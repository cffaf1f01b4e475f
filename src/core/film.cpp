/*
 * Turns a raw film record into the texts of its table cells, and positions a record slot for
 * appending. FilmCellText picks a field by column: counted texts pass through CountedBytes and
 * CountedText, while numbers are formatted straight into the caller's buffer.
 * PositionAfterLastFilm works on a slot instead and lets IoCheck raise its failures.
 */
#include "film.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "numbertext.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The counted field at `offset`, cut at the record's end: where its bytes start and how many.
std::pair<const char *, std::size_t> CountedBytes(const TFilm &film, std::size_t offset)
{
    const auto *record = reinterpret_cast<const char *>(&film);
    // Read as unsigned: in a signed char a length of 200 would be negative and convert to a huge
    // size_t.
    const std::size_t count = static_cast<unsigned char>(record[offset]);
    // A length byte may exceed its field but not the record. For Title at offset 0, a count of 255
    // is cut to 72 - 0 - 1 = 71, while 30 is kept and runs on into Genre.
    const std::size_t bytesToRecordEnd = sizeof(TFilm) - offset - 1;
    return {record + offset + 1, std::min(count, bytesToRecordEnd)};
}

QStringView CountedText(const TFilm &film, std::size_t offset, FilmCellBuffer &buffer)
{
    const auto [bytes, count] = CountedBytes(film, offset);
    const qsizetype size = AnsiCodePage().Decode(bytes, count, buffer.Chars.data(),
                                                 static_cast<qsizetype>(buffer.Chars.size()));
    // A negative size means the text did not fit in Chars, so it is decoded again into Spill,
    // which may allocate.
    if (size >= 0)
        return QStringView(buffer.Chars.data(), size);
    buffer.Spill = AnsiCodePage().Decode(bytes, count);
    return buffer.Spill;
}

}  // namespace

QString FilmHeaderText(int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("Название фильма");
    case 1:
        return QStringLiteral("жанр");
    case 2:
        return QStringLiteral("Страна");
    case 3:
        return QStringLiteral("Год выпуска");
    case 4:
        return QStringLiteral("Продолжительность");
    default:
        return {};
    }
}

QStringView FilmCellText(const TFilm &film, int column, FilmCellBuffer &buffer)
{
    return FilmCellText(film, column, buffer, DecimalSeparator());
}

QStringView FilmCellText(const TFilm &film, int column, FilmCellBuffer &buffer, QChar separator)
{
    // The number writers below get only a pointer, not the room behind it, so the room is checked
    // at compile time.
    static_assert(std::tuple_size_v<decltype(buffer.Chars)> >= NumberTextRoom);
    switch (column) {
    case 0:
        return CountedText(film, offsetof(TFilm, Title), buffer);
    case 1:
        return CountedText(film, offsetof(TFilm, Genre), buffer);
    case 2:
        return CountedText(film, offsetof(TFilm, Country), buffer);
    case 3:
        return QStringView(buffer.Chars.data(), PutInteger(film.Year, buffer.Chars.data()));
    case 4:
        return QStringView(buffer.Chars.data(),
                           PutGeneralNumber(film.Duration, buffer.Chars.data(), separator));
    default:
        return {};
    }
}

std::int32_t PositionAfterLastFilm(RecordSlot &slot, const QString &name)
{
    AssignName(slot, name);
    OpenUpdate(slot, sizeof(TFilm));
    IoCheck();
    // Only whole records count: a file of 150 bytes gives 150 / 72 = 2, and the seek goes to byte
    // 144, in front of the 6-byte tail.
    const std::int32_t records = RecordCount(slot);
    // RecordCount returns -1 on failure; raising here keeps that from becoming a seek to byte -72.
    IoCheck();
    SeekRecord(slot, records);
    IoCheck();
    return records;
}
