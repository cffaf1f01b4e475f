// The built videoteka-films keeping a record file whole, as separate processes at once, through
// signals and kills, with sources of any size, and through the corrections of set and remove:
// the file holds its old bytes or the whole change, and nothing is left beside it.
#include "childprocess.h"
#include "filmrecord.h"
#include "filmserror.h"
#include "filmsprogram.h"
#include "recordfilewrite.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"
#include "setcommand.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <vector>

namespace {

// googletest takes ownership of the object, so nothing here deletes it. The variable exists to
// have the call run during static initialisation, before any test starts.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

const QString Films = QStringLiteral("films.dat");
// Both names are relative: a child resolves them against its working folder, and the tests reach
// the same files through `Path`.
const QString Journal = QStringLiteral("films.dat-journal");

// googletest makes a new fixture object for every test, so each test has its own `ScratchFolder`
// and cannot meet files or journals of another.
class FilmsKeeping : public testing::Test, protected ScratchFolder {
protected:
    // Runs the program in the scratch folder, so that `films.dat` in the arguments is the file
    // `Path(Films)` names. Tests that need a limit or a measurement take these options and add to
    // them.
    FilmsRunOptions Here(const QByteArray &input = {}) const
    {
        FilmsRunOptions options;
        options.Folder = FolderPath();
        options.Input = input;
        return options;
    }
    FilmsRun Run(const QStringList &arguments, const QByteArray &input = {}) const
    {
        return RunFilms(arguments, Here(input));
    }

    // Three records of 72 bytes, 216 in all; the tests count in these units when they check sizes.
    static QByteArray ThreeFilms()
    {
        return RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    }

    // `count` lines whose titles say whose they are: "<tag>-<n>".
    void WriteLines(const QString &name, const QString &tag, int count) const
    {
        // Being in a void helper, the assertion below ends this function and not the test that
        // called it. The file is closed as `file` goes out of scope, so a child started after the
        // call reads all that was written.
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int n = 0; n < count; ++n) {
            // For tag "i0" and n = 7 the title is "i0-7". The owner is what stands before the
            // first dash, so a tag must have no dash of its own.
            block += (tag + u'-' + QString::number(n)).toUtf8() + "\tдрама\tСССР\t79\t163\n";
            // Written out about a mebibyte at a time, so that sources of millions of lines are not
            // built whole in memory.
            if (block.size() > (1 << 20)) {
                file.write(block);
                block.clear();
            }
        }
        file.write(block);
    }

    // The titles `list` gives, in order.
    QStringList Titles() const
    {
        // Goes through the program's own `list`, so it also starts a command on the file. A caller
        // that checks for a leftover journal after this call sees the state `list` left.
        const FilmsRun listed = Run({QStringLiteral("list"), Films});
        EXPECT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
        QStringList titles;
        // The output ends with a newline, so the split gives an empty last piece, which is
        // dropped. A record with an empty title is kept, since its line still holds tabs.
        for (const QByteArray &line : listed.Out.split('\n'))
            if (!line.isEmpty())
                titles += QString::fromUtf8(line.left(line.indexOf('\t')));
        return titles;
    }

    // Waits until a write has made its journal, or the process has ended.
    bool JournalSeen(QProcess &process) const
    {
        while (!QFileInfo::exists(Path(Journal))) {
            // `waitForFinished(1)` is both the pause between two looks, of a millisecond at most,
            // and the way the process's end gets noticed.
            if (process.state() == QProcess::NotRunning || process.waitForFinished(1))
                return false;
        }
        return true;
    }

    // Waits until a write is past its journal, into the file's own bytes: the file has grown or
    // its journal is whole (of the size that keeps `kept` bytes); false when the process ended.
    bool WritingTheFile(QProcess &process, qint64 oldSize, qint64 kept) const
    {
        // With nothing kept, as for an import, this is 96 bytes. For 999,999 records kept it is 64
        // + 71,999,928 + 32 = 72,000,024. It is never 0, so a journal that does not exist yet,
        // whose size reads as 0, cannot match.
        const qint64 whole = 64 + kept + 32;
        for (;;) {
            // An import shows by the file's growth. A remove does not make the file longer, so
            // there the journal's full size is the sign. The QFileInfo objects are made anew on
            // every turn because one object may keep the size it first read.
            if (QFileInfo(Path(Films)).size() > oldSize || QFileInfo(Path(Journal)).size() == whole)
                return true;
            // The state changes only as the process's end is read, so it is looked for here.
            if (process.state() == QProcess::NotRunning || process.waitForFinished(1))
                return false;
        }
    }

