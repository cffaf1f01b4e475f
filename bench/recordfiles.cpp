/*
 * Makes record files with repeatable contents: each record is computed from its index alone, and
 * the records are written in chunks to a temporary folder that is removed with the object.
 */
#include "recordfiles.h"

#include "codepage.h"
#include "film.h"
#include "filmrecord.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Films with Cyrillic texts of ordinary lengths and varied durations.
TFilm FilmNumber(int i)
{
    // Encoded once, on the first call, since this function runs for each record.
    static const QByteArray titles[] = {
        AnsiCodePage().Encode(QStringLiteral("Время ведьм")),
        AnsiCodePage().Encode(QStringLiteral("Любовь-Морьковь 3")),
        AnsiCodePage().Encode(QStringLiteral("Амэрикен бой")),
        AnsiCodePage().Encode(QStringLiteral("Греческая смаковница")),
    };
    static const QByteArray genre = AnsiCodePage().Encode(QStringLiteral("комедия"));
    static const QByteArray country = AnsiCodePage().Encode(QStringLiteral("Россия"));
    TFilm film{};
    PutCounted(film.Title, 20, titles[i % 4]);
    PutCounted(film.Genre, 20, genre);
    PutCounted(film.Country, 15, country);
    film.Year = std::uint8_t(i % 256);
    // From 60 up to about 202.7, repeating every 1000 records; most have a long fraction, while
    // record 7 gets exactly 61.
    film.Duration = 60 + (i % 1000) / 7.0;
    return film;
}

}  // namespace

RecordFiles::RecordFiles() = default;

QString RecordFiles::File(int records)
{
    QString path = folder_.filePath(QStringLiteral("films-%1.dat").arg(records));
    // The name holds the record count, which alone decides the contents, so an existing file is
    // reused.
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    std::vector<TFilm> chunk;
    for (int i = 0; i < records; ++i) {
        chunk.push_back(FilmNumber(i));
        // The last chunk may be shorter: 10,000 records go out as 4096, 4096 and 1808.
        if (chunk.size() == 4096 || i + 1 == records) {
            file.write(reinterpret_cast<const char *>(chunk.data()),
                       qint64(chunk.size()) * qint64(sizeof(TFilm)));
            chunk.clear();
        }
    }
    return path;
}
