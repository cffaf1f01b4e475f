// Faults seen through the slots belong here: states, the text buffer, record counts and positions,
// and what a failing operation leaves in the file and in PendingIoCode. How a single POSIX
// failure maps to a result code belongs in hostfile_test.
#include "fileslots.h"

#include "codepage.h"
#include "failure.h"
#include "hosterrors.h"
#include "hostfile.h"

#include "childprocess.h"
#include "pendingcode.h"
#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The file sizes below are chosen around this number: 144 bytes are two whole records, and 150 are
// two records and 6 bytes.
constexpr std::uint32_t RecordSize = 72;
using Record = std::array<char, RecordSize>;

// Bytes 0, 1, 2, ... so that every offset of a file is recognisable.
QByteArray Counting(qsizetype size)
{
    QByteArray bytes(size, '\0');
    // Values wrap at 256, so offset 300 holds 44. Since 32 records take 2304 bytes, which is 9
    // times 256, record 32 has the same bytes as record 0.
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i);
    return bytes;
}

// Slots over a fresh folder under /tmp that `nobody` can reach, with nothing pending. Every
// slot is let go of at the end, so no test leaves an open file behind for the next.
class SlotTest : public testing::Test, protected ScratchFolder {
protected:
    SlotTest() : ScratchFolder(Reach::Everyone) {}

    void SetUp() override
    {
        ASSERT_TRUE(IsValid());
        // The code is shared by all slots and outlives a test, so each test starts from zero.
        PendingIoCode = 0;
    }

    void TearDown() override
    {
        // Binding an empty name closes whatever the slot holds open. This happens while the folder
        // still exists, since the fixture is destroyed after TearDown.
        AssignName(note, QString());
        AssignName(other, QString());
        AssignName(film, QString());
        AssignName(otherFilm, QString());
        PendingIoCode = 0;
    }

    // A new QFileInfo is made for each call, so the size comes from the disk and not from an
    // earlier query. Bytes still waiting in a slot's buffer are not counted.
    qint64 SizeOnDisk(const QString &name) const { return QFileInfo(Path(name)).size(); }

    void OpenFilm(const QString &name)
    {
        // An empty name stands for the standard input and must stay empty; Path would turn it into
        // a path in the folder.
        AssignName(film, name.isEmpty() ? name : Path(name));
        OpenUpdate(film, RecordSize);
        // A fatal check in a helper leaves only the helper, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(PendingIoCode, 0);
    }

    TextSlot note;
    TextSlot other;
    RecordSlot film;
    RecordSlot otherFilm;
};

// --- Opening and erasing by a name that cannot be opened ---

enum class Operation { OpenRead, CreateWrite, OpenUpdate, EraseFile };

// One row is one operation on one bad name, with the code it must leave pending.
struct NameFault {
    const char *Label;
    Operation Call;
    // A function, so the string is built when the test runs.
    QString (*Name)();  // relative to the test folder, which holds a directory "sub"
    std::int32_t Code;
};

// The slots come from SlotTest and the parameter from the interface class. TestWithParam would
// bring in testing::Test a second time.
class NameFaultTest : public SlotTest, public testing::WithParamInterface<NameFault> {};

TEST_P(NameFaultTest, StoresCodeLeavesSlotClosedWithItsNameAndTouchesNoFile)
{
    const NameFault &fault = GetParam();
    ASSERT_TRUE(QDir(FolderPath()).mkdir("sub"));
    // Taken after the directory is made, so any difference at the end comes from the operation
    // under test.
    const QStringList before = Entries();
    const QString name = Path(fault.Name());
    // OpenUpdate works on a record slot and the other three on a text slot, hence the two branches
    // with the same checks.
    if (fault.Call == Operation::OpenUpdate) {
        AssignName(film, name);
        OpenUpdate(film, RecordSize);
        EXPECT_EQ(film.State, SlotState::Closed);
        EXPECT_EQ(film.Name, name);
    } else {
        AssignName(note, name);
        if (fault.Call == Operation::OpenRead)
            OpenRead(note);
        else if (fault.Call == Operation::CreateWrite)
            CreateWrite(note);
        else
            EraseFile(note);
        EXPECT_EQ(note.State, SlotState::Closed);
        EXPECT_EQ(note.Name, name);
    }
    EXPECT_EQ(PendingIoCode, fault.Code);
    // A create that left an empty file behind, or an erase that removed the directory, would
    // change this list.
    EXPECT_EQ(Entries(), before);
}

QString Missing() { return QStringLiteral("missing"); }
QString InMissingDirectory() { return QStringLiteral("none/file"); }
QString Directory() { return QStringLiteral("sub"); }
// Already 300 characters before the folder is added, so the full path is beyond the 259 that a
// slot accepts.
QString LongerThanNameField() { return QString(300, u'n'); }
// The zero stands in the middle, so a name handed on as a C string would be cut to "a" and touch a
// different file.
QString WithZeroCharacter() { return QStringLiteral("a") + QChar(0) + QStringLiteral("b"); }