    // Starts `write` over `old` and kills it while it writes the file; a loaded machine may let a
    // short write finish between two looks, and then it is tried again.
    bool KilledAtWork(const QStringList &write, const QByteArray &old, qint64 kept) const
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Every attempt starts from the same old bytes, since a write that finished in the
            // attempt before has changed the file.
            WriteBytes(Films, old);
            const auto writer = StartFilms(write, Here());
            if (WritingTheFile(*writer, old.size(), kept)) {
                ::kill(static_cast<pid_t>(writer->processId()), SIGKILL);
                // 128 + 9 = 137 tells that the signal ended the process; a writer that had already
                // ended by itself gives another code and the answer is false.
                return FinishFilms(*writer).ExitCode == 128 + SIGKILL;
            }
            // The finished writer is collected before the next attempt writes the file again, so
            // two attempts never overlap.
            FinishFilms(*writer);
        }
        return false;
    }
};

TEST_F(FilmsKeeping, WritersAtOnceEachWriteTheirRecordsOnceAfterTheOldOnes)
{
    WriteBytes(Films, ThreeFilms());
    constexpr int Imports = 4;
    constexpr int Lines = 20000;
    constexpr int Adds = 24;
    for (int i = 0; i < Imports; ++i)
        WriteLines(QStringLiteral("import%1.tsv").arg(i), QStringLiteral("i%1").arg(i), Lines);
    // The processes are kept here so that all 28 are started before the first is waited for.
    // Finishing each one inside the starting loop would run them one after another and test no
    // contention.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < Imports + Adds; ++i) {
        // The adds have i from 4 to 27, so their titles run from "a-4" to "a-27" and the tag "a"
        // differs from the imports' "i0" to "i3". The wait of 60 seconds lets a writer queue
        // behind the others.
        const QStringList arguments =
            i < Imports
                ? QStringList{QStringLiteral("import"), QStringLiteral("--wait"),
                              QStringLiteral("60"), Films, QStringLiteral("import%1.tsv").arg(i)}
                : QStringList{QStringLiteral("add"),        QStringLiteral("--wait"),
                              QStringLiteral("60"),         Films,
                              QStringLiteral("--title"),    QStringLiteral("a-%1").arg(i),
                              QStringLiteral("--genre"),    QString(),
                              QStringLiteral("--country"),  QString(),
                              QStringLiteral("--year"),     QStringLiteral("1"),
                              QStringLiteral("--duration"), QStringLiteral("2")};
        writers.push_back(StartFilms(arguments, Here()));
    }
    for (const auto &writer : writers) {
        const FilmsRun run = FinishFilms(*writer);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    }
    const QByteArray bytes = ReadBytes(Films);
    // (3 + 4 × 20,000 + 24) × 72 = 5,761,944 bytes. A lost, doubled or torn record changes this
    // number, so the size is checked before the titles are read.
    ASSERT_EQ(bytes.size(), (3 + Imports * Lines + Adds) * 72);
    EXPECT_EQ(bytes.left(3 * 72), ThreeFilms());
    // Each writer's records once, an import's together and in their order.
    const QStringList titles = Titles().mid(3);
    // Holds 0 for an import not yet met and `Lines` once its whole block has been seen. Adds do
    // not enter the map, as they are counted in `adds`.
    std::map<QString, int> next;
    int adds = 0;
    // `at` moves one step over an add and 20,000 steps over an import's block. The order of the
    // writers among themselves is left open, since it depends on who got the file first.
    for (qsizetype at = 0; at < titles.size();) {
        const QString owner = titles[at].section(u'-', 0, 0);
        if (owner == QLatin1String("a")) {
            ++adds;
            ++at;
            continue;
        }
        // A title of the same import after its block finds 20,000 here and fails, which catches a
        // repeated block. An add in the middle of a block fails in the loop below instead.
        ASSERT_EQ(next[owner], 0) << owner.toStdString() << " written twice or in parts";
        for (int n = 0; n < Lines; ++n, ++at)
            ASSERT_EQ(titles.value(at), owner + u'-' + QString::number(n));
        next[owner] = Lines;
    }
    EXPECT_EQ(adds, Adds);
    EXPECT_EQ(next.size(), std::size_t{Imports});
    // The filter drops the import sources, whose names lack "films", but would keep
    // `films.dat-journal`, so the comparison also proves that no journal is left.
    EXPECT_EQ(Entries().filter(QStringLiteral("films")), QStringList{Films});
}

