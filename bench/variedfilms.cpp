/*
 * Fills a file with film records drawn from one generator of fixed seed, so the same count gives
 * the same records on each run. The text fields draw first, then the year, then the duration,
 * whose kind follows the record's index. Since they share the generator, one more or one fewer
 * draw anywhere changes what comes after it. Records gather in a chunk and go to disk as raw
 * memory.
 */
#include "variedfilms.h"

#include "film.h"

#include <QFile>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// Windows-1251's Cyrillic letters, Ё and ё, and a space now and then.
std::uint8_t CyrillicByte(std::mt19937_64 &random)
{
    const unsigned pick = random() % 70;
    // Picks 0 to 63 cover 0xC0 to 0xFF; 66 to 69 give the space, 4 draws in 70.
    if (pick < 64)
        return static_cast<std::uint8_t>(0xC0 + pick);
    if (pick < 66)
        return pick == 64 ? 0xA8 : 0xB8;
    return ' ';
}

void PutText(std::uint8_t *field, unsigned capacity, std::mt19937_64 &random)
{
    const unsigned count = 1 + static_cast<unsigned>(random() % capacity);
    // The first byte holds the length and the text follows from index 1, so the field needs
    // capacity + 1 bytes. Bytes past the text keep the zeros of the caller's fresh record.
    field[0] = static_cast<std::uint8_t>(count);
    for (unsigned i = 1; i <= count; ++i)
        field[i] = CyrillicByte(random);
}

double Duration(int i, std::mt19937_64 &random)
{
    switch (i % 12) {
    case 0:
        return static_cast<double>(60 + random() % 180);
    case 1:
        return static_cast<double>(random() % 30000) / 100;
    case 2:
        return static_cast<double>(random() % 1000000) / 7;
    case 3:
        return std::ldexp(static_cast<double>(random() % 1000000 + 1), -40);  // 1E-7 and so on
    case 4:
        return std::ldexp(static_cast<double>(random() % 1000000 + 1), 60);  // 1E20 and so on
    case 5:
        return -static_cast<double>(random() % 100000) / 3;
    case 6: {
        // Any finite bit pattern: every exponent.
        double value = std::bit_cast<double>(random());
        while (!std::isfinite(value))
            value = std::bit_cast<double>(random());
        return value;
    }
    case 7:
        // Remainder 7 of 12 is 7 or 19 of 24, so the sign alternates: record 7 gets 0.0, record 19
        // gets -0.0.
        return i % 24 == 7 ? 0.0 : -0.0;
    case 8:
        return i % 24 == 8 ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
    case 9:
        return std::numeric_limits<double>::quiet_NaN();
    case 10:
        return std::numeric_limits<double>::denorm_min() * static_cast<double>(random() % 1000 + 1);
    default:
        return 1.0 / static_cast<double>(random() % 1000 + 1);
    }
}

}  // namespace

QString VariedFilmFile(const QString &folder, int records)
{
    QString path = folder + QStringLiteral("/varied-%1.dat").arg(records);
    // A file already there is reused as it stands, even after the generating code changes.
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::mt19937_64 random(20270102);
    std::vector<TFilm> chunk;
    for (int i = 0; i < records; ++i) {
        TFilm film{};
        PutText(film.Title, 20, random);
        PutText(film.Genre, 20, random);
        PutText(film.Country, 15, random);
        film.Year = static_cast<std::uint8_t>(random());
        film.Duration = Duration(i, random);
        chunk.push_back(film);
        // The second test writes the last, partial chunk: 5000 records go out as 4096 and 904.
        if (chunk.size() == 4096 || i + 1 == records) {
            file.write(reinterpret_cast<const char *>(chunk.data()),
                       qint64(chunk.size()) * qint64(sizeof(TFilm)));
            chunk.clear();
        }
    }
    return path;
}
