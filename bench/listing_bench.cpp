// How fast "Открыть файл" lists large record files, against reading the file alone and against
// the least any listing must do, and how much memory the window keeps per listed record.
#include "ratioreporter.h"
#include "rawread.h"
#include "recordfiles.h"
#include "sparsefile.h"

#include "Unit1.h"
#include "fileslots.h"
#include "film.h"
#include "grid/stringgrid.h"
#include "grid/stringgridaccessible.h"
#include "guardedapplication.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "pushbutton.h"
#include "taskprogress.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const int Sizes[] = {10'000, 100'000, 1'000'000};

RecordFiles &Files()
{
    static RecordFiles instance;
    return instance;
}

// Kilobytes of a line such as "VmHWM:  1234 kB" in /proc/self/status.
long StatusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').front().toLong();
    return -1;
}

// The file read in 72-byte reads and nothing else.
void Raw(benchmark::State &state) { ReadInRecords(state, Files().File(int(state.range(0)))); }

// The two host calls the listing makes per record and nothing else, through the same host file
// calls and open as the record slot: the size query that tells whether the last whole record has
// been read, and the read of the record.
void Host(benchmark::State &state)
{
    const QString path = Files().File(int(state.range(0)));
    TFilm film;
    for (auto _ : state) {
        host::File file;
        if (host::OpenFile(path, host::Access::ReadWrite, host::Share::ReadWrite,
                           host::Disposition::OpenExisting, file)
            != host::NoError) {
            state.SkipWithError("cannot open the file");
            break;
        }
        const std::int64_t recordSize = sizeof film;
        std::int64_t position = 0;
        std::int64_t size = 0;
        std::uint32_t got = 0;
        while (host::FileSize(file, size) == host::NoError
               && position / recordSize < size / recordSize
               && host::ReadFile(file, &film, sizeof film, got) == host::NoError
               && got == sizeof film) {
            position += got;
            benchmark::DoNotOptimize(film);
        }
        static_cast<void>(host::CloseFile(file));  // only read: a failed close loses nothing
    }
}

// What any listing must do: the file read in blocks of 64 KiB, as a listing reads a regular file,
// and each record copied into fresh memory kept for its row. Returns the rows; `copied` is set to
// the records copied.
std::unique_ptr<TFilm[]> FloorOnce(const QByteArray &path, std::size_t records, std::size_t &copied)
{
    auto rows = std::make_unique_for_overwrite<TFilm[]>(records);
    std::vector<std::byte> block(64 * 1024);
    const int fd = open(path.constData(), O_RDONLY);
    std::size_t row = 0;
    std::size_t held = 0;
    for (ssize_t got; (got = read(fd, block.data() + held, block.size() - held)) > 0;) {
        held += std::size_t(got);
        std::size_t at = 0;
        for (; held - at >= sizeof(TFilm) && row < records; at += sizeof(TFilm))
            std::memcpy(&rows[row++], block.data() + at, sizeof(TFilm));
        std::memmove(block.data(), block.data() + at, held - at);
        held -= at;
    }
    close(fd);
    benchmark::DoNotOptimize(rows.get());
    copied = row;
    return rows;
}

void Floor(benchmark::State &state)
{
    const QByteArray path = QFile::encodeName(Files().File(int(state.range(0))));
    for (auto _ : state) {
        std::size_t copied = 0;
        auto rows = FloorOnce(path, std::size_t(state.range(0)), copied);
        // Let go of untimed, as the window's rows are.
        state.PauseTiming();
        rows.reset();
        if (copied != std::size_t(state.range(0)))
            state.SkipWithError("the file ended early");
        state.ResumeTiming();
    }
}

// A fresh main window, shown, with nothing listed yet.
std::unique_ptr<TForm1> FreshWindow()
{
    FilmCount = 0;
    auto form = std::make_unique<TForm1>();
    form->show();
    QApplication::processEvents();
    return form;
}

// Lists a file on the window and lets the event loop finish what the listing queued.
void ListOnWindow(TForm1 &form, const QString &path)
{
    form.Edit1->setText(path);
    form.Button7->click();
    QApplication::processEvents();
    QApplication::processEvents();
}

// "Открыть файл" on the real window until the event loop is idle again; a listing that runs
// long enough shows its progress window and lets the event loop repaint the windows.
void Window(benchmark::State &state)
{
    const QString path = Files().File(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto form = FreshWindow();
        state.ResumeTiming();
        ListOnWindow(*form, path);
        state.PauseTiming();
        if (FilmCount != state.range(0))
            state.SkipWithError("the listing stopped early");
        form.reset();
        state.ResumeTiming();
    }
}

// As Window, with the busy cursor, the progress window and the event loop turned off.
void NoProgress(benchmark::State &state)
{
    TaskProgress::SetEnabled(false);
    Window(state);
    TaskProgress::SetEnabled(true);
}