// A missing last part gives 2, while a missing folder on the way gives 3. A directory used as a
// file gives 5, a name that is too long 206, and a zero character 123.
const NameFault NameFaults[] = {
    {"OpenReadMissingFile", Operation::OpenRead, Missing, 2},
    {"OpenUpdateMissingFile", Operation::OpenUpdate, Missing, 2},
    {"EraseMissingFile", Operation::EraseFile, Missing, 2},
    {"OpenReadMissingDirectory", Operation::OpenRead, InMissingDirectory, 3},
    {"CreateWriteMissingDirectory", Operation::CreateWrite, InMissingDirectory, 3},
    {"OpenUpdateMissingDirectory", Operation::OpenUpdate, InMissingDirectory, 3},
    {"EraseMissingDirectory", Operation::EraseFile, InMissingDirectory, 3},
    {"OpenReadDirectory", Operation::OpenRead, Directory, 5},
    {"CreateWriteDirectory", Operation::CreateWrite, Directory, 5},
    {"OpenUpdateDirectory", Operation::OpenUpdate, Directory, 5},
    {"EraseDirectory", Operation::EraseFile, Directory, 5},
    {"CreateWriteLongName", Operation::CreateWrite, LongerThanNameField, 206},
    {"OpenUpdateLongName", Operation::OpenUpdate, LongerThanNameField, 206},
    {"EraseLongName", Operation::EraseFile, LongerThanNameField, 206},
    {"CreateWriteZeroCharacter", Operation::CreateWrite, WithZeroCharacter, 123},
    {"OpenUpdateZeroCharacter", Operation::OpenUpdate, WithZeroCharacter, 123},
    {"EraseZeroCharacter", Operation::EraseFile, WithZeroCharacter, 123},
};

INSTANTIATE_TEST_SUITE_P(Faults, NameFaultTest, testing::ValuesIn(NameFaults),
                         [](const auto &info) { return std::string(info.param.Label); });

TEST_F(SlotTest, NameOf259CharactersOpensAndOneMoreDoesNot)
{
    const QString prefix = FolderPath() + u'/';
    // The limit counts the full path, so the filler depends on where the folder is: after a prefix
    // of 20 characters it is 239 long.
    const QString longest = prefix + QString(259 - prefix.size(), u'n');
    ASSERT_EQ(longest.size(), 259);
    AssignName(note, longest);
    CreateWrite(note);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_TRUE(QFileInfo::exists(longest));

    // Binding takes a name of any length; the refusal comes when the slot is opened.
    AssignName(note, longest + u'n');
    CreateWrite(note);
    EXPECT_EQ(PendingIoCode, 206);
    // Neither the 260-character file nor, as the code shows, a name cut to 259 characters was
    // opened.
    EXPECT_FALSE(QFileInfo::exists(longest + u'n'));
}

TEST_F(SlotTest, ReadOnlyFileRefusedToUnprivilegedProcess)
{
    WriteBytes("readonly", Counting(144));
    // The mode bits do not hold root back, so the opens below run without privileges.
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly")).constData(), 0444), 0);
    const struct {
        const char *Label;
        // Each case opens its own slot, and returning the state lets one loop check both slot
        // types.
        std::function<SlotState()> Open;  // returns the state the slot is left in
        std::int32_t Code;
        SlotState State;
    } cases[] = {
        {"OpenUpdate",
         [&] {
             OpenUpdate(film, RecordSize);
             return film.State;
         },
         5, SlotState::Closed},
        {"CreateWrite",
         [&] {
             CreateWrite(note);
             return note.State;
         },
         5, SlotState::Closed},
        {"OpenRead",
         [&] {
             OpenRead(note);
             return note.State;
         },
         0, SlotState::OpenRead},
    };
    AssignName(note, Path("readonly"));
    AssignName(film, Path("readonly"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string report = RunUnprivileged([&] {
            Report result;
            // The checks are gathered as text and compared outside; an empty report means that
            // both held.
            result.Check("state", static_cast<int>(c.Open()), static_cast<int>(c.State));
            result.Check("code", PendingIoCode, c.Code);
            return result.Text();
        });
        // Without the right to change the user the test could prove nothing, so it is skipped
        // rather than failed.
        if (report == CannotDropPrivileges)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
    }
    // A refused CreateWrite must not have emptied the file on its way to the refusal.
    EXPECT_EQ(ReadBytes("readonly"), Counting(144));
}

TEST_F(SlotTest, RelativeNameResolvesAgainstCurrentDirectoryWhenUsed)
{
    ASSERT_TRUE(QDir(FolderPath()).mkdir("a"));
    ASSERT_TRUE(QDir(FolderPath()).mkdir("b"));
    // The current directory belongs to the whole process and must be put back for the tests that
    // follow.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path("a")));
    // Bound while "a" is current but used while "b" is: the file lands in "b" because the slot
    // keeps the name as given and does not turn it into a full path.
    AssignName(note, QStringLiteral("relative.text"));
    ASSERT_TRUE(QDir::setCurrent(Path("b")));
    CreateWrite(note);
    CloseSlot(note);
    // The codes are taken into locals, so the checks on them can wait until the directory is
    // restored.
    const std::int32_t createCode = TakePendingCode();
    ASSERT_TRUE(QDir::setCurrent(Path("a")));
    EraseFile(note);
    const std::int32_t eraseCode = TakePendingCode();
    ASSERT_TRUE(QDir::setCurrent(saved));

    EXPECT_EQ(createCode, 0);
    // The same slot now looks in "a", where no such file exists, although "b" still holds one.
    EXPECT_EQ(eraseCode, 2);
    EXPECT_TRUE(QFileInfo::exists(Path("b/relative.text")));
}

// --- Sharing between the opens of the process ---

TEST_F(SlotTest, FileOpenForWritingRefusesEveryOtherOpenAndErase)
{
    AssignName(note, Path("note"));
    CreateWrite(note);
    ASSERT_EQ(PendingIoCode, 0);
    // A hard link is a second name for the same file. Refusing it too shows that sharing is judged
    // by the file and not by the spelling of its path.
    ASSERT_EQ(::link(QFile::encodeName(Path("note")).constData(),
                     QFile::encodeName(Path("link")).constData()),
              0);

    for (const QString &name : {QStringLiteral("note"), QStringLiteral("link")}) {
        SCOPED_TRACE(name.toStdString());
        AssignName(other, Path(name));
        OpenRead(other);
        // TakePendingCode also clears the code, so each operation in the loop is judged on its
        // own.
        EXPECT_EQ(TakePendingCode(), 32);
        EXPECT_EQ(other.State, SlotState::Closed);
        // POSIX alone would let an open file be unlinked; the refusal comes from the sharing
        // rules.
        EraseFile(other);
        EXPECT_EQ(TakePendingCode(), 32);
        AssignName(film, Path(name));
        OpenUpdate(film, RecordSize);
        EXPECT_EQ(TakePendingCode(), 32);
    }
    EXPECT_TRUE(QFileInfo::exists(Path("note")));

    // Once the writer has closed, the same steps succeed, so the refusals above were due to the
    // open file alone.
    CloseSlot(note);
    AssignName(other, Path("note"));
    OpenRead(other);
    CloseSlot(other);
    EraseFile(other);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("note")));
}

