// How fast videoteka-films lists, imports and checks large record files: against reading the file
// in 72-byte reads and nothing else, the loop a plain program would make, and at a million varied
// records against floors of its own, plain loops that do the same work and give the same bytes
// (filmsfloors.h). Import's peak resident memory is measured on the built program.
#include "filmsfloors.h"
#include "ratioreporter.h"
#include "rawread.h"
#include "recordfiles.h"
#include "variedfilms.h"

#include "addcommand.h"
#include "checkcommand.h"
#include "codepage.h"
#include "decimalseparator.h"
#include "film.h"
#include "filmsprogram.h"
#include "importcommand.h"
#include "listcommand.h"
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
constexpr int Varied = 1'000'000;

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

const FloorTables &Tables()
{
    static const FloorTables tables = MakeFloorTables(AnsiCodePage());
    return tables;
}

QString VariedFile() { return VariedFilmFile(Scratch().path(), Varied); }

// The file read in 72-byte reads and nothing else.
void Raw(benchmark::State &state) { ReadInRecords(state, Files().File(int(state.range(0)))); }

int NullOutput() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

void ListInto(const QString &path, int fd)
{
    TextOutput out(fd);
    ListFilms(path, {}, out);
}

// `videoteka-films list FILE >/dev/null`.
void List(benchmark::State &state)
{
    const QString path = Files().File(int(state.range(0)));
    const int fd = NullOutput();
    for (auto _ : state)
        ListInto(path, fd);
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
QString ListedText(const QString &records, const QString &name)
{
    QString path = Scratch().filePath(name);
    if (QFile::exists(path))
        return path;
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ListInto(records, fd);
    close(fd);
    return path;
}

QString ListedText(int records)
{
    return ListedText(Files().File(records), QStringLiteral("films-%1.tsv").arg(records));
}

QString VariedText() { return ListedText(VariedFile(), QStringLiteral("varied.tsv")); }

// `videoteka-films import FILE SOURCE` into a new file, reading the text `list` wrote.
void ImportFrom(benchmark::State &state, const QString &source)
{
    const QString target = Scratch().filePath(QStringLiteral("imported.dat"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        ImportFilms(target, source, {});
    }
}

void Import(benchmark::State &state) { ImportFrom(state, ListedText(int(state.range(0)))); }

// The same three at a million varied records, each beside its floor.
void ListVaried(benchmark::State &state)
{
    const QString path = VariedFile();
    const int fd = NullOutput();
    for (auto _ : state)
        ListInto(path, fd);
    close(fd);
}

void ListFloorRun(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(VariedFile());
    const int fd = NullOutput();
    for (auto _ : state)
        ListFloor(path.constData(), fd, Tables());
    close(fd);
}

void ImportVaried(benchmark::State &state) { ImportFrom(state, VariedText()); }

void ImportFloorRun(benchmark::State &state)
{
    const QByteArray source = QFile::encodeName(VariedText());
    const QByteArray target = QFile::encodeName(Scratch().filePath(QStringLiteral("floor.dat")));
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(target.constData());
        state.ResumeTiming();
        ImportFloor(source.constData(), target.constData(), Tables());
    }
}

void CheckVaried(benchmark::State &state)
{
    const QString path = VariedFile();
    const int fd = NullOutput();
    for (auto _ : state) {
        TextOutput out(fd);
        benchmark::DoNotOptimize(CheckFilms(path, out));
    }
    close(fd);
}

void CheckFloorRun(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(VariedFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckFloor(path.constData()));
}

const std::pair<const char *, void (*)(benchmark::State &)> Runs[] = {
    {"FilmsRaw", Raw}, {"FilmsList", List}, {"FilmsImport", Import}, {"FilmsCheck", Check}};

const std::pair<const char *, void (*)(benchmark::State &)> VariedRuns[] = {
    {"FilmsListVaried", ListVaried},     {"FilmsListFloor", ListFloorRun},
    {"FilmsImportVaried", ImportVaried}, {"FilmsImportFloor", ImportFloorRun},
    {"FilmsCheckVaried", CheckVaried},   {"FilmsCheckFloor", CheckFloorRun}};

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The floors are floors only if they do the commands' work: their bytes are compared once.
void CompareFloors()
{
    const QString floorText = Scratch().filePath(QStringLiteral("floor.tsv"));
    const int fd =
        open(QFile::encodeName(floorText).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ListFloor(QFile::encodeName(VariedFile()).constData(), fd, Tables());
    close(fd);
    const bool listSame = ReadAll(floorText) == ReadAll(VariedText());
    const QString imported = Scratch().filePath(QStringLiteral("compared.dat"));
    const QString floorImported = Scratch().filePath(QStringLiteral("compared-floor.dat"));
    ImportFilms(imported, VariedText(), {});
    ImportFloor(QFile::encodeName(VariedText()).constData(),
                QFile::encodeName(floorImported).constData(), Tables());
    const bool importSame = ReadAll(imported) == ReadAll(floorImported);
    std::printf("The floors give the commands' bytes: list %s, import %s\n",
                listSame ? "yes" : "NO", importSame ? "yes" : "NO");
    QFile::remove(imported);
    QFile::remove(floorImported);
}

// The built program's peak resident memory for an import of the varied text into a new file.
void PrintImportMemory()
{
    const QString target = Scratch().filePath(QStringLiteral("measured.dat"));
    FilmsRunOptions options;
    options.MeasurePeakMemory = true;
    const FilmsRun run = RunFilms({QStringLiteral("import"), target, VariedText()}, options);
    std::printf("films import of %d lines (%lld MB of text): exit %d, peak resident memory "
                "%ld KiB\n",
                Varied, static_cast<long long>(QFile(VariedText()).size() >> 20), run.ExitCode,
                run.PeakMemoryKiB);
    QFile::remove(target);
}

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
    for (const auto &[name, function] : VariedRuns) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(Varied)
            ->Iterations(1)
            ->Repetitions(7)
            ->Unit(benchmark::kMillisecond);
    }
    CompareFloors();
    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);

    std::printf("\nRatios\n");
    reporter.PrintRatio("films list/raw at 1,000,000", "FilmsList/1000000", "FilmsRaw/1000000",
                        0.75);
    reporter.PrintRatio("films import/raw at 1,000,000", "FilmsImport/1000000", "FilmsRaw/1000000",
                        1.0);
    reporter.PrintRatio("films check/raw at 1,000,000", "FilmsCheck/1000000", "FilmsRaw/1000000",
                        0.25);
    reporter.PrintRatio("films list/floor at 1,000,000 varied", "FilmsListVaried/1000000",
                        "FilmsListFloor/1000000", 1.3);
    reporter.PrintRatio("films import/floor at 1,000,000 varied", "FilmsImportVaried/1000000",
                        "FilmsImportFloor/1000000", 1.3);
    reporter.PrintRatio("films check/floor at 1,000,000 varied", "FilmsCheckVaried/1000000",
                        "FilmsCheckFloor/1000000", 1.2);
    PrintImportMemory();
    benchmark::Shutdown();
    return 0;
}
