// Any bytes as a record file, listed by "Открыть файл" and positioned by "Добавить запись".
#include "failure.h"
#include "fileslots.h"
#include "film.h"

#include "exceptions.h"

#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

RecordSlot FilmFile;

// One folder for the whole run: making one per input would dominate the time.
const QString &RecordFilePath()
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("films.dat"));
    if (!folder.isValid())
        std::abort();
    return path;
}

void WriteWholeFile(const QString &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    if (std::fclose(file) != 0)
        std::abort();
}

[[noreturn]] void Unexpected(const EInOutError &error)
{
    std::fprintf(stderr, "unexpected I/O failure: %s\n", error.what());
    std::abort();
}

// What "Открыть файл" does to the file, making each record's five cell texts; returns the
// records read.
std::size_t ListWithoutWindow(const QString &name, TFilm &film)
{
    std::size_t listed = 0;
    FilmCellBuffer cellText;
    ListFilmFile(
        FilmFile, name, film, [] {},
        [&] {
            ++listed;
            for (int column = 0; column < FilmColumnCount; ++column)
                FilmCellText(film, column, cellText);
            return true;
        });
    return listed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString &name = RecordFilePath();
    WriteWholeFile(name, data, size);
    const std::size_t wholeRecords = size / sizeof(TFilm);

    // On the heap, so that AddressSanitizer sees a read or write past the record.
    const auto film = std::make_unique<TFilm>();
    try {
        // Only whole records are listed, and all of them unless a duration stops the listing.
        if (ListWithoutWindow(name, *film) != wholeRecords)
            std::abort();
    } catch (const EInOutError &error) {
        Unexpected(error);  // a readable file of any size lists without an I/O failure
    } catch (const EInvalidOp &) {
    }
    try {
        if (PositionAfterLastFilm(FilmFile, name) != static_cast<std::int32_t>(wholeRecords))
            std::abort();
    } catch (const EInOutError &error) {
        Unexpected(error);
    }

    AssignName(FilmFile, QString());  // lets go of the file before the next input
    return 0;
}