TEST_F(SlotTest, TwoUpdatesOfOneRecordFileShareIt)
{
    WriteBytes("films", Counting(144));
    OpenFilm(QStringLiteral("films"));
    AssignName(otherFilm, Path("films"));
    // Two updates may hold one file at the same time, unlike the writer of a text slot, which
    // shuts everyone else out.
    OpenUpdate(otherFilm, RecordSize);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(otherFilm.State, SlotState::OpenReadWrite);

    // Both hold write access, so a reader that lets others only read is refused.
    AssignName(note, Path("films"));
    OpenRead(note);
    EXPECT_EQ(TakePendingCode(), 32);
    EraseFile(note);
    EXPECT_EQ(PendingIoCode, 32);
}

TEST_F(SlotTest, CreateWriteRefusedBySharingLeavesFileAsItWas)
{
    WriteBytes("note", "keep");
    AssignName(note, Path("note"));
    OpenRead(note);
    AssignName(other, Path("note"));
    // Creating over an existing file empties it, so the sharing check must come before the
    // truncation. The content read below would be gone otherwise.
    CreateWrite(other);
    EXPECT_EQ(PendingIoCode, 32);
    EXPECT_EQ(ReadBytes("note"), QByteArray("keep"));
}

// --- Writing text through the 128-byte buffer ---

TEST_F(SlotTest, TextReachesFileInWholeBuffersAndRestAtClose)
{
    // A buffer goes out as soon as it is full, not at the next write: 127 and then 1 give 128
    // bytes on disk before the close. With 100 and 100, the second text fills the buffer with 28
    // bytes and leaves 72 for the close.
    const struct {
        std::vector<int> Writes;  // lengths of successive texts
        qint64 AfterWrites;
        qint64 AfterClose;
    } cases[] = {
        {{0}, 0, 0},       {{127}, 0, 127},        {{128}, 128, 128},
        {{130}, 128, 130}, {{100, 100}, 128, 200}, {{127, 1}, 128, 128},
        {{300}, 256, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Writes));
        AssignName(note, Path("note"));
        // Each round creates the file anew and so empties it. The round that expects 0 or 128
        // bytes would otherwise still see those of the round before.
        CreateWrite(note);
        QByteArray expected;
        for (const int length : c.Writes) {
            // The letter depends on the offset where the text starts: the second text of 100
            // begins at 100 and is made of 'w', since 100 % 26 is 22. Swapped or repeated pieces
            // would show.
            const QByteArray text =
                QByteArray(length, 'a' + static_cast<char>(expected.size() % 26));
            WriteString(note, QString::fromLatin1(text));
            expected += text;
        }
        // Measured before the close, when the remainder is still in the slot's buffer.
        EXPECT_EQ(SizeOnDisk("note"), c.AfterWrites);
        CloseSlot(note);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(note.State, SlotState::Closed);
        EXPECT_EQ(ReadBytes("note"), expected);
        EXPECT_EQ(SizeOnDisk("note"), c.AfterClose);
    }
}

TEST_F(SlotTest, StepAfterEachBufferCanStopTheWriteDroppingTheRest)
{
    // With 300 characters and a stop after the first step, 128 bytes are written and the other 172
    // are dropped. A text of exactly 128 still takes one step, as its only buffer is full.
    struct Case {
        int Length;
        int StopAfter;  // the step that says stop; 0 for none
        int Steps;      // steps taken
        // Counts whole buffers only. Without a stop the close adds the remainder: 256 and 44 make
        // 300.
        qint64 Written;
    } cases[] = {
        {127, 0, 0, 0}, {128, 0, 1, 128}, {300, 0, 2, 256}, {300, 1, 1, 128}, {1000, 3, 3, 384},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Length << " stopped after " << c.StopAfter);
        AssignName(note, Path("note"));
        CreateWrite(note);
        int steps = 0;
        // The step returns true to go on. The count is at least 1 when it is compared, so a
        // StopAfter of 0 lets the whole text through.
        WriteString(note, QString(c.Length, u'x'), [&] {
            ++steps;
            EXPECT_EQ(SizeOnDisk("note"), steps * 128) << "called once the buffer is written";
            return steps != c.StopAfter;
        });
        EXPECT_EQ(steps, c.Steps);
        // Stopping is the caller's choice and no failure: no code is stored and the slot stays
        // open for more text.
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(note.State, SlotState::OpenWrite);
        EXPECT_EQ(note.BufferCount, c.StopAfter != 0 ? 0 : c.Length % 128) << "the rest is dropped";
        CloseSlot(note);
        EXPECT_EQ(SizeOnDisk("note"), c.StopAfter != 0 ? c.Written : c.Length);
    }
}