// The windows the paint benchmarks paint: one that lists a million records, and one whose rows
// were written as texts, the same as the listed window's first rows. Gone before the application
// is.
std::unique_ptr<TForm1> &ListedWindow()
{
    static std::unique_ptr<TForm1> form;
    return form;
}

std::unique_ptr<TForm1> &WrittenWindow()
{
    static std::unique_ptr<TForm1> form;
    return form;
}

// One whose first row holds a title of ten million characters, as a paste into the title field
// and "Вывести в таблицу" leave it, beside the written texts' other rows.
std::unique_ptr<TForm1> &GiantTitleWindow()
{
    static std::unique_ptr<TForm1> form;
    return form;
}

constexpr qsizetype GiantTitleLength = 10'000'000;

std::unique_ptr<TForm1> &PaintedWindow(bool written)
{
    std::unique_ptr<TForm1> &listed = ListedWindow();
    if (!listed) {
        listed = FreshWindow();
        ListOnWindow(*listed, Files().File(1'000'000));
        listed->hide();
    }
    std::unique_ptr<TForm1> &texts = WrittenWindow();
    if (written && !texts) {
        texts = FreshWindow();
        StringGrid *from = listed->StringGrid1;
        StringGrid *to = texts->StringGrid1;
        const int rows = std::min(from->RowCount(), 100);
        to->SetRowCount(rows);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < FilmColumnCount; ++col)
                to->SetCells(col, row, from->Cells(col, row));
        texts->hide();
    }
    return written ? texts : listed;
}

std::unique_ptr<TForm1> &GiantTitlePainted()
{
    std::unique_ptr<TForm1> &giant = GiantTitleWindow();
    if (!giant) {
        const std::unique_ptr<TForm1> &texts = PaintedWindow(true);
        giant = FreshWindow();
        StringGrid *from = texts->StringGrid1;
        StringGrid *to = giant->StringGrid1;
        to->SetRowCount(from->RowCount());
        for (int row = 0; row < from->RowCount(); ++row)
            for (int col = 0; col < FilmColumnCount; ++col)
                to->SetCells(col, row, from->Cells(col, row));
        QString title(GiantTitleLength, Qt::Uninitialized);
        const QString pattern = QStringLiteral("Время ведьм ");
        for (qsizetype i = 0; i < title.size(); ++i)
            title[i] = pattern.at(i % pattern.size());
        to->SetCells(0, 1, title);
        giant->hide();
    }
    return giant;
}

// Painting the table after a million-record listing, at its first rows (0) and at its last (1),
// painting a table whose first rows hold the same texts written as texts (2), and painting that
// table with a title of ten million characters in its first row (3).
void Paint(benchmark::State &state)
{
    std::unique_ptr<TForm1> &form =
        state.range(0) == 3 ? GiantTitlePainted() : PaintedWindow(state.range(0) == 2);
    // Shown only while painted, so that it takes no part in the listings run between.
    form->show();
    QApplication::processEvents();
    StringGrid *grid = form->StringGrid1;
    grid->setFocus();
    QTest::keyClick(grid, state.range(0) == 1 ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    // Glyphs and the like are cached by the first paints, whichever of the two comes first.
    for (int warmUp = 0; warmUp < 5; ++warmUp)
        grid->viewport()->repaint();
    for (auto _ : state)
        grid->viewport()->repaint();
    form->hide();
}

// A window that lists a million records, for copying: its table's command, which would reset it to
// two rows at the first move of the current cell, unwired. Gone before the application is.
std::unique_ptr<TForm1> &CopiedWindow()
{
    static std::unique_ptr<TForm1> form;
    return form;
}

// Ctrl+C of every row of a million-record listing: the text measured, then made and put on the
// clipboard.
void Copy(benchmark::State &state)
{
    std::unique_ptr<TForm1> &form = CopiedWindow();
    if (!form) {
        form = FreshWindow();
        ListOnWindow(*form, Files().File(1'000'000));
        QObject::disconnect(form->StringGrid1, &StringGrid::clicked, nullptr, nullptr);
    }
    form->show();
    QApplication::processEvents();
    StringGrid *grid = form->StringGrid1;
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    for (auto _ : state) {
        QTest::keySequence(grid, QKeySequence::Copy);
        state.PauseTiming();
        state.counters["characters"] = double(QGuiApplication::clipboard()->text().size());
        QGuiApplication::clipboard()->clear();
        state.ResumeTiming();
    }
    state.counters["rows"] = grid->Selection().height();
    form->hide();
}

// Run in a fresh process: the peak resident memory a window listing adds, per record.
int MeasureMemory(int records)
{
    const QString path = Files().File(records);
    auto form = FreshWindow();
    const long before = StatusKilobytes("VmRSS:");
    ListOnWindow(*form, path);
    const long peak = StatusKilobytes("VmHWM:");
    std::printf("%.1f\n", double(peak - before) * 1024.0 / records);
    return 0;
}

// One listing of a sparse file of `records` zero records, on the window or at the floor, as its
// wall, user and system seconds: for sizes too large to list over and over.
int TimeOnce(const char *kind, int records)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sparse.dat"));
    if (const QString refusal = MakeSparseFile(path, {}, std::int64_t(records) * 72);
        !refusal.isEmpty()) {
        std::printf("no sparse file: %s\n", qPrintable(refusal));
        return 1;
    }
    auto form = FreshWindow();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TFilm[]> rows;
    if (qstrcmp(kind, "floor") == 0) {
        std::size_t copied = 0;
        rows = FloorOnce(QFile::encodeName(path), std::size_t(records), copied);
    } else {
        ListOnWindow(*form, path);
    }
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const auto seconds = [](const timeval &from, const timeval &to) {
        return double(to.tv_sec - from.tv_sec) + double(to.tv_usec - from.tv_usec) / 1e6;
    };
    std::printf("%s, %d records: %.2f s wall, %.2f s user, %.2f s system\n", kind, records, wall,
                seconds(before.ru_utime, after.ru_utime), seconds(before.ru_stime, after.ru_stime));
    return 0;
}

