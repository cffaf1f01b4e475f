// How fast videoteka-films lists, imports and checks large record files, against reading the file
// in 72-byte reads and nothing else, the loop a plain program would make.
#include "ratioreporter.h"
#include "rawread.h"
#include "recordfiles.h"

#include "appendcommands.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "film.h"
#include "filmcommands.h"
#include "textoutput.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

const int Sizes[] = {100'000, 1'000'000};

RecordFiles &Files()
{
    static RecordFiles instance;
    return instance;
}

QTemporaryDir &Scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// The file read in 72-byte reads and nothing else.
void Raw(benchmark::State &state) { ReadInRecords(state, Files().File(int(state.range(0)))); }

int NullOutput() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

// `videoteka-films list FILE >/dev/null`.
void List(benchmark::State &state)
{
    const QString path = Files().File(int(state.range(0)));
    const int fd = NullOutput();
    for (auto _ : state) {
        TextOutput out(fd);
        ListFilms(path, {}, out);
    }
    close(fd);
}

// `videoteka-films check FILE >/dev/null`.
void Check(benchmark::State &state)
{
    const QString path = Files().File(int(state.range(0)));
    const int fd = NullOutput();
    for (auto _ : state) {
        TextOutput out(fd);
        benchmark::DoNotOptimize(CheckFilms(path, out));
    }
    close(fd);
}

// The text `list` writes of a record file, as a file to import.
QString ListedText(int records)
{
    QString path = Scratch().filePath(QStringLiteral("films-%1.tsv").arg(records));
    if (QFile::exists(path))
        return path;
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    {
        TextOutput out(fd);
        ListFilms(Files().File(records), {}, out);
    }
    close(fd);
    return path;
}

// `videoteka-films import FILE SOURCE` into a new file, reading the text `list` wrote.
void Import(benchmark::State &state)
{
    const QString source = ListedText(int(state.range(0)));
    const QString target = Scratch().filePath(QStringLiteral("imported.dat"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        ImportFilms(target, source, {});
    }
}

const std::pair<const char *, void (*)(benchmark::State &)> Runs[] = {
    {"FilmsRaw", Raw}, {"FilmsList", List}, {"FilmsImport", Import}, {"FilmsCheck", Check}};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    AnsiCodePage();
    ReadDecimalSeparator();
    // Each runs several times, shuffled among the others, and counts by its fastest run.
    for (const int n : Sizes) {
        for (const auto &[name, function] : Runs) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(n)
                ->Iterations(1)
                ->Repetitions(n >= 1'000'000 ? 7 : 5)
                ->Unit(benchmark::kMillisecond);
        }
    }
    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);

    std::printf("\nRatios\n");
    reporter.PrintRatio("films list/raw at 1,000,000", "FilmsList/1000000", "FilmsRaw/1000000",
                        0.75);
    reporter.PrintRatio("films import/raw at 1,000,000", "FilmsImport/1000000", "FilmsRaw/1000000",
                        1.0);
    reporter.PrintRatio("films check/raw at 1,000,000", "FilmsCheck/1000000", "FilmsRaw/1000000",
                        0.25);
    benchmark::Shutdown();
    return 0;
}