TEST_F(SlotTest, TextIsWrittenInAnsiCodePage)
{
    // The letters and the № sign are outside ASCII, so bytes in UTF-8 would differ from those of a
    // single-byte code page.
    const QString text = QStringLiteral("Фильм №1");
    AssignName(note, Path("note"));
    CreateWrite(note);
    WriteString(note, text);
    CloseSlot(note);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(ReadBytes("note"), AnsiCodePage().Encode(text));
}

TEST_F(SlotTest, WriteStringToSlotNotOpenForWriting)
{
    WriteBytes("note", "keep");
    // A slot that is not open gives 103, and one that is open but only for reading gives 105.
    const struct {
        const char *Label;
        std::function<void()> Prepare;
        std::int32_t Code;
    } cases[] = {
        {"never bound", [] {}, 103},
        {"bound, not opened", [&] { AssignName(note, Path("note")); }, 103},
        {"closed after writing",
         [&] {
             // Uses another file, because creating "note" would wipe the content that is checked
             // at the end.
             AssignName(note, Path("other"));
             CreateWrite(note);
             CloseSlot(note);
         },
         103},
        {"open for reading",
         [&] {
             AssignName(note, Path("note"));
             OpenRead(note);
         },
         105},
    };
    for (const auto &c : cases) {
        // An empty text has nothing to write but must fail too, so the state has to be checked
        // before the length.
        for (const QString &text : {QString(), QStringLiteral("text")}) {
            SCOPED_TRACE(std::string(c.Label) + ", text \"" + text.toStdString() + '"');
            // Starts from a slot that was never bound. The file of the previous round was let go
            // of at the end of that round.
            note = TextSlot();
            c.Prepare();
            ASSERT_EQ(PendingIoCode, 0);
            const SlotState state = note.State;
            WriteString(note, text);
            EXPECT_EQ(TakePendingCode(), c.Code);
            // A refused write must not change the state: a slot open for reading stays open for
            // reading.
            EXPECT_EQ(note.State, state);
            EXPECT_EQ(note.BufferCount, 0);
            AssignName(note, QString());
        }
    }
    EXPECT_EQ(ReadBytes("note"), QByteArray("keep"));
}

TEST_F(SlotTest, CloseSlotOnClosedSlot)
{
    // This slot has not even been given a name; it fails like one that was closed before.
    CloseSlot(note);
    EXPECT_EQ(TakePendingCode(), 103);

    WriteBytes("note", "text");
    AssignName(note, Path("note"));
    OpenRead(note);
    CloseSlot(note);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(note.State, SlotState::Closed);
    // The first close is the one that counts. A second one fails with 103 and leaves the state as
    // it was.
    CloseSlot(note);
    EXPECT_EQ(PendingIoCode, 103);
    EXPECT_EQ(note.State, SlotState::Closed);
}

// --- Disk full ---

class DiskFullTest : public SlotTest {
protected:
    // On Linux every write to /dev/full fails with "no space left", while opening it works. The
    // tests thus start with a slot that is open for writing and can fail at a chosen moment.
    void SetUp() override
    {
        SlotTest::SetUp();
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            GTEST_SKIP() << "no /dev/full";
        AssignName(note, QStringLiteral("/dev/full"));
        CreateWrite(note);
        ASSERT_EQ(PendingIoCode, 0);
    }
};

TEST_F(DiskFullTest, FullBufferFailsAndDropsTheRestOfTheText)
{
    // With 128 the failure comes just as the buffer fills. With 130 and 300 there is more text
    // behind it, which must be dropped and not left in the buffer.
    for (const int length : {128, 130, 300}) {
        SCOPED_TRACE(length);
        WriteString(note, QString(length, u'x'));
        EXPECT_EQ(TakePendingCode(), 112);
        // The slot stays usable after the failure, which is why the next length can be written
        // without opening again.
        EXPECT_EQ(note.State, SlotState::OpenWrite);
        EXPECT_EQ(note.BufferCount, 0);
    }
    CloseSlot(note);  // nothing waits, so nothing fails
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(note.State, SlotState::Closed);
}

TEST_F(DiskFullTest, FinalWriteFailsAtCloseAndSlotStaysOpenForWriting)
{
    WriteString(note, QStringLiteral("short text"));
    EXPECT_EQ(PendingIoCode, 0);
    // Ten characters of one byte each stay below 128, so the full disk has not been noticed yet.
    EXPECT_EQ(note.BufferCount, 10);

    CloseSlot(note);
    EXPECT_EQ(TakePendingCode(), 112);
    // A close that cannot write its bytes does not close, so the caller has to call it again.
    EXPECT_EQ(note.State, SlotState::OpenWrite);
    // The buffer is emptied even though the write failed; otherwise the second close would fail in
    // the same way.
    EXPECT_EQ(note.BufferCount, 0);

    CloseSlot(note);  // the lost bytes are not written again
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(note.State, SlotState::Closed);
}

TEST_F(DiskFullTest, AssignNameDropsTheFailureOfTheWaitingBytes)
{
    WriteString(note, QStringLiteral("x"));
    // Binding a name closes the slot without reporting the lost byte, unlike opening the slot
    // again, which the next test shows.
    AssignName(note, Path("next"));
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(note.State, SlotState::Closed);
    EXPECT_EQ(note.BufferCount, 0);
    EXPECT_EQ(note.Name, Path("next"));
}

