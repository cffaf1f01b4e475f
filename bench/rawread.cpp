/*
 * Each timed iteration opens the file, reads it through and closes it.
 */
#include "rawread.h"

#include "film.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

void ReadInRecords(benchmark::State &state, const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    TFilm film;
    for (auto _ : state) {
        const int fd = open(path.constData(), O_RDONLY);
        // End of file, an error or a partial record ends the pass.
        while (read(fd, &film, sizeof film) == ssize_t(sizeof film))
            benchmark::DoNotOptimize(film);
        close(fd);
    }
}