TEST_F(FilmsKeeping, AWriterHeldLongerThanItsWaitIsRefusedAndWritesNothing)
{
    WriteBytes(Films, ThreeFilms());
    // Another writer at work holds the file as the commands do.
    const int held = ::open(QFile::encodeName(Path(Films)).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open description and lasts until it is closed. O_CLOEXEC keeps the
    // descriptor out of the children, which would otherwise carry the lock along and keep it past
    // the close here.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // The same arguments are run twice, first under the lock and then after its release, so the
    // second success shows that the lock alone caused the refusal.
    const QStringList add{QStringLiteral("add"),        QStringLiteral("--wait"),
                          QStringLiteral("0.3"),        Films,
                          QStringLiteral("--title"),    QStringLiteral("x"),
                          QStringLiteral("--genre"),    QString(),
                          QStringLiteral("--country"),  QString(),
                          QStringLiteral("--year"),     QStringLiteral("1"),
                          QStringLiteral("--duration"), QStringLiteral("2")};
    const FilmsRun refused = Run(add);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_TRUE(refused.Err.contains("films.dat: is being written by another command; waited "
                                     "0.3 s for it, nothing was written"))
        << refused.Err.toStdString();
    EXPECT_EQ(ReadBytes(Films), ThreeFilms());
    // Readers are not held up.
    EXPECT_EQ(Run({QStringLiteral("list"), Films}).ExitCode, 0);
    EXPECT_EQ(Run({QStringLiteral("check"), Films}).ExitCode, 0);
    ::close(held);
    EXPECT_EQ(Run(add).ExitCode, 0);
    // Four records, 288 bytes: the refused add left nothing behind and the second one wrote once.
    EXPECT_EQ(ReadBytes(Films).size(), 4 * 72);
}

struct Interrupt {
    // Used as the name in the program's message and as the ending of the test's name, so it must
    // be the signal's exact spelling.
    const char *Name;
    int Signal;
};

// googletest finds this by argument type and prints the name in its reports, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Interrupt &interrupt, std::ostream *out) { *out << interrupt.Name; }

class Interrupts : public FilmsKeeping, public testing::WithParamInterface<Interrupt> {};

TEST_P(Interrupts, DuringTheWritePutTheFileBackAndSaySo)
{
    const Interrupt &interrupt = GetParam();
    WriteBytes(Films, ThreeFilms());
    // Two million lines make 144 MB of records, which keeps the import at work long enough for the
    // signal to arrive during its write.
    WriteLines(QStringLiteral("source.tsv"), QStringLiteral("new"), 2'000'000);
    const auto import =
        StartFilms({QStringLiteral("import"), Films, QStringLiteral("source.tsv")}, Here());
    // Waiting for the journal places the signal inside the write. It may land while the journal is
    // being made or while records are being added, and both must end the same way.
    ASSERT_TRUE(JournalSeen(*import)) << "the import ended before its write began";
    ::kill(static_cast<pid_t>(import->processId()), interrupt.Signal);
    const FilmsRun run = FinishFilms(*import);
    // SIGINT, for one, is 2, so the expected code is 130; SIGTERM is 15 and gives 143.
    EXPECT_EQ(run.ExitCode, 128 + interrupt.Signal);
    // The whole standard error is compared, so one message and no other may be printed.
    EXPECT_EQ(run.Err,
              QStringLiteral("videoteka-films: interrupted by %1; films.dat is as it was.\n")
                  .arg(QLatin1String(interrupt.Name))
                  .toUtf8());
    EXPECT_EQ(ReadBytes(Films), ThreeFilms());
    EXPECT_EQ(Entries(), (QStringList{Films, QStringLiteral("source.tsv")}));
}

TEST_P(Interrupts, WhileTheSourceIsAwaitedEndTheImportAtOnce)
{
    const Interrupt &interrupt = GetParam();
    WriteBytes(Films, ThreeFilms());
    // A source that gives nothing: the import waits in its read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const auto import =
        StartFilms({QStringLiteral("import"), Films, QStringLiteral("fifo")}, Here());
    // Opening a FIFO for writing blocks until a reader has opened it, so the return of this call
    // shows that the import has reached its source. No pause or polling is needed before the
    // signal.
    const int writer =
        ::open(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // One complete line of ten bytes, so the import has a record in hand when it is interrupted;
    // that record must not reach the file.
    ASSERT_GT(::write(writer, "a\tb\tc\t1\t2\n", 10), 0);
    ::kill(static_cast<pid_t>(import->processId()), interrupt.Signal);
    // The write end is closed only after the import has ended. Closed earlier, it would give the
    // import an end of file, and the import could finish normally instead of by the signal.
    const FilmsRun run = FinishFilms(*import);
    ::close(writer);
    EXPECT_EQ(run.ExitCode, 128 + interrupt.Signal);
    EXPECT_TRUE(run.Err.contains("is as it was.")) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(Films), ThreeFilms());
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupts,
                         testing::Values(Interrupt{"SIGINT", SIGINT}, Interrupt{"SIGTERM", SIGTERM},
                                         Interrupt{"SIGHUP", SIGHUP},
                                         Interrupt{"SIGPIPE", SIGPIPE}),
                         [](const auto &info) { return std::string(info.param.Name); });

// A file of `count` records, the n-th titled n.
QByteArray NumberedRecords(int count)
{
    QByteArray bytes;
    bytes.reserve(qsizetype{count} * 72);
    // Counts from 1, as the commands number records, so in a fresh file the title of a record is
    // also the number that `set` and `remove` take for it.
    for (int n = 1; n <= count; ++n) {
        const TFilm film = MakeFilm(QString::number(n), QString(), QString(), 1, 2);
        bytes.append(reinterpret_cast<const char *>(&film), sizeof film);
    }
    return bytes;
}

TEST_F(FilmsKeeping, AKilledWriteIsPutBackByTheNextCommandOfAnyVerb)
{
    struct Killed {
        const char *Name;
        QStringList Write;
        QStringList Next;
        qint64 Kept;  // bytes of the file the journal keeps
    };
    // An import adds after the old records, so its journal keeps 0 bytes of them. Removing record
    // 2 moves everything behind record 1, so there the journal keeps the other 999,999 records,
    // 71,999,928 bytes.
    const Killed cases[] = {
        {"import, then list",
         {QStringLiteral("import"), Films, QStringLiteral("source.tsv")},
         {QStringLiteral("list"), Films},
         0},
        {"import, then check",
         {QStringLiteral("import"), Films, QStringLiteral("source.tsv")},
         {QStringLiteral("check"), Films},
         0},
        {"remove near the start, then add",
         {QStringLiteral("remove"), Films, QStringLiteral("2"), QStringLiteral("5-7")},
         {QStringLiteral("add"), Films, QStringLiteral("--title"), QStringLiteral("x"),
          QStringLiteral("--genre"), QString(), QStringLiteral("--country"), QString(),
          QStringLiteral("--year"), QStringLiteral("1"), QStringLiteral("--duration"),
          QStringLiteral("2")},
         (1'000'000 - 1) * 72},
    };
    WriteLines(QStringLiteral("source.tsv"), QStringLiteral("new"), 2'000'000);
    // Shared by all the cases, as `KilledAtWork` writes it out afresh for each. At 72 MB it also
    // makes the remove long enough to be caught at work.
    const QByteArray old = NumberedRecords(1'000'000);
    for (const Killed &killed : cases) {
        SCOPED_TRACE(killed.Name);
        ASSERT_TRUE(KilledAtWork(killed.Write, old, killed.Kept))
            << "the write was never caught at work and killed there";

        // One ordinary command has to do two things: put the file back first, then carry out its
        // own task and exit with 0.
        const FilmsRun next = Run(killed.Next);
        EXPECT_EQ(next.ExitCode, 0) << next.Err.toStdString();
        EXPECT_TRUE(next.Err.contains("videoteka-films: films.dat: a write to it was cut short; "
                                      "put it back as it was before that write, from "
                                      "films.dat-journal."))
            << next.Err.toStdString();
        // `check` tells of the repair in its report on standard output too, besides the message on
        // standard error that is expected of every verb.
        if (killed.Next.front() == QLatin1String("check")) {
            EXPECT_TRUE(next.Out.contains("films.dat: a write to it was cut short, and it was put "
                                          "back as it was before that write\n"));
        }
        const QByteArray now = ReadBytes(Films);
        const bool added = killed.Next.front() == QLatin1String("add");
        // The add must land behind the restored records, 72 bytes more; `list` and `check` leave
        // exactly the old size.
        EXPECT_EQ(now.size(), old.size() + (added ? 72 : 0));
        // Compared inside EXPECT_TRUE so that a failure prints the short message and not two
        // arrays of 72 MB.
        EXPECT_TRUE(now.left(old.size()) == old) << "the old records are not as they were";
        EXPECT_FALSE(QFileInfo::exists(Path(Journal)));
    }
}

TEST_F(FilmsKeeping, AJournalWhoseWriterIsAliveIsLeftAlone)
{
    WriteBytes(Films, ThreeFilms() + "half a record");
    WriteBytes(Journal, "a write still going on");
    const int held = ::open(QFile::encodeName(Path(Films)).constData(), O_RDWR | O_CLOEXEC);
    // The lock is what marks the writer as alive. With it held, `list` must neither restore from
    // the journal nor delete it, whatever the journal holds.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const FilmsRun listed = Run({QStringLiteral("list"), Films});
    ::close(held);
    EXPECT_EQ(listed.ExitCode, 0);
    // Reading beside a live writer is an ordinary case, so it gives no warning, even with a
    // partial record at the end of the file.
    EXPECT_EQ(listed.Err, QByteArray());
    EXPECT_EQ(ReadBytes(Journal), "a write still going on");
    EXPECT_EQ(ReadBytes(Films), ThreeFilms() + "half a record");
    // Its writer gone, a journal that is not whole was cut short before the file was touched.
    EXPECT_EQ(Run({QStringLiteral("list"), Films}).ExitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Path(Journal)));
    EXPECT_EQ(ReadBytes(Films), ThreeFilms() + "half a record");
}