TEST_F(DiskFullTest, ReopeningStoresFailureOfWaitingBytesAndStillOpens)
{
    WriteString(note, QStringLiteral("x"));
    // Opening an open slot closes its file first. That write fails with 112, and the open that
    // follows succeeds and leaves the code pending.
    OpenRead(note);
    EXPECT_EQ(PendingIoCode, 112);
    EXPECT_EQ(note.State, SlotState::OpenRead);
}

// --- Records ---

TEST_F(SlotTest, CountEndAndSeekFollowWholeRecords)
{
    // The count is the size divided by 72, rounded down: 71 bytes hold no record, and 150 hold two
    // with 6 bytes over.
    const struct {
        qsizetype Size;
        std::int32_t Count;
    } cases[] = {{0, 0}, {71, 0}, {72, 1}, {100, 1}, {144, 2}, {150, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Size);
        const QByteArray bytes = Counting(c.Size);
        WriteBytes("films", bytes);
        OpenFilm(QStringLiteral("films"));
        EXPECT_EQ(RecordCount(film), c.Count);
        EXPECT_EQ(AtEnd(film), c.Count == 0);

        // Kept outside the loop, because the short read at the end is expected to leave part of
        // the last record in it.
        Record record{};
        for (std::int32_t i = 0; i < c.Count; ++i) {
            EXPECT_FALSE(AtEnd(film));
            ReadRecord(film, record.data());
            EXPECT_EQ(QByteArray(record.data(), RecordSize), bytes.mid(i * RecordSize, RecordSize));
        }
        // The end is reached after the last whole record, even if some bytes of a partial one
        // follow.
        EXPECT_TRUE(AtEnd(film));
        EXPECT_EQ(PendingIoCode, 0);

        // Back to the start, then to the record number the count gave: the bytes after the
        // last whole record come first, the rest of the buffer keeps the record before.
        SeekRecord(film, 0);
        EXPECT_EQ(AtEnd(film), c.Count == 0);
        SeekRecord(film, c.Count);
        EXPECT_TRUE(AtEnd(film));
        EXPECT_EQ(PendingIoCode, 0);
        const Record before = record;
        ReadRecord(film, record.data());
        // A short read gives 100. With 100 bytes the tail is 28 long and the other 44 keep their
        // old values; with 144 the tail is empty and the record stays unchanged.
        EXPECT_EQ(TakePendingCode(), 100);
        const QByteArray tail = bytes.mid(c.Count * RecordSize);
        EXPECT_EQ(QByteArray(record.data(), tail.size()), tail);
        EXPECT_EQ(QByteArray(record.data() + tail.size(), RecordSize - tail.size()),
                  QByteArray(before.data() + tail.size(), RecordSize - tail.size()));
        // The count comes from the file's size and does not move with reads or seeks.
        EXPECT_EQ(RecordCount(film), c.Count);
    }
}

TEST_F(SlotTest, SeekBeyondEndIsAcceptedAndNegativeIsRefused)
{
    WriteBytes("films", Counting(150));
    OpenFilm(QStringLiteral("films"));
    Record record{};
    ReadRecord(film, record.data());

    SeekRecord(film, -1);
    // The refused seek must leave the position alone; the next read proves it by returning record
    // 1.
    EXPECT_EQ(TakePendingCode(), 131);
    ReadRecord(film, record.data());  // still after the first record
    // Record 1 starts at offset 72, where Counting put the value 72.
    EXPECT_EQ(record[0], static_cast<char>(72));

    // Record 10 would start at byte 720, far past the 150 there are. The seek only moves the
    // position, and the file does not grow.
    SeekRecord(film, 10);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_TRUE(AtEnd(film));
    EXPECT_EQ(RecordCount(film), 2);
    EXPECT_EQ(SizeOnDisk("films"), 150);
}

TEST_F(SlotTest, FileShortenedBetweenReadsGivesShortRecordKeepingOldTail)
{
    const QByteArray bytes = Counting(150);
    WriteBytes("films", bytes);
    OpenFilm(QStringLiteral("films"));
    Record record{};
    ReadRecord(film, record.data());
    ASSERT_EQ(PendingIoCode, 0);

    // Cut by its path while the slot has it open: record 1 starts at 72, so 28 of its bytes
    // remain. Had the first read kept bytes beyond its own record, a whole record would still come
    // back.
    ASSERT_EQ(::truncate(QFile::encodeName(Path("films")).constData(), 100), 0);
    ReadRecord(film, record.data());
    EXPECT_EQ(TakePendingCode(), 100);
    EXPECT_EQ(QByteArray(record.data(), 28), bytes.mid(72, 28));
    // The 44 bytes after the short read are still those of record 0, from its offset 28 on.
    EXPECT_EQ(QByteArray(record.data() + 28, 44), bytes.mid(28, 44));
    EXPECT_TRUE(AtEnd(film));
    EXPECT_EQ(PendingIoCode, 0);
}

