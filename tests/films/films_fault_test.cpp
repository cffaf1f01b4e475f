// Every system call of each videoteka-films command failed in turn, with each failure it can meet
// (VIDEOTEKA_FAULTS=all) or one per call, and, for the commands that write, the process ended at
// each call as a kill or a power cut would end it. After each run the command did what it does
// without the failure, or it failed with the code the failure maps to; after a shortage or an
// interrupted call it did what it does without the failure only by making the call again; once
// the next command has put back what a write cut short, the record file holds its old bytes or
// the whole change (the whole change when the command said it succeeded), and nothing else is
// left in its folder; no descriptor and no sharing entry is left behind.
#include "addcommand.h"
#include "bytesource.h"
#include "checkcommand.h"
#include "childprocess.h"
#include "faultinjector.h"
#include "faultloop.h"
#include "filmrecord.h"
#include "filmserror.h"
#include "importcommand.h"
#include "listcommand.h"
#include "recordfilewrite.h"
#include "removecommand.h"
#include "rollbackjournal.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"
#include "setcommand.h"
#include "sharingtable.h"
#include "textoutput.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

namespace {

// A command is run on a freshly written record file, and its Outcome and the system calls traced
// on the way are kept as the reference. FailEveryCallInTurn then passes lists of faults to
// RunChecked, which rewrites the file, runs the command again and compares what it left with the
// reference. The fixture keeps the injector, the file's earlier bytes and the descriptor count
// between these steps, so Prepare has to come before each RunCommand.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

const QString Films = QStringLiteral("films.dat");

enum class RecordFile { Three, Partial, Missing };

struct Scenario {
    const char *Name;
    RecordFile Records;
    std::function<void(const QString &file, TextOutput &out)> Command;
    // When true, a failed run must also leave the record file as Prepare set it up.
    bool Writes;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the
// parameter as raw bytes.
void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.Name; }

const QByteArray TwoLines = QStringLiteral("Сталкер\tфантастика\tСССР\t79\t163\n"
                                           "Солярис\tфантастика\tСССР\t72\t167\n")
                                .toUtf8();

std::vector<Scenario> Scenarios()
{
    const auto list = [](bool readsAhead) {
        return [readsAhead](const QString &file, TextOutput &out) {
            ListFilms(file, {.Format = FieldFormat::Tsv, .ReadsAhead = readsAhead}, out);
        };
    };
    const auto check = [](const QString &file, TextOutput &out) { CheckFilms(file, out); };
    const auto import = [](bool overTail) {
        return [overTail](const QString &file, TextOutput &) {
            TextSource lines(std::string_view(TwoLines.constData(), TwoLines.size()));
            ImportFilms(file, lines, QStringLiteral("lines"), {FieldFormat::Tsv, false, overTail});
        };
    };
    const auto add = [](const QString &file, TextOutput &) {
        AddFilm(file,
                {QStringLiteral("Сталкер"), QStringLiteral("фантастика"), QStringLiteral("СССР"),
                 QStringLiteral("79"), QStringLiteral("163")},
                false);
    };
    const auto set = [](const QString &file, TextOutput &) {
        SetFilm(file, QStringLiteral("2"),
                {QStringLiteral("Солярис"), std::nullopt, std::nullopt, QStringLiteral("72"),
                 std::nullopt},
                DefaultWriterWait);
    };
    const auto remove = [](const QString &file, TextOutput &) {
        RemoveFilms(file, {QStringLiteral("1")}, DefaultWriterWait);
    };
    return {
        {"ListRecords", RecordFile::Three, list(true), false},
        {"ListRecordsOneByOne", RecordFile::Three, list(false), false},
        {"ListPartial", RecordFile::Partial, list(true), false},
        {"ListMissing", RecordFile::Missing, list(true), false},
        {"CheckRecords", RecordFile::Three, check, false},
        {"CheckPartial", RecordFile::Partial, check, false},
        {"AddToRecords", RecordFile::Three, add, true},
        {"AddToMissing", RecordFile::Missing, add, true},
        {"ImportToRecords", RecordFile::Three, import(false), true},
        {"ImportOverTail", RecordFile::Partial, import(true), true},
        {"ImportRefusedAtTail", RecordFile::Partial, import(false), true},
        {"ImportToMissing", RecordFile::Missing, import(false), true},
        {"SetRecord", RecordFile::Three, set, true},
        {"RemoveRecord", RecordFile::Partial, remove, true},
    };
}

std::vector<Scenario> WritingScenarios()
{
    std::vector<Scenario> writing;
    for (const Scenario &scenario : Scenarios())
        if (scenario.Writes)
            writing.push_back(scenario);
    return writing;
}

struct Outcome {
    std::int32_t Code = 0;  // of the failure, 0 when the command succeeded
    QString Message;
    QByteArray Records;  // the record file's bytes, or MissingFile
    QByteArray Output;