TEST_F(FilmsKeeping, AFailedWriteOverAPartialTailLosesNothingEvenWhenPuttingBackFails)
{
    const QByteArray tail = "nineteen more bytes";
    // 21 × 72 + 19 = 1,531 bytes. The tail begins at 1,512, so a record put in its place lies
    // wholly past the limit of 1,024, and so would the old tail when it is written back.
    const QByteArray old = NumberedRecords(21) + tail;
    WriteBytes(Films, old);
    FilmsRunOptions limited = Here();
    limited.FileSizeLimit = 1024;  // `ulimit -f 1`: the file is past it already
    const FilmsRun run =
        RunFilms({QStringLiteral("add"), QStringLiteral("--over-tail"), Films,
                  QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--genre"),
                  QString(), QStringLiteral("--country"), QString(), QStringLiteral("--year"),
                  QStringLiteral("1"), QStringLiteral("--duration"), QStringLiteral("2")},
                 limited);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains("films.dat: it would grow past the file-size limit (I/O error "
                                 "223.)"))
        << run.Err.toStdString();
    // What could not be put back is in the journal, and the next command puts it back.
    if (QFileInfo::exists(Path(Journal))) {
        EXPECT_TRUE(run.Err.contains("the next videoteka-films command on films.dat does it"))
            << run.Err.toStdString();
    }
    // This run has no size limit, so it can finish the putting back if the failed add could not.
    // It has to come before the bytes are compared.
    EXPECT_EQ(Run({QStringLiteral("check"), Films}).ExitCode, 1);  // the tail is a break
    EXPECT_EQ(ReadBytes(Films), old);
    EXPECT_FALSE(QFileInfo::exists(Path(Journal)));
}

