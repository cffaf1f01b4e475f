#pragma once

#include "codepage.h"
#include "fileslots.h"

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

// The text of a counted field at `offset` in the record, decoded from the ANSI code page. A count
// that runs past the record's last byte takes only the bytes up to the record's end.
QString CountedText(const TFilm &film, std::size_t offset);

// Whether a double is a signalling NaN: exponent all ones, fraction not zero, top fraction bit
// clear. Converting one to text is an invalid operation.
bool IsSignallingNan(double value);

// A number in the general format: up to 15 significant digits, fixed or scientific form, with
// the current decimal separator. Raises EInvalidOp for a signalling NaN.
QString GeneralNumberText(double value);

// The first 18 significant decimal digits of a positive finite number, correctly rounded (ties
// to even) as an integer from 10^17 to 10^18 - 1, and the decimal exponent of the first digit:
// 1.5 gives 150000000000000000 and 0. Exact arithmetic for the usual magnitudes, the library's
// conversion for the others.
struct DecimalDigits {
    static constexpr int Count = 18;
    std::uint64_t Digits;
    int Exponent;
};
DecimalDigits EighteenDigits(double magnitude);

// The text of one table column (0 to 4) for a record.
QString FilmCellText(const TFilm &film, int column);

// Room for the text of one cell: a counted text has at most 71 characters in a single-byte code
// page, a number at most 22.
struct FilmCellBuffer {
    std::array<QChar, sizeof(TFilm)> Chars;
    QString Spill;  // a text longer than Chars
    // The ANSI code page's character of each byte when it has one byte per character, or null.
    const char16_t *ByteTable = AnsiCodePage().ByteTable();
};

// FilmCellText made in `buffer`, so that in a single-byte code page no memory is taken. The view
// lasts until the buffer is used again.
QStringView FilmCellText(const TFilm &film, int column, FilmCellBuffer &buffer);

// The slot side of "Открыть файл", in the command's order: binds `name` to `slot` and opens it
// for records of TFilm, then calls `opened()`; then, until the slot stands at the end of its whole
// records, reads the next record into `film` and calls `listed()`, which returns false to stop
// after that record. Each slot operation but the binding is followed by IoCheck, so a failure
// raises out of here and leaves done what was done.
template <typename Opened, typename Listed>
void ListFilmFile(RecordSlot &slot, const QString &name, TFilm &film, Opened &&opened,
                  Listed &&listed)
{
    AssignName(slot, name);
    OpenUpdate(slot, sizeof(TFilm));
    IoCheck();
    opened();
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

// The slot side of "Добавить запись": binds `name` to `slot`, opens it for records of TFilm and
// positions it after the last whole record, with IoCheck after each operation. Returns the
// number of whole records.
std::int32_t PositionAfterLastFilm(RecordSlot &slot, const QString &name);