    // Message and output count as well as the code, so a command refused even without faults is
    // matched only by the same refusal.
    bool operator==(const Outcome &) const = default;
};

class FilmsFaultLoop : public testing::TestWithParam<Scenario>, protected ScratchFolder {
protected:
    // What the next command finds once it has put back a write that was cut short: the old bytes
    // or the whole change, nothing of either left beside them.
    void ExpectOldOrWhole(const QByteArray &old, const QByteArray &whole, bool succeeded)
    {
        PutBackIfCutShort(Path(Films));
        const QByteArray records = ReadBytes(Films);
        if (succeeded)
            EXPECT_EQ(records, whole) << "a write said to have succeeded is not all there";
        else
            EXPECT_TRUE(records == old || records == whole)
                << "the record file holds " << records.size() << " bytes";
        const QStringList left = Entries();
        const bool onlyTheFile = left.isEmpty() || left == QStringList{Films}
                                 || left == QStringList{Films, QStringLiteral("out")}
                                 || left == QStringList{QStringLiteral("out")};
        EXPECT_TRUE(onlyTheFile) << left.join(u' ').toStdString();
    }

    void Prepare()
    {
        QFile::remove(Path(Films));
        QFile::remove(Path(JournalNameOf(Films)));
        const QByteArray three = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
        if (GetParam().Records == RecordFile::Three)
            WriteBytes(Films, three);
        if (GetParam().Records == RecordFile::Partial)
            WriteBytes(Films, three.left(150));
        before = ReadBytes(Films);
        baseline = OpenDescriptorCount();
    }

    // The command on the scratch record file, its output going to "out"; a failure it reports
    // is kept for the outcome.
    void Run()
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral("out"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        told = {};
        {
            TextOutput out(fd);
            try {
                GetParam().Command(Path(Films), out);
            } catch (const FilmsError &error) {
                told.Code = error.Code;
                told.Message = error.Message();
            }
        }
        ::close(fd);
    }

    Outcome Read()
    {
        Outcome outcome = told;
        outcome.Records = ReadBytes(Films);
        outcome.Output = ReadBytes(QStringLiteral("out"));
        return outcome;
    }

    static bool Succeeded(const Outcome &outcome)
    {
        return outcome.Code == 0 && outcome.Message.isEmpty();
    }

    // What a run with faults must leave: the old records or the whole change once the next
    // command has put back a write cut short, no descriptor and no sharing entry.
    void ExpectLeftAsBefore(const Outcome &got, const Outcome &clean)
    {
        if (GetParam().Writes)
            ExpectOldOrWhole(before, clean.Records, Succeeded(got));
        EXPECT_EQ(OpenDescriptorCount(), baseline) << "descriptors";
        struct stat status;
        if (::stat(QFile::encodeName(Path(Films)).constData(), &status) == 0) {
            EXPECT_FALSE(host::ProcessSharingTable().IsOpen(
                host::FileIdentity{status.st_dev, status.st_ino}));
        }
    }

    FaultLoopCommand<Outcome> Command()
    {
        return {
            .Prepare = [this] { Prepare(); },
            .Run = [this] { Run(); },
            .Read = [this] { return Read(); },
            .Told =
                [](const Outcome &outcome) {
                    return Succeeded(outcome) ? std::string()
                                              : "code " + std::to_string(outcome.Code) + ": "
                                                    + outcome.Message.toStdString();
                },
            .Reports = [](const Outcome &outcome,
                          std::int32_t code) { return outcome.Code == code; },
            .ExpectLeftAsBefore = [this](const Outcome &got,
                                         const Outcome &clean) { ExpectLeftAsBefore(got, clean); },
        };
    }

