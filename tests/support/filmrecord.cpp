/*
 * Builds film records byte for byte and reads a cell back as text. MakeFilm sends each text
 * through the QString overload, which encodes it in the ANSI code page and passes the bytes on to
 * the QByteArray one, the only place that writes a field.
 */
#include "filmrecord.h"

#include "codepage.h"

#include <algorithm>
#include <bit>
#include <cstring>

void PutCounted(std::uint8_t *field, std::size_t capacity, const QByteArray &bytes)
{
    // `capacity` leaves out the length byte and must not exceed 255, or the count would wrap: 25
    // bytes into a capacity of 20 store 20.
    const std::size_t count = std::min<std::size_t>(capacity, std::size_t(bytes.size()));
    field[0] = std::uint8_t(count);
    std::memcpy(field + 1, bytes.constData(), count);
}

namespace {

// A counted field holding a text in the ANSI code page.
void PutCounted(std::uint8_t *field, std::size_t capacity, const QString &text)
{
    PutCounted(field, capacity, AnsiCodePage().Encode(text));
}

}  // namespace

TFilm MakeFilm(const QString &title, const QString &genre, const QString &country,
               std::uint8_t year, double duration)
{
    // Starts zeroed, so the bytes after a short text don't vary between runs.
    TFilm film{};
    PutCounted(film.Title, sizeof film.Title - 1, title);
    PutCounted(film.Genre, sizeof film.Genre - 1, genre);
    PutCounted(film.Country, sizeof film.Country - 1, country);
    film.Year = year;
    film.Duration = duration;
    return film;
}

QByteArray RecordBytes(std::initializer_list<TFilm> films)
{
    QByteArray bytes;
    for (const TFilm &film : films)
        bytes.append(reinterpret_cast<const char *>(&film), sizeof film);
    return bytes;
}

double DurationFromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

QString CellText(const TFilm &film, int column)
{
    FilmCellBuffer buffer;
    return FilmCellText(film, column, buffer).toString();
}
