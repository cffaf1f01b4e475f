// Every system call of every file command failed in turn, through the real window. After each
// run: the command succeeded as it does without the failure, having met the failure another way
// (a shortage or an interrupted call made again, an unreadable folder's path), or it showed
// the box of the code the failure maps to and left the files as they were (writing the title may
// leave the whole buffers that reached the file); no descriptor and no sharing entry is left
// behind. Each failure a call can meet is tried when VIDEOTEKA_FAULTS is "all"; otherwise one per
// call, taken in turn from its list.
#include "formfixture.h"

#include "childprocess.h"
#include "failure.h"
#include "faultinjector.h"
#include "faultloop.h"
#include "filmrecord.h"
#include "guardedapplication.h"
#include "hosterrors.h"
#include "samplefilms.h"
#include "sharingtable.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

const QString Note = QStringLiteral("exemple.text");
const QString Films = QStringLiteral("films.dat");

// A file's bytes, or its absence.
struct FileState {
    bool Exists = false;
    QByteArray Bytes;

    bool operator==(const FileState &) const = default;
};

enum class RecordFile { Three, Empty, Partial, Missing };

using Button = PushButton *TForm1::*;

struct Scenario {
    const char *Name;
    bool NotePresent;
    RecordFile Records;
    QString Title;               // empty: the record file is the standard input
    std::vector<Button> Before;  // run first, without failures
    Button Command;
    bool ReadsAhead = true;  // false: a regular record file is read record by record
};

void PrintTo(const Scenario &scenario, std::ostream *out) { *out << scenario.Name; }

const QString Title = QStringLiteral("Время ведьм");

std::vector<Scenario> Scenarios()
{
    using F = TForm1;
    const QString threeBuffers(300, QChar(u'ж'));
    return {
        {"CreateNoteMissing", false, RecordFile::Three, Title, {}, &F::Button4},
        {"CreateNotePresent", true, RecordFile::Three, Title, {}, &F::Button4},
        {"CreateNoteOpen", true, RecordFile::Three, Title, {&F::Button4}, &F::Button4},
        {"WriteShortTitle", true, RecordFile::Three, Title, {&F::Button4}, &F::Button1},
        {"WriteThreeBuffers", true, RecordFile::Three, threeBuffers, {&F::Button4}, &F::Button1},
        {"ShowNotePresent", true, RecordFile::Three, Title, {}, &F::Button2},
        {"ShowNoteMissing", false, RecordFile::Three, Title, {}, &F::Button2},
        {"ShowNoteOpen", true, RecordFile::Three, Title, {&F::Button4}, &F::Button2},
        {"DeleteNotePresent", true, RecordFile::Three, Title, {}, &F::Button8},
        {"DeleteNoteMissing", false, RecordFile::Three, Title, {}, &F::Button8},
        {"DeleteNoteOpen", true, RecordFile::Three, Title, {&F::Button4}, &F::Button8},
        {"ListRecords", true, RecordFile::Three, Films, {}, &F::Button7},
        {"ListEmpty", true, RecordFile::Empty, Films, {}, &F::Button7},
        {"ListPartial", true, RecordFile::Partial, Films, {}, &F::Button7},
        {"ListMissing", true, RecordFile::Missing, Films, {}, &F::Button7},
        {"ListOpen", true, RecordFile::Three, Films, {&F::Button7}, &F::Button7},
        {"ListRecordsOneByOne", true, RecordFile::Three, Films, {}, &F::Button7, false},
        {"ListPartialOneByOne", true, RecordFile::Partial, Films, {}, &F::Button7, false},
        {"AppendRecords", true, RecordFile::Three, Films, {}, &F::Button5},
        {"AppendEmpty", true, RecordFile::Empty, Films, {}, &F::Button5},
        {"AppendPartial", true, RecordFile::Partial, Films, {}, &F::Button5},
        {"AppendOpen", true, RecordFile::Three, Films, {&F::Button5}, &F::Button5},
        {"ListStandardInput", true, RecordFile::Three, QString(), {}, &F::Button7},
        {"AppendStandardInput", true, RecordFile::Three, QString(), {}, &F::Button5},
    };
}

}  // namespace