    FaultInjector injector;
    CommandUnderFaults<Outcome> faultLoop{injector, Command()};
    Outcome told;  // the failure the last run reported
    QByteArray before;
    int baseline = 0;
};

TEST_P(FilmsFaultLoop, EveryCallFailedInTurnEndsInItsCodeOrSucceeds)
{
    faultLoop.FailEveryCallInTurn(GetParam().Name);
}

// GoogleTest accepts only unique names of letters, digits and underscores here, which binds
// Scenario::Name.
INSTANTIATE_TEST_SUITE_P(Commands, FilmsFaultLoop, testing::ValuesIn(Scenarios()),
                         [](const auto &info) { return std::string(info.param.Name); });

using FilmsCrashLoop = FilmsFaultLoop;

// The command in a child of its own that ends at call `index` with no clean-up, as SIGKILL or a
// power cut would end it; whether it got there.
bool CrashAt(FaultInjector &injector, const Scenario &scenario, const QString &file,
             std::size_t index)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        TextOutput out(fd);
        injector.Start({{index, CrashHere}});
        try {
            scenario.Command(file, out);
        } catch (const FilmsError &) {  // NOLINT(bugprone-empty-catch): the file tells the rest
        }
        injector.Stop();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == CrashStatus;
}

TEST_P(FilmsCrashLoop, AWriteEndedAtAnyCallIsPutBackOrWholeAfterTheNextCommand)
{
    const Outcome clean = faultLoop.RunOnce({});
    const std::vector<SystemCall> calls = faultLoop.Trace();
    ASSERT_FALSE(calls.empty());
    std::size_t crashes = 0;
    for (std::size_t index = 0; index < calls.size() && !HasFailure(); ++index) {
        SCOPED_TRACE("ended at call " + std::to_string(index) + " (" + NameOf(calls[index]) + ")");
        Prepare();
        crashes += CrashAt(injector, GetParam(), Path(Films), index) ? 1 : 0;
        ExpectOldOrWhole(before, clean.Records, false);
        EXPECT_EQ(OpenDescriptorCount(), baseline) << "descriptors";
    }
    EXPECT_EQ(crashes, calls.size()) << "every call of the clean run was reached";
    std::cout << "[ crashes  ] " << GetParam().Name << ": " << crashes << " ends" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Commands, FilmsCrashLoop, testing::ValuesIn(WritingScenarios()),
                         [](const auto &info) { return std::string(info.param.Name); });

using FilmsSyncs = FilmsFaultLoop;

// The order of the calls that make a write survive a power cut: the journal and its name on the
// disk before the file's first byte changes, the file's new bytes on the disk before the journal
// goes, and the journal's removal on the disk before the command ends; a new file's records on
// the disk before it gets its name, and the name on the disk after.
TEST_P(FilmsSyncs, ComeInTheOrderAPowerCutNeeds)
{
    const Outcome clean = faultLoop.RunOnce({});
    if (clean.Records == before)
        GTEST_SKIP() << "the command changes nothing";
    const std::vector<SystemCall> calls = faultLoop.Trace();
    const auto first = [&](SystemCall call, std::size_t from = 0) {
        const auto found = std::find(calls.begin() + std::ptrdiff_t(from), calls.end(), call);
        return static_cast<std::size_t>(found - calls.begin());
    };
    const auto last = [&](SystemCall call) {
        const auto found = std::find(calls.rbegin(), calls.rend(), call);
        return found == calls.rend() ? calls.size()
                                     : static_cast<std::size_t>(calls.rend() - found - 1);
    };
    const auto between = [&](SystemCall call, std::size_t from, std::size_t to) {
        return first(call, from) < to;
    };
    if (GetParam().Records == RecordFile::Missing) {
        const std::size_t link = first(SystemCall::Linkat);
        ASSERT_LT(link, calls.size());
        EXPECT_TRUE(between(SystemCall::Fdatasync, 0, link)) << "records synced before the name";
        EXPECT_TRUE(between(SystemCall::Fsync, link, calls.size())) << "the name synced";
        return;
    }
    const std::size_t firstWrite = first(SystemCall::Pwrite);
    const std::size_t lastWrite = last(SystemCall::Pwrite);
    const std::size_t removal = last(SystemCall::Unlink);
    ASSERT_LT(firstWrite, calls.size());
    ASSERT_LT(removal, calls.size());
    EXPECT_TRUE(between(SystemCall::Fdatasync, 0, firstWrite)) << "the journal synced";
    EXPECT_TRUE(between(SystemCall::Fsync, 0, firstWrite)) << "the journal's name synced";
    EXPECT_TRUE(between(SystemCall::Fdatasync, lastWrite, removal)) << "the file synced";
    EXPECT_TRUE(between(SystemCall::Fsync, removal, calls.size())) << "the removal synced";
}

INSTANTIATE_TEST_SUITE_P(Commands, FilmsSyncs, testing::ValuesIn(WritingScenarios()),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