TEST_F(FilmsKeeping, AnImportKeepsItsMemoryBoundedWhateverItsSource)
{
#ifdef VIDEOTEKA_SANITIZE
    GTEST_SKIP() << "the sanitizers' shadow memory grows with every byte the program touches";
#endif
    WriteLines(QStringLiteral("source.tsv"), QStringLiteral("new"), 5'000'000);
    FilmsRunOptions measured = Here();
    // Five million records make a file of 360 MB while the bound below is 64 MiB, so an import
    // that held its source or its records whole could not pass.
    measured.MeasurePeakMemory = true;
    const FilmsRun run =
        RunFilms({QStringLiteral("import"), Films, QStringLiteral("source.tsv")}, measured);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(QFileInfo(Path(Films)).size(), 5'000'000LL * 72);
    // A peak of 0 would mean that nothing was measured, and the bound below would then hold for no
    // reason.
    ASSERT_GT(run.PeakMemoryKiB, 0);
    EXPECT_LE(run.PeakMemoryKiB, 64 * 1024) << "peak resident memory in KiB";
}

TEST_F(FilmsKeeping, ALineLongerThanAnyFilmIsRefusedAtOnceWithItsNumber)
{
    // The first line is a good film and the second is fifty million tabs with no newline.
    // `/dev/zero` has no newline and no end, so the refusal has to come while the line is still
    // being read.
    WriteBytes(QStringLiteral("tabs.tsv"), "a\tb\tc\t1\t2\n" + QByteArray(50'000'000, '\t'));
    for (const QString &source : {QStringLiteral("tabs.tsv"), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(source.toStdString());
        const FilmsRun run = Run({QStringLiteral("import"), Films, source});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(
            run.Err.contains(source == QLatin1String("tabs.tsv") ? ": line 2: " : ": line 1: "))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains("65536")) << run.Err.toStdString();
        // No film file may come into being, not even for the good first line of `tabs.tsv`.
        EXPECT_EQ(ReadBytes(Films), QByteArray(MissingFile));
    }
}