// Each operation on a slot bound to a name but not opened fails with 103 and gives the answer of
// a file without records; the read leaves the caller's record as it was.
TEST_F(SlotTest, ClosedRecordSlotFailsEveryOperation)
{
    Record record{};
    // A value that no operation writes here, so a touched buffer would show.
    record.fill('r');
    // AtEnd answers true on a closed slot, so a loop that reads until the end stops at once. A
    // count of -1 cannot be mistaken for an empty file.
    const struct {
        const char *Label;
        std::function<std::int64_t()> Run;  // returns the operation's answer, 0 when it has none
        std::int64_t Answer;
    } cases[] = {
        {"RecordCount", [&] { return std::int64_t{RecordCount(film)}; }, -1},
        {"AtEnd", [&] { return std::int64_t{AtEnd(film)}; }, 1},
        {"SeekRecord",
         [&] {
             SeekRecord(film, 0);
             return std::int64_t{0};
         },
         0},
        {"ReadRecord",
         [&] {
             ReadRecord(film, record.data());
             return std::int64_t{record[0]};
         },
         'r'},
    };
    AssignName(film, Path("films"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(c.Run(), c.Answer);
        EXPECT_EQ(TakePendingCode(), 103);
    }
}

TEST_F(SlotTest, RecordFileOver4GiBCountsAndSeeksIn64Bits)
{
    // This is 5368709220 bytes, or 74565405 records and 60 bytes over. The record number fits in
    // 32 bits but its byte offset does not, so a product taken in 32 bits would land elsewhere.
    constexpr std::int64_t Size = (std::int64_t{5} << 30) + 100;
    constexpr std::int64_t Count = Size / RecordSize;
    const QByteArray path = QFile::encodeName(Path("huge"));
    WriteBytes("huge", QByteArray());
    // Growing a file this way leaves a hole that takes no disk space where sparse files are
    // supported.
    if (::truncate(path.constData(), Size) != 0)
        GTEST_SKIP() << "the file system takes no sparse file of 5 GiB";
    const QByteArray tail = Counting(Size - Count * RecordSize);
    {
        // The block ends before the slot opens the file, so the tail has been flushed and the file
        // closed by then.
        QFile file(Path("huge"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(Count * RecordSize));
        ASSERT_EQ(file.write(tail), tail.size());
    }
    struct stat status;
    ASSERT_EQ(::stat(path.constData(), &status), 0);
    // Blocks are counted in units of 512 bytes. Less than 1 MiB in use confirms that the file is
    // really sparse.
    EXPECT_LT(status.st_blocks * 512, 1 << 20);

    OpenFilm(QStringLiteral("huge"));
    EXPECT_EQ(RecordCount(film), Count);
    // The last whole record and the place right after it must be told apart, which needs an exact
    // offset beyond 4 GiB.
    SeekRecord(film, static_cast<std::int32_t>(Count - 1));
    EXPECT_FALSE(AtEnd(film));
    SeekRecord(film, static_cast<std::int32_t>(Count));
    EXPECT_TRUE(AtEnd(film));
    EXPECT_EQ(PendingIoCode, 0);
    Record record{};
    ReadRecord(film, record.data());
    EXPECT_EQ(PendingIoCode, 100);
    EXPECT_EQ(QByteArray(record.data(), tail.size()), tail);
}

TEST_F(SlotTest, RecordCountBeyond32BitsIsOverflow)
{
    // One record more than the largest signed 32-bit number can count, so the answer is -1 with
    // code 534 and not a wrapped value.
    constexpr std::int64_t Size = std::int64_t{RecordSize} << 31;  // 2^31 records
    const QByteArray path = QFile::encodeName(Path("huge"));
    WriteBytes("huge", QByteArray());
    if (::truncate(path.constData(), Size) != 0)
        GTEST_SKIP() << "the file system takes no sparse file of 144 GiB";
    OpenFilm(QStringLiteral("huge"));
    EXPECT_EQ(RecordCount(film), -1);
    EXPECT_EQ(TakePendingCode(), 534);

    // The largest record number, 2147483647, is exactly the last record of this file. It can still
    // be reached and read although the count cannot be expressed.
    SeekRecord(film, std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(AtEnd(film));
    Record record{};
    record.fill('r');
    ReadRecord(film, record.data());
    EXPECT_EQ(PendingIoCode, 0);
    // The hole reads as zeros, so the 'r' in every byte must have been replaced.
    EXPECT_EQ(record, Record{});
    EXPECT_TRUE(AtEnd(film));
}

TEST_F(SlotTest, ReopeningStartsAtFirstRecord)
{
    const QByteArray bytes = Counting(144);
    WriteBytes("films", bytes);
    Record record{};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Each round binds the name again, which closes the slot left open by the round before.
        // The position it had reached must not carry over.
        OpenFilm(QStringLiteral("films"));
        EXPECT_FALSE(AtEnd(film));
        ReadRecord(film, record.data());
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(QByteArray(record.data(), RecordSize), bytes.first(RecordSize));
    }
}

// --- Standard input for an empty name ---

TEST_F(SlotTest, MissingStandardInputOpensAndFailsAtFirstUse)
{
    for (const StandardInputCase &c : UnusableStandardInputs()) {
        SCOPED_TRACE(c.Label);
        // The standard input belongs to the whole process, so it is changed in a child, which
        // sends its findings back as text.
        EXPECT_EQ(RunInChild([&]() -> std::string {
                      if (!c.Prepare())
                          return "cannot prepare the standard input";
                      Report report;
                      AssignName(film, QString());
                      OpenUpdate(film, RecordSize);
                      // The open succeeds even on an unusable input; the failure shows with code 6
                      // at each operation that needs the file.
                      report.Check("open", PendingIoCode, 0);
                      report.Check("state", static_cast<int>(film.State),
                                   static_cast<int>(SlotState::OpenReadWrite));
                      // The answers are the same as those of a closed record slot: -1 for the
                      // count and true for the end.
                      report.Check("count", RecordCount(film), -1);
                      report.Check("count code", TakePendingCode(), 6);
                      report.Check("at end", AtEnd(film), true);
                      report.Check("at end code", TakePendingCode(), 6);
                      SeekRecord(film, 0);
                      report.Check("seek code", TakePendingCode(), 6);
                      Record record{};
                      ReadRecord(film, record.data());
                      report.Check("read code", PendingIoCode, 6);
                      return report.Text();
                  }),
                  "");
    }
}

TEST_F(SlotTest, RegularFileAsStandardInputServesAsRecordFile)
{
    const QByteArray bytes = Counting(150);
    WriteBytes("films", bytes);
    const QByteArray path = QFile::encodeName(Path("films"));
    EXPECT_EQ(RunInChild([&]() -> std::string {
                  const int fd = ::open(path.constData(), O_RDONLY);
                  // After dup2 the file is the standard input of the child, while the test process
                  // keeps its own.
                  if (fd < 0 || ::dup2(fd, STDIN_FILENO) != STDIN_FILENO)
                      return "cannot prepare the standard input";
                  Report report;
                  AssignName(film, QString());
                  OpenUpdate(film, RecordSize);
                  // The input is open for reading only, yet a slot opened for update can still
                  // count and read its records.
                  report.Check("count", RecordCount(film), 2);
                  Record record{};
                  for (int i = 0; i < 2; ++i) {
                      report.Check("at end before", AtEnd(film), false);
                      ReadRecord(film, record.data());
                      report.Check("record", record[0], bytes[i * RecordSize]);
                  }
                  report.Check("at end after", AtEnd(film), true);
                  report.Check("code", PendingIoCode, 0);
                  AssignName(film, QString());
                  // Letting go of the slot must not close the standard input, which the slot did
                  // not open. On a closed descriptor fcntl returns -1.
                  report.Check("standard input open", ::fcntl(STDIN_FILENO, F_GETFD) != -1, true);
                  return report.Text();
              }),
              "");
}

// --- Binding a name to a slot that is still open ---

TEST_F(SlotTest, AssignNameClosesTheOpenFile)
{
    AssignName(note, Path("note"));
    CreateWrite(note);
    WriteString(note, QStringLiteral("abc"));
    // Binding the same name again still closes the file, and the three waiting bytes are written
    // on the way.
    AssignName(note, Path("note"));
    EXPECT_EQ(note.State, SlotState::Closed);
    EXPECT_EQ(note.BufferCount, 0);
    EXPECT_EQ(ReadBytes("note"), QByteArray("abc"));
    // An erase is refused while the file is open for writing, so its success shows that the file
    // was let go of.
    EraseFile(note);
    EXPECT_EQ(PendingIoCode, 0);

    WriteBytes("films", Counting(144));
    OpenFilm(QStringLiteral("films"));
    AssignName(film, Path("films"));
    EXPECT_EQ(film.State, SlotState::Closed);
    AssignName(note, Path("films"));
    // A writer tolerates no other open of the file, so this would give 32 if the record slot still
    // held it.
    CreateWrite(note);
    EXPECT_EQ(PendingIoCode, 0);
}

TEST_F(SlotTest, OpeningAnOpenSlotWritesAndClosesItsFileFirst)
{
    AssignName(note, Path("note"));
    CreateWrite(note);
    WriteString(note, QStringLiteral("abc"));
    // The waiting bytes must be written and the writer closed before the new open, which the
    // slot's own write access would refuse otherwise.
    OpenRead(note);
    EXPECT_EQ(PendingIoCode, 0);
    EXPECT_EQ(note.State, SlotState::OpenRead);
    EXPECT_EQ(ReadBytes("note"), QByteArray("abc"));
}

TEST_F(SlotTest, RepeatedOpensLeakNoDescriptor)
{
    WriteBytes("films", Counting(144));
    // The slots are closed at this point, so the number can be compared again once both have let
    // go.
    const int before = OpenDescriptorCount();
    for (int round = 0; round < 1000; ++round) {
        // Both slots are still open from the round before. One descriptor lost per round would
        // come to a thousand at the end.
        AssignName(note, Path("note"));
        CreateWrite(note);
        AssignName(film, Path("films"));
        OpenUpdate(film, RecordSize);
    }
    EXPECT_EQ(PendingIoCode, 0);
    // The last round leaves both slots open, so they are closed before counting.
    AssignName(note, Path("note"));
    AssignName(film, Path("films"));
    EXPECT_EQ(OpenDescriptorCount(), before);
    EraseFile(note);
    EXPECT_EQ(PendingIoCode, 0);
}

// --- A record slot on a file its caller opened ---

// Every record, the count, positions and the end, read through `slot` as a listing reads them.
struct Listed {
    std::int32_t Count = 0;
    std::vector<Record> Records;
    Record Third{};  // after a seek back

    // Compares the count, all records and the third record at once, so two ways of opening can be
    // checked with one expression.
    bool operator==(const Listed &) const = default;
};

Listed ListThrough(RecordSlot &slot)
{
    Listed listed;
    listed.Count = RecordCount(slot);
    // The second condition ends the loop at the first failure, as the end may not be reached then.
    // A code left from before would stop it too, so callers take it first.
    while (!AtEnd(slot) && PendingIoCode == 0) {
        Record record{};
        ReadRecord(slot, record.data());
        listed.Records.push_back(record);
    }
    // Goes back from the end to the third record, as numbers start at 0. With fewer than three
    // records the read would leave a code pending.
    SeekRecord(slot, 2);
    ReadRecord(slot, listed.Third.data());
    return listed;
}

// If the open fails the check is recorded, but the file is returned all the same and is then not
// open. Whoever receives it has to see to its closing, which the slot does in the tests below.
host::File OpenedForReading(const QString &path)
{
    host::File file;
    // Sharing both ways leaves room for other opens of the same file.
    EXPECT_EQ(host::OpenFile(path, host::Access::Read, host::Share::ReadWrite,
                             host::Disposition::OpenExisting, file),
              host::NoError);
    return file;
}

// A file handed to the slot lists as the slot's own open of its name does, past the read-ahead's
// first block and up to a partial last record; a name longer than the slot's own open takes
// lists too, under the name it was given.
TEST_F(SlotTest, AHandedFileListsAsTheNamedOpenDoes)
{
    // The file has 216030 bytes: 3000 whole records and 30 bytes of one that must not be counted.
    const QByteArray bytes = Counting(3000 * qsizetype{RecordSize} + 30);
    WriteBytes("films", bytes);
    AssignName(film, Path("films"));
    OpenRead(film, RecordSize);
    const Listed named = ListThrough(film);
    // Checked before comparing, because two listings that failed alike would be equal.
    ASSERT_EQ(TakePendingCode(), 0);
    ASSERT_EQ(named.Count, 3000);
    ASSERT_EQ(named.Records.size(), 3000U);
    EXPECT_EQ(QByteArray(named.Records.back().data(), RecordSize),
              bytes.mid(2999 * qsizetype{RecordSize}, RecordSize));
    AssignName(film, QString());

    // Each part stays below the usual limit of 255 bytes for one name, so the file system accepts
    // the path although it is too long for a slot.
    const QString folder = QString(200, u'd');
    ASSERT_TRUE(QDir(FolderPath()).mkpath(folder));
    const QString longName = folder + u'/' + QString(80, u'f');
    WriteBytes(longName, bytes);
    ASSERT_GT(Path(longName).size(), 259);
    AssignName(otherFilm, Path(longName));
    OpenRead(otherFilm, RecordSize);
    // Confirms that the slot's own open refuses this name, so the success below is due to the
    // handed file.
    EXPECT_EQ(TakePendingCode(), host::FileNameTooLong);
    for (const QString &name : {QStringLiteral("films"), longName}) {
        SCOPED_TRACE(name.size());
        AssignName(otherFilm, Path(name));
        // The file is already open, so the slot does not need its name to find it and the length
        // limit does not apply.
        OpenRead(otherFilm, OpenedForReading(Path(name)), RecordSize);
        EXPECT_EQ(otherFilm.State, SlotState::OpenRead);
        EXPECT_EQ(otherFilm.Name, Path(name));
        EXPECT_TRUE(ListThrough(otherFilm) == named);
        EXPECT_EQ(TakePendingCode(), 0);
    }
}

// The slot owns the file it was handed: binding a name, or opening again, closes it, and a file
// handed to an open slot closes the slot's file first.
TEST_F(SlotTest, AHandedFileIsClosedWhenTheSlotLetsGo)
{
    WriteBytes("films", Counting(3 * qsizetype{RecordSize}));
    // The base line for both counts below; the slots hold nothing yet.
    const int before = OpenDescriptorCount();
    AssignName(film, Path("films"));
    OpenRead(film, OpenedForReading(Path("films")), RecordSize);
    // While the slot is open the descriptor must be there, or the equal count after the next
    // binding would prove nothing.
    EXPECT_GT(OpenDescriptorCount(), before);
    AssignName(film, Path("films"));
    EXPECT_EQ(film.State, SlotState::Closed);
    EXPECT_EQ(OpenDescriptorCount(), before);

    OpenRead(film, OpenedForReading(Path("films")), RecordSize);
    // Opens by name over a handed file. The two opens after it hand a file to an open slot, first
    // to one opened by name and then to one that was handed its file.
    OpenRead(film, RecordSize);
    EXPECT_EQ(film.State, SlotState::OpenRead);
    OpenRead(film, OpenedForReading(Path("films")), RecordSize);
    OpenRead(film, OpenedForReading(Path("films")), RecordSize);
    AssignName(film, QString());
    // Four opens in a row and one binding must leave no descriptor behind, whichever way each file
    // came in.
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_EQ(TakePendingCode(), 0);
    // Nothing of the slot holds the file any longer: it may be written alone.
    AssignName(note, Path("films"));
    CreateWrite(note);
    EXPECT_EQ(TakePendingCode(), 0);
}

// --- The pending code ---

TEST_F(SlotTest, FailureReplacesThePendingCodeAndSuccessLeavesIt)
{
    WriteBytes("note", "text");
    // A code from some earlier failure. Neither a successful open nor a binding clears it, so a
    // caller can check once after several operations.
    PendingIoCode = 5;
    AssignName(note, Path("note"));
    OpenRead(note);
    EXPECT_EQ(PendingIoCode, 5);
    AssignName(note, Path("missing"));
    EXPECT_EQ(PendingIoCode, 5);
    OpenRead(note);
    // The newer failure wins: the 5 is replaced and not kept as the first cause.
    EXPECT_EQ(PendingIoCode, 2);
}

TEST_F(SlotTest, IoCheckRaisesThePendingCodeOnceAndClearsIt)
{
    AssignName(note, Path("missing"));
    OpenRead(note);
    try {
        IoCheck();
        // Reached only if nothing was raised, which would otherwise let the test pass without
        // checking the error.
        ADD_FAILURE() << "IoCheck raised nothing";
    } catch (const EInOutError &error) {
        EXPECT_EQ(error.ErrorCode, 2);
        // The text is made from the code alone, so it can be compared with what the message
        // function gives for 2.
        EXPECT_EQ(error.Message(), InOutErrorMessage(2));
    }
    EXPECT_EQ(PendingIoCode, 0);
    // The code was cleared when it was raised, so one failure is reported once and a second check
    // stays silent.
    EXPECT_NO_THROW(IoCheck());
}

}  // namespace