class FaultLoop : public FormTest, public testing::WithParamInterface<Scenario> {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        savedInput = ::dup(STDIN_FILENO);
    }

    void TearDown() override
    {
        FilmFile.ReadsAhead = true;
        FormTest::TearDown();
        if (savedInput >= 0) {
            ::dup2(savedInput, STDIN_FILENO);
            ::close(savedInput);
        }
    }

    // What a run leaves that the checks look at.
    struct Outcome {
        std::vector<QString> Boxes;
        FileState NoteState;
        FileState FilmsState;

        bool operator==(const Outcome &) const = default;
    };

    FileState StateOf(const QString &name) const
    {
        return {QFile::exists(Path(name)), ReadBytes(name)};
    }

    QByteArray RecordBytesOf(RecordFile records) const
    {
        QByteArray three = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
        switch (records) {
        case RecordFile::Three:
            return three;
        case RecordFile::Empty:
            return {};
        case RecordFile::Partial:
            return three.left(150);
        case RecordFile::Missing:
            break;
        }
        return {};
    }

    int OpenHandles() const
    {
        return NoteFile.Handle.DescriptorCount() + FilmFile.Handle.DescriptorCount();
    }

    bool Entered(const QString &name) const
    {
        struct stat status;
        if (::stat(QFile::encodeName(Path(name)).constData(), &status) != 0)
            return false;
        return host::ProcessSharingTable().IsOpen(host::FileIdentity{status.st_dev, status.st_ino});
    }

    // The files and slots as the scenario starts, after the commands it runs first.
    void Prepare()
    {
        const Scenario &scenario = GetParam();
        AssignName(NoteFile, QString());
        AssignName(FilmFile, QString());
        PendingIoCode = 0;
        FilmCount = 0;
        FilmFile.ReadsAhead = scenario.ReadsAhead;
        QFile::remove(Path(Note));
        QFile::remove(Path(Films));
        if (scenario.NotePresent)
            WriteBytes(Note, "old content");
        if (scenario.Records != RecordFile::Missing)
            WriteBytes(Films, RecordBytesOf(scenario.Records));
        if (scenario.Title.isEmpty()) {
            const int fd = ::open(QFile::encodeName(Path(Films)).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::dup2(fd, STDIN_FILENO), STDIN_FILENO);
            ::close(fd);
        }
        baseline = OpenDescriptorCount();
        form->Edit1->setText(scenario.Title);
        for (const Button button : scenario.Before)
            (form.get()->*button)->click();
        boxes.clear();
        noteBefore = StateOf(Note);
        filmsBefore = StateOf(Films);
    }

    // What the note file may hold after writing the title failed: what it held before, the
    // whole title when only the close failed, or the whole 128-byte buffers that reached it.
    static bool MayHold(const FileState &state, const FileState &before, const FileState &clean)
    {
        if (state == before || state == clean)
            return true;
        if (!state.Exists || !before.Exists || !clean.Exists
            || !clean.Bytes.startsWith(before.Bytes))
            return false;
        const qsizetype size = state.Bytes.size();
        return size > before.Bytes.size() && size < clean.Bytes.size() && size % 128 == 0
               && clean.Bytes.startsWith(state.Bytes);
    }

    // What a run with faults must leave: the files as they were when the command failed (writing
    // the title may leave the buffers that reached the file before the failure), no result code
    // pending, each slot's file as its state says, and nothing open or entered once both let go.
    void ExpectLeftAsBefore(const Outcome &got, const Outcome &clean)
    {
        if (!(got == clean)) {
            const bool writes = GetParam().Command == &TForm1::Button1;
            EXPECT_TRUE(writes ? MayHold(got.NoteState, noteBefore, clean.NoteState)
                               : got.NoteState == noteBefore)
                << "the note file " << (got.NoteState.Exists ? "holds " : "is gone, had ")
                << got.NoteState.Bytes.size() << " bytes";
            EXPECT_TRUE(got.FilmsState == filmsBefore)
                << "the record file " << (got.FilmsState.Exists ? "holds " : "is gone, had ")
                << got.FilmsState.Bytes.size() << " bytes";
        }
        EXPECT_EQ(PendingIoCode, 0);
        // An open slot has a file, unless it stands for a standard input that cannot serve.
        EXPECT_EQ(NoteFile.State == SlotState::Closed, NoteFile.Handle.IsNull());
        EXPECT_TRUE(FilmFile.State == SlotState::Closed
                        ? FilmFile.Handle.IsNull()
                        : !FilmFile.Handle.IsNull() || FilmFile.Name.isEmpty());
        EXPECT_EQ(OpenDescriptorCount(), baseline + OpenHandles()) << "descriptors";

        // Letting go of both slots leaves nothing open and nothing entered.
        AssignName(NoteFile, QString());
        AssignName(FilmFile, QString());
        EXPECT_EQ(OpenDescriptorCount(), baseline) << "descriptors after letting go";
        EXPECT_FALSE(Entered(Note));
        EXPECT_FALSE(Entered(Films));
    }

    FaultLoopCommand<Outcome> Command()
    {
        return {
            .Prepare = [this] { Prepare(); },
            .Run = [this] { (form.get()->*GetParam().Command)->click(); },
            .Read =
                [this] {
                    return Outcome{BoxTexts(), StateOf(Note), StateOf(Films)};
                },
            .Told =
                [](const Outcome &outcome) {
                    return outcome.Boxes.empty() ? std::string()
                                                 : "boxes: " + std::to_string(outcome.Boxes.size())
                                                       + ", " + outcome.Boxes[0].toStdString();
                },
            // The one box, showing the code's message.
            .Reports =
                [](const Outcome &outcome, std::int32_t code) {
                    return outcome.Boxes.size() == 1
                           && outcome.Boxes[0] == ErrorBoxText(InOutErrorMessage(code));
                },
            .ExpectLeftAsBefore = [this](const Outcome &got,
                                         const Outcome &clean) { ExpectLeftAsBefore(got, clean); },
        };
    }

    FaultInjector injector;
    CommandUnderFaults<Outcome> faultLoop{injector, Command()};
    int savedInput = -1;
    int baseline = 0;
    FileState noteBefore;
    FileState filmsBefore;
};

TEST_P(FaultLoop, EveryCallFailedInTurnEndsInItsCodeOrSucceeds)
{
    faultLoop.FailEveryCallInTurn(GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Commands, FaultLoop, testing::ValuesIn(Scenarios()),
                         [](const auto &info) { return std::string(info.param.Name); });