TEST_F(FilmsKeeping, ASourceThatIsTheFileItselfIsRefused)
{
    WriteBytes(Films, NumberedRecords(2));
    // The link's target is relative and is resolved in the folder of the link, so it leads to the
    // scratch `films.dat`.
    ASSERT_EQ(::symlink("films.dat", QFile::encodeName(Path(QStringLiteral("link"))).constData()),
              0);
    // A hard link is a second name of equal standing for the same file, with no path leading to
    // the first. Comparing names or following links would not reveal it; the identity of the file
    // has to be compared.
    ASSERT_EQ(::link(QFile::encodeName(Path(Films)).constData(),
                     QFile::encodeName(Path(QStringLiteral("hard"))).constData()),
              0);
    for (const QString &source :
         {Films, QStringLiteral("./films.dat"), QStringLiteral("link"), QStringLiteral("hard")}) {
        SCOPED_TRACE(source.toStdString());
        // `--over-tail` must not open a way round the refusal, so each name is tried with and
        // without it.
        for (const QString &overTail : {QString(), QStringLiteral("--over-tail")}) {
            QStringList arguments{QStringLiteral("import"), Films, source};
            if (!overTail.isEmpty())
                arguments += overTail;
            const FilmsRun run = Run(arguments);
            EXPECT_EQ(run.ExitCode, 1);
            EXPECT_TRUE(run.Err.contains("is the file the records would be written to"))
                << run.Err.toStdString();
            EXPECT_EQ(ReadBytes(Films), NumberedRecords(2));
        }
    }
}

TEST_F(FilmsKeeping, AFileThatCannotBeWrittenIsRefusedBeforeTheSourceIsRead)
{
    WriteBytes(Films, ThreeFilms());
    ASSERT_EQ(::chmod(QFile::encodeName(Path(Films)).constData(), 0444), 0);
    // A source nobody writes to: reading it first would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("fifo"))).constData(), 0600), 0);
    const FilmsRun run = Run({QStringLiteral("import"), Films, QStringLiteral("fifo")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "videoteka-films: films.dat: cannot open: permission denied (File access "
                       "denied.)\n");
}

TEST_F(FilmsKeeping, AFolderThatCannotHoldAJournalIsRefused)
{
    WriteBytes(Films, ThreeFilms());
    ScratchFolder open(ScratchFolder::Reach::Everyone);
    ASSERT_TRUE(open.IsValid());
    open.WriteBytes(Films, ThreeFilms());
    const QByteArray file = QFile::encodeName(open.Path(Films));
    // The file is writable to everyone and the folder below to nobody. An existing file can then
    // be opened for writing but no new name can be made beside it, so the refusal comes from the
    // journal and not from the file.
    ASSERT_EQ(::chmod(file.constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open.FolderPath()).constData(), 0555), 0);
    // The checks inside are gathered as text and judged out here, where an empty report means that
    // all of them held.
    const std::string report = RunUnprivileged([&] {
        Report checks;
        try {
            SetFilm(open.Path(Films), QStringLiteral("1"),
                    {QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                    DefaultWriterWait);
            // Reached only when `SetFilm` returns without throwing, so a change that went through
            // is recorded as a failed check.
            checks.Check("refused", false);
        } catch (const FilmsError &error) {
            checks.Check("says the journal cannot be made",
                         error.Message().contains(QStringLiteral("films.dat-journal: making the "
                                                                 "journal of a write: permission "
                                                                 "denied (File access denied.)")));
        }
        return checks.Text();
    });
    ::chmod(QFile::encodeName(open.FolderPath()).constData(), 0755);
    // The folder's permissions are given back before any way out of the test, since files cannot
    // be removed from a folder without write permission.
    if (report == CannotDropPrivileges)
        GTEST_SKIP() << report;
    EXPECT_EQ(report, "");
    EXPECT_EQ(open.ReadBytes(Films), ThreeFilms());
}

struct Edit {
    const char *Name;
    QStringList Arguments;  // after the command's name and the file
    int ExitCode;
    const char *Message;      // in the standard error
    QStringList TitlesAfter;  // of the five numbered records
};

void PrintTo(const Edit &edit, std::ostream *out) { *out << edit.Name; }

class Edits : public FilmsKeeping, public testing::WithParamInterface<Edit> {};

TEST_P(Edits, ChangeOnlyWhatTheyNameOrNothing)
{
    const Edit &edit = GetParam();
    WriteBytes(Films, NumberedRecords(5) + "tail");
    // The verb is the first of `Arguments`, and the file goes between it and the rest: {"remove",
    // "4-5", "1"} runs as `remove films.dat 4-5 1`.
    const FilmsRun run = Run(QStringList{edit.Arguments.front(), Films} + edit.Arguments.mid(1));
    EXPECT_EQ(run.ExitCode, edit.ExitCode) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(edit.Message)) << run.Err.toStdString();
    EXPECT_EQ(Titles(), edit.TitlesAfter);
    // The four bytes behind the last record are not a record, yet they must stay at the end when a
    // remove shortens the file, even when it takes all five records.
    EXPECT_TRUE(ReadBytes(Films).endsWith("tail"));
    EXPECT_EQ(Entries(), QStringList{Films});
}