double MemoryPerRecord(int records)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), QString::number(records)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

const std::pair<const char *, void (*)(benchmark::State &)> Listings[] = {
    {"Raw", Raw}, {"Host", Host}, {"Floor", Floor}, {"Window", Window}, {"NoProgress", NoProgress},
};

// Ten million records: the floor and the window only, the others read record by record.
constexpr int Largest = 10'000'000;

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication application(argc, argv);
    InstallStringGridAccessibility();
    if (argc == 3 && qstrcmp(argv[1], "--memory") == 0)
        return MeasureMemory(atoi(argv[2]));
    // listing_bench --once window|floor RECORDS
    if (argc == 4 && qstrcmp(argv[1], "--once") == 0)
        return TimeOnce(argv[2], atoi(argv[3]));

    // Each listing runs several times, in an order shuffled across all of them, and counts by its
    // fastest run: on a machine shared with other work that is the one least disturbed.
    for (const int n : Sizes) {
        const int iterations = n >= 1'000'000 ? 1 : n >= 100'000 ? 3 : 20;
        // The ratios at a million records need the quietest runs: more tries there.
        const int repetitions = n >= 1'000'000 ? 9 : 5;
        for (const auto &[name, function] : Listings) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(n)
                ->Iterations(iterations)
                ->Repetitions(repetitions)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The growth from a million records to ten million needs quiet runs at both sizes too.
    for (const auto &[name, function] : {Listings[2], Listings[3]}) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(Largest)
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("Paint", Paint)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Arg(3)
        ->Iterations(50)
        // A paint takes a tenth of a millisecond, and the caches a listing just before left cold
        // weigh on one run: the fastest of several counts.
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);

    benchmark::RegisterBenchmark("Copy", Copy)
        ->Iterations(1)
        ->Repetitions(3)
        ->Unit(benchmark::kMillisecond);

    RatioReporter reporter;
    RunInterleaved(argc, argv, reporter);
    ListedWindow().reset();
    WrittenWindow().reset();
    GiantTitleWindow().reset();
    CopiedWindow().reset();

    std::printf("\nRatios\n");
    reporter.PrintRatio("window/raw at 1,000,000", "Window/1000000", "Raw/1000000", 0.25);
    reporter.PrintRatio("window/host at 1,000,000", "Window/1000000", "Host/1000000", 1.15);
    reporter.PrintRatio("window/no progress at 1,000,000", "Window/1000000", "NoProgress/1000000",
                        1.03);
    reporter.PrintRatio("window/floor at 1,000,000", "Window/1000000", "Floor/1000000", 1.5);
    reporter.PrintRatio("window/floor at 10,000,000", "Window/10000000", "Floor/10000000", 1.5);
    reporter.PrintRatio("Window t(10,000,000)/t(1,000,000)", "Window/10000000", "Window/1000000",
                        11);
    // What the machine itself makes of ten times the records, for the line above.
    reporter.PrintRatio("Floor t(10,000,000)/t(1,000,000)", "Floor/10000000", "Floor/1000000", 11);
    for (const char *kind : {"Raw", "Host", "Floor", "Window", "NoProgress"}) {
        const std::string label = std::string(kind) + " t(1,000,000)/t(100,000)";
        reporter.PrintRatio(label.c_str(), std::string(kind) + "/1000000",
                            std::string(kind) + "/100000", 11);
    }
    reporter.PrintRatio("paint at the last rows / at the first rows", "Paint/1", "Paint/0", 1.5);
    reporter.PrintRatio("paint of listed rows / of written texts", "Paint/0", "Paint/2", 2);
    reporter.PrintRatio("paint with a 10,000,000-character title / without", "Paint/3", "Paint/2",
                        2);

    const double bytes = MemoryPerRecord(1'000'000);
    std::printf("%-44s %8.1f   (target at most 76)%s\n", "peak memory per listed record, bytes",
                bytes, bytes >= 0 && bytes <= 76 ? "" : "   MISSED");
    benchmark::Shutdown();
    return 0;
}
