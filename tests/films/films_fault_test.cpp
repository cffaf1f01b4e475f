// Every system call of each videoteka-films command failed in turn, with each failure it can meet
// (VIDEOTEKA_FAULTS=all) or one per call. After each run the command did what it does without the
// failure, or it failed with the code the failure maps to; a command that writes left the record
// file exactly as it was; no descriptor and no sharing entry is left behind.
#include "childprocess.h"
#include "faultinjector.h"
#include "filmcommands.h"
#include "filmrecord.h"
#include "filmserror.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"
#include "sharingtable.h"
#include "textoutput.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    // The inner lambda takes the flag by value because it outlives this call, stored in
    // Scenario::Command.
    const auto list = [](bool readsAhead) {
        return [readsAhead](const QString &file, TextOutput &out) {
            ListFilms(file, {FieldFormat::Tsv, false, readsAhead}, out);
        };
    };
    const auto check = [](const QString &file, TextOutput &out) { CheckFilms(file, out); };
    const auto import = [](bool overTail) {
        return [overTail](const QString &file, TextOutput &) {
            ImportFilms(file, TwoLines, QStringLiteral("lines"),
                        {FieldFormat::Tsv, false, overTail});
        };
    };
    const auto add = [](const QString &file, TextOutput &) {
        AddFilm(file,
                {QStringLiteral("Сталкер"), QStringLiteral("фантастика"), QStringLiteral("СССР"),
                 QStringLiteral("79"), QStringLiteral("163")},
                false);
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
    };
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
    void Prepare()
    {
        // An earlier run may have created or lengthened the file, and Missing writes nothing over
        // it.
        QFile::remove(Path(Films));
        const QByteArray three = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
        if (GetParam().Records == RecordFile::Three)
            WriteBytes(Films, three);
        // Records are 72 bytes, so 150 bytes are two whole records and a tail of 6.
        if (GetParam().Records == RecordFile::Partial)
            WriteBytes(Films, three.left(150));
        before = ReadBytes(Films);
        // Counted before RunCommand opens its output file; that descriptor is closed again there,
        // so the counts must agree afterwards.
        baseline = OpenDescriptorCount();
    }

    Outcome RunCommand(const std::vector<Fault> &faults)
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral("out"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        Outcome outcome;
        {
            // The block destroys `out` after the injector has stopped but while its descriptor is
            // still open.
            TextOutput out(fd);
            injector.Start(faults);
            try {
                GetParam().Command(Path(Films), out);
            } catch (const FilmsError &error) {
                outcome.Code = error.Code;
                outcome.Message = error.Message();
            }
            injector.Stop();
        }
        ::close(fd);
        outcome.Records = ReadBytes(Films);
        outcome.Output = ReadBytes(QStringLiteral("out"));
        return outcome;
    }

    // Runs the command with the faults and checks what it left; returns the calls it made, and
    // in `wentOn` whether it ended as the run without failures did.
    std::vector<SystemCall> RunChecked(const std::vector<Fault> &faults, const Outcome &clean,
                                       bool &wentOn)
    {
        Prepare();
        const Outcome got = RunCommand(faults);
        wentOn = got == clean;
        std::vector<SystemCall> trace = injector.Trace();
        SCOPED_TRACE(Describe(faults, trace));

        bool mapped = false;
        bool atClose = false;
        for (const Fault &fault : faults) {
            // A run can end before it reaches this call: with 5 calls traced, a fault at index 7
            // never happened and excuses no failure.
            if (fault.Index >= trace.size())
                continue;
            atClose = atClose || trace[fault.Index] == SystemCall::Close;
            // A short transfer is not an error and maps to no code, so a run that met nothing else
            // must end exactly as the clean one.
            if (fault.Error == ShortTransfer)
                continue;
            // One call and error may map to several codes, and with several faults the code of any
            // one that was reached will do.
            for (const std::int32_t code : CodesFor(trace[fault.Index], fault.Error))
                mapped = mapped || got.Code == code;
        }
        const bool asClean = got == clean;
        EXPECT_TRUE(asClean || mapped) << "code " << got.Code << ": " << got.Message.toStdString();
        if (!asClean && GetParam().Writes) {
            // A close that fails after every record reached the file cannot take them back.
            const bool unchanged =
                got.Records == before || (atClose && got.Records == clean.Records);
            EXPECT_TRUE(unchanged) << "the record file holds " << got.Records.size() << " bytes";
        }
        EXPECT_EQ(OpenDescriptorCount(), baseline) << "descriptors";
        struct stat status;
        // The sharing table is keyed by device and inode, which only an existing file has; with no
        // file there is nothing to look up.
        if (::stat(QFile::encodeName(Path(Films)).constData(), &status) == 0) {
            EXPECT_FALSE(host::ProcessSharingTable().IsOpen(
                host::FileIdentity{status.st_dev, status.st_ino}));
        }
        return trace;
    }

    FaultInjector injector;
    QByteArray before;
    int baseline = 0;
};

TEST_P(FilmsFaultLoop, EveryCallFailedInTurnEndsInItsCodeOrSucceeds)
{
    Prepare();
    // The outcome of this first run is dropped, so work done once per process is over before the
    // reference run is traced.
    RunCommand({});
    Prepare();
    const Outcome clean = RunCommand({});
    const std::vector<SystemCall> calls = injector.Trace();
    // With no calls traced there would be nothing to fail, and the test would pass without
    // checking anything.
    ASSERT_FALSE(calls.empty());
    const FaultLoopCount count = FailEveryCallInTurn(
        calls,
        [&](const std::vector<Fault> &faults, bool &wentOn) {
            return RunChecked(faults, clean, wentOn);
        },
        [] { return HasFailure(); });
    std::cout << "[ faults   ] " << GetParam().Name << ": " << count.Points << " injection points, "
              << count.Runs << " runs" << std::endl;
}

// GoogleTest accepts only unique names of letters, digits and underscores here, which binds
// Scenario::Name.
INSTANTIATE_TEST_SUITE_P(Commands, FilmsFaultLoop, testing::ValuesIn(Scenarios()),
                         [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