const QStringList Five{"1", "2", "3", "4", "5"};

// Numbers mean positions before the command and ranges include both ends, so "4-5", "1" and "2-2"
// leave record 3. One bad argument refuses the whole command: in "2 6" record 2 stays as well.
// Refusals over values exit with 1, a `set` with no field with 2.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Edits,
    testing::Values(
        Edit{"RemoveFirst", {"remove", "1"}, 0, "", {"2", "3", "4", "5"}},
        Edit{"RemoveLast", {"remove", "5"}, 0, "", {"1", "2", "3", "4"}},
        Edit{"RemoveRangesInAnyOrder", {"remove", "4-5", "1", "2-2"}, 0, "", {"3"}},
        Edit{"RemoveAll", {"remove", "1-5"}, 0, "", {}},
        Edit{"RemovePastTheLast",
             {"remove", "2", "6"},
             1,
             "\"6\" is not the number of a record (films.dat holds 5 records); films.dat: "
             "nothing was written.",
             Five},
        Edit{"RemoveZero", {"remove", "0"}, 1, "\"0\" is not the number of a record", Five},
        Edit{"RemoveNotANumber", {"remove", "two"}, 1, "\"two\" is not a record number", Five},
        Edit{"RemoveBackwardRange", {"remove", "3-2"}, 1, "ends before it starts", Five},
        Edit{"RemoveTwice", {"remove", "2", "1-3"}, 1, "record 2 is named more than once", Five},
        Edit{"SetFirst", {"set", "1", "--title", "один"}, 0, "", {"один", "2", "3", "4", "5"}},
        Edit{"SetLast", {"set", "5", "--title", "пять"}, 0, "", {"1", "2", "3", "4", "пять"}},
        Edit{"SetPastTheLast",
             {"set", "6", "--title", "x"},
             1,
             "\"6\" is not the number of a record",
             Five},
        Edit{"SetBadYear", {"set", "1", "--year", "300"}, 1, "--year: 300 does not fit", Five},
        Edit{"SetNoField", {"set", "1"}, 2, "set: no field to change", Five}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FilmsKeeping, SetKeepsEveryByteItIsNotToldToChange)
{
    TFilm film = MakeFilm(QStringLiteral("Солярис"), QStringLiteral("фантастика"),
                          QStringLiteral("СССР"), 72, 167);
    // Bytes after each text, the gap: anything a record may hold.
    for (std::size_t i = 8; i < sizeof film.Title; ++i)
        film.Title[i] = static_cast<std::uint8_t>(0xA0 + i);
    std::memset(film.Gap, 0x5A, sizeof film.Gap);
    WriteBytes(Films, RecordBytes({Witches().Record, film}));
    ASSERT_EQ(Run({QStringLiteral("set"), Films, QStringLiteral("2"), QStringLiteral("--title"),
                   QStringLiteral("Сталкер"), QStringLiteral("--duration"), QStringLiteral("163")})
                  .ExitCode,
              0);
    TFilm expected = film;
    // The new title also has seven letters, one byte each, so it covers the old one exactly and
    // the filling from byte 8 on must survive. Besides the title, the duration alone differs from
    // the old record.
    std::memcpy(expected.Title + 1, "\xd1\xf2\xe0\xeb\xea\xe5\xf0", 7);  // Сталкер in 1251
    expected.Title[0] = 7;
    expected.Duration = 163;
    EXPECT_EQ(ReadBytes(Films), RecordBytes({Witches().Record, expected}));
}

