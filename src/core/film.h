#pragma once

#include "fileslots.h"
#include "numbertext.h"

#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

// One 72-byte film record as it stands in a record file. Text fields are counted: a length byte,
// then the characters in the system's ANSI code page.
struct TFilm {
    std::uint8_t Title[21];
    std::uint8_t Genre[21];
    std::uint8_t Country[16];
    std::uint8_t Year;
    std::uint8_t Gap[5];
    double Duration;  // little-endian IEEE 754 double
};

static_assert(sizeof(TFilm) == 72);
static_assert(offsetof(TFilm, Genre) == 21);
static_assert(offsetof(TFilm, Country) == 42);
static_assert(offsetof(TFilm, Year) == 58);
static_assert(offsetof(TFilm, Duration) == 64);
static_assert(std::endian::native == std::endian::little, "records are read as raw bytes");

inline constexpr int FilmColumnCount = 5;

// The size of a record, signed for the arithmetic of file positions and sizes.
inline constexpr std::int64_t FilmRecordSize = sizeof(TFilm);

// How many characters each counted text holds in a conforming record.
inline constexpr unsigned TitleCapacity = sizeof(TFilm::Title) - 1;
inline constexpr unsigned GenreCapacity = sizeof(TFilm::Genre) - 1;
inline constexpr unsigned CountryCapacity = sizeof(TFilm::Country) - 1;

// The header text of each table column, as row 0 shows it.
QString FilmHeaderText(int column);

// Room for the text of one cell: a counted text has at most 71 characters in a single-byte code
// page, a number at most 22.
struct FilmCellBuffer {
    std::array<QChar, sizeof(TFilm)> Chars;
    QString Spill;  // a text longer than Chars
};

// The text of one table column (0 to 4) for a record, made in `buffer`: the counted texts decoded
// from the ANSI code page, the year, and the duration in the general number format with the
// decimal separator (which raises EInvalidOp for a signalling NaN). In a single-byte code page no
// memory is taken. The view lasts until the buffer is used again.
QStringView FilmCellText(const TFilm &film, int column, FilmCellBuffer &buffer, QChar separator);
// With the separator current now.
QStringView FilmCellText(const TFilm &film, int column, FilmCellBuffer &buffer);

// Whether all five texts of the record can be made: its duration is no signalling NaN.
inline bool FilmTextsCanBeMade(const TFilm &film) { return !IsSignallingNan(film.Duration); }

// Until the open slot stands at the end of its whole records, reads the next record into `film`
// and calls `listed()`, which returns false to stop after that record. Each slot operation is
// followed by IoCheck, so a failure raises out of here and leaves done what was done.
template <typename Listed>
void ListFilmRecords(RecordSlot &slot, TFilm &film, Listed &&listed)
{
    for (;;) {
        const bool atEnd = AtEnd(slot);
        IoCheck();
        if (atEnd)
            break;
        ReadRecord(slot, &film);
        IoCheck();
        if (!listed())
            break;
    }
}

// The slot side of "Открыть файл", in the command's order: binds `name` to `slot` and opens it
// for records of TFilm, then calls `opened()`, then lists the records as ListFilmRecords does.
template <typename Opened, typename Listed>
void ListFilmFile(RecordSlot &slot, const QString &name, TFilm &film, Opened &&opened,
                  Listed &&listed)
{
    AssignName(slot, name);
    OpenUpdate(slot, sizeof(TFilm));
    IoCheck();
    opened();
    ListFilmRecords(slot, film, listed);
}

// The slot side of "Добавить запись": binds `name` to `slot`, opens it for records of TFilm and
// positions it after the last whole record, with IoCheck after each operation. Returns the
// number of whole records.
std::int32_t PositionAfterLastFilm(RecordSlot &slot, const QString &name);