TEST_F(FilmsKeeping, ListNumbersEachRecord)
{
    WriteBytes(Films, NumberedRecords(2));
    // The first column is the position and the second the title, equal here because of how the
    // records are made. The empty genre and country still take their columns.
    EXPECT_EQ(Run({QStringLiteral("list"), QStringLiteral("--numbers"), Films}).Out,
              "1\t1\t\t\t1\t2\n2\t2\t\t\t1\t2\n");
    EXPECT_EQ(
        Run({QStringLiteral("list"), QStringLiteral("--numbers"), QStringLiteral("--csv"), Films})
            .Out,
        "1,1,,,1,2\n2,2,,,1,2\n");
}

// A file name of bytes that are not UTF-8, given through the shell as a user gives it.
FilmsRun RunWithByteName(const QString &folder, const char *script)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sets a UTF-8 locale whatever the machine's own, so that the bytes of the name are invalid
    // text for the program under test.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("FILMS"), QStringLiteral(VIDEOTEKA_FILMS_PROGRAM));
    shell.setProcessEnvironment(environment);
    // QProcess takes its arguments as QString, which cannot carry these bytes, so the shell's
    // `printf` makes them from octal: 317 and 360 are 0xCF and 0xF0. The script then uses them as
    // "$name".
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("name=$(printf 'new\\317\\360.dat'); ")
                                           + QString::fromUtf8(script)});
    shell.waitForFinished(-1);
    return {shell.exitCode(), shell.readAllStandardOutput(), shell.readAllStandardError()};
}

TEST_F(FilmsKeeping, ANameThatIsNotUtf8NamesItsOwnFile)
{
    // The commands are joined by `&&`, so an exit code of 0 means that all four succeeded. The
    // import names no source and takes its line from the pipe.
    FilmsRun run =
        RunWithByteName(FolderPath(), "\"$FILMS\" add \"$name\" --title a --genre b --country c "
                                      "--year 1 --duration 2 && printf 'x\\ty\\tz\\t3\\t4\\n' | "
                                      "\"$FILMS\" import \"$name\" && \"$FILMS\" list \"$name\" && "
                                      "\"$FILMS\" check \"$name\"");
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, "a\tb\tc\t1\t2\nx\ty\tz\t3\t4\nnew\\xcf\\xf0.dat: 2 records, meets the "
                       "record format\n");
    // The path is put together as bytes and given to `stat` directly. This proves that the file on
    // disk has the very bytes of the name and not a replacement for them.
    const QByteArray bytes = QFile::encodeName(FolderPath()) + "/new\xcf\xf0.dat";
    struct stat status {};
    EXPECT_EQ(::stat(bytes.constData(), &status), 0);
    EXPECT_EQ(status.st_size, 2 * 72);
    ::unlink(bytes.constData());  // a name Qt cannot give, so its folder cannot remove
    run = RunWithByteName(FolderPath(), "\"$FILMS\" list \"$name.missing\"");
    EXPECT_EQ(run.Err,
              "videoteka-films: new\\xcf\\xf0.dat.missing: cannot open: no such file (File "
              "not found.)\n");
}

TEST_F(FilmsKeeping, TooFewDescriptorsFailEveryCommandWithTooManyOpenFiles)
{
#ifdef VIDEOTEKA_SANITIZE
    GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
    WriteBytes(Films, ThreeFilms());
    FilmsRunOptions few = Here(QByteArray("a\tb\tc\t1\t2\n"));
    // A limit of 4 allows descriptors 0 to 3, and the standard streams take three of them, which
    // leaves one for the command's own files.
    few.DescriptorLimit = 4;
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("list"), Films}, QStringList{QStringLiteral("check"), Films},
          QStringList{QStringLiteral("import"), Films},
          QStringList{QStringLiteral("remove"), Films, QStringLiteral("1")}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const FilmsRun run = RunFilms(arguments, few);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.endsWith("too many files are open (Too many open files.)\n"))
            << run.Err.toStdString();
        // The import and the remove must fail before they change anything, so the file is compared
        // after every command.
        EXPECT_EQ(ReadBytes(Films), ThreeFilms());
    }
}

}  // namespace
