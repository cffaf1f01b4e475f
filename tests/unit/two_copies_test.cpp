// Two copies of the program at work in one folder: the other copy is a second process that opens,
// keeps and deletes files through its own slots as the commands do.
#include "fileslots.h"
#include "hosterrors.h"

#include "childprocess.h"
#include "otherprocess.h"
#include "pendingcode.h"
#include "scratchfolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

// The slots of this process, or of the other copy after the fork.
TextSlot Note;
RecordSlot Records;

// The steps up to the first IoCheck of the commands, each on its own slot.
struct SlotUse {
    const char *Label;
    std::int32_t (*Run)(const QString &name);
};

// "Вывести в таблицу": the note file opened for reading, others may read.
const SlotUse ListNote{"OpenRead", [](const QString &name) {
                           AssignName(Note, name);
                           OpenRead(Note);
                           return TakePendingCode();
                       }};
// "Создать файл": created or emptied for writing, others may read.
const SlotUse CreateNote{"CreateWrite", [](const QString &name) {
                             AssignName(Note, name);
                             CreateWrite(Note);
                             return TakePendingCode();
                         }};
// "Открыть файл" and "Добавить запись": a record file for reading and writing, others too.
const SlotUse OpenRecords{"OpenUpdate", [](const QString &name) {
                              AssignName(Records, name);
                              OpenUpdate(Records, 72);
                              return TakePendingCode();
                          }};
// "Удалить файл".
const SlotUse DeleteNote{"EraseFile", [](const QString &name) {
                             AssignName(Note, name);
                             EraseFile(Note);
                             return TakePendingCode();
                         }};

// Lets go of whatever the slots of this process hold.
void ReleaseSlots()
{
    AssignName(Note, QString());
    AssignName(Records, QString());
    PendingIoCode = 0;
}

class TwoCopiesTest : public testing::Test, protected ScratchFolder {
protected:
    explicit TwoCopiesTest(Reach reach = Reach::Owner) : ScratchFolder(reach) {}

    void SetUp() override
    {
        ASSERT_TRUE(IsValid());
        Reset();
    }

    void TearDown() override { ReleaseSlots(); }

    static inline const QString NoteName = QStringLiteral("exemple.text");

    QString NotePath() const { return Path(NoteName); }

    void Reset() const { WriteBytes(NoteName, "0123456789"); }
};

// The rule table between two copies: the other copy keeps its file open while this copy tries the
// second use. A refused use changes nothing, and once the other copy has closed its file the same
// use passes.
TEST_F(TwoCopiesTest, EveryPairOfUsesFollowsTheRuleTable)
{
    constexpr std::int32_t Admitted = 0;
    constexpr std::int32_t Refused = host::SharingViolation;
    const struct {
        const SlotUse &First;
        const SlotUse &Second;
        std::int32_t Code;
    } cases[] = {
        {ListNote, ListNote, Admitted},       {ListNote, CreateNote, Refused},
        {ListNote, OpenRecords, Refused},     {ListNote, DeleteNote, Refused},
        {CreateNote, ListNote, Refused},      {CreateNote, CreateNote, Refused},
        {CreateNote, OpenRecords, Refused},   {CreateNote, DeleteNote, Refused},
        {OpenRecords, ListNote, Refused},     {OpenRecords, CreateNote, Refused},
        {OpenRecords, OpenRecords, Admitted}, {OpenRecords, DeleteNote, Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.First.Label) + " in the other copy, then " + c.Second.Label);
        Reset();
        OtherProcess other([&] { return c.First.Run(NotePath()); });
        ASSERT_EQ(other.FirstResult(), 0);
        const QByteArray before = ReadBytes(NoteName);
        EXPECT_EQ(c.Second.Run(NotePath()), c.Code);
        if (c.Code == Refused) {
            EXPECT_EQ(ReadBytes(NoteName), before) << "the refused use changed the file";
        }
        ReleaseSlots();
        EXPECT_EQ(other.Finish(), 0);
        EXPECT_EQ(c.Second.Run(NotePath()), 0) << "once the other copy is done";
        ReleaseSlots();
    }
}

// A copy that ends abruptly leaves nothing that stands in the way of the next.
TEST_F(TwoCopiesTest, KilledCopyLeavesNoTrace)
{
    for (const SlotUse &first : {ListNote, CreateNote, OpenRecords}) {
        SCOPED_TRACE(first.Label);
        Reset();
        OtherProcess other([&] { return first.Run(NotePath()); });
        ASSERT_EQ(other.FirstResult(), 0);
        ASSERT_EQ(CreateNote.Run(NotePath()), host::SharingViolation);
        other.Kill();
        EXPECT_EQ(CreateNote.Run(NotePath()), 0) << "at once after the kill";
        ReleaseSlots();
        EXPECT_EQ(DeleteNote.Run(NotePath()), 0);
    }
}

// Copies run by two users in a folder open to all: the copy of a user who may not even read the
// note file another copy has open for writing still may not delete it.
class TwoUsersTest : public TwoCopiesTest {
protected:
    TwoUsersTest() : TwoCopiesTest(Reach::Everyone) {}
};

TEST_F(TwoUsersTest, DeleteByAUserWhoCannotReadTheOpenNoteIsRefused)
{
    ASSERT_TRUE(QFile::remove(NotePath()));
    // The first copy creates the file readable by its own user only, then writes its title.
    OtherProcess writer(
        [this] {
            ::umask(077);
            return CreateNote.Run(NotePath());
        },
        [] {
            WriteString(Note, QStringLiteral("AAAAAAAAAA"));
            CloseSlot(Note);
            return TakePendingCode();
        });
    ASSERT_EQ(writer.FirstResult(), 0);
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(NotePath()).constData(), &status), 0);
    ASSERT_EQ(status.st_mode & 0777, 0600U);

    const auto deleteAsOtherUser = [this](std::int32_t expected) {
        return RunUnprivileged([&] {
            Report report;
            report.Check("delete", DeleteNote.Run(NotePath()), expected);
            return report.Text();
        });
    };
    EXPECT_EQ(deleteAsOtherUser(host::SharingViolation), "");
    EXPECT_TRUE(QFileInfo::exists(NotePath())) << "the other user's copy deleted the open file";
    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(ReadBytes(NoteName), "AAAAAAAAAA") << "the title was lost";
    EXPECT_EQ(deleteAsOtherUser(0), "") << "once the first copy is done";
    EXPECT_FALSE(QFileInfo::exists(NotePath()));
}

// Two copies that meet at a barrier before every round and then go at the same moment, on the
// two processors the tests run on at least.
class SameMomentTest : public TwoCopiesTest {
protected:
    static constexpr int Rounds = 1000;

    // Memory shared with the children: a barrier for two and each round's results.
    struct Shared {
        std::atomic<int> Arrived;
        std::atomic<int> Passed;
        std::int32_t Codes[Rounds][2];
        bool TitleLost[Rounds];

        void Meet()
        {
            const int passed = Passed.load();
            if (Arrived.fetch_add(1) == 1) {
                Arrived.store(0);
                Passed.fetch_add(1);
                return;
            }
            while (Passed.load() == passed)
                ::sched_yield();
        }
    };

    void SetUp() override
    {
        TwoCopiesTest::SetUp();
        void *page = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(page, MAP_FAILED);
        shared = new (page) Shared{};
    }

    void TearDown() override
    {
        if (shared != nullptr) {
            shared->~Shared();
            ::munmap(shared, sizeof(Shared));
        }
        TwoCopiesTest::TearDown();
    }

    // Each copy's code of a round: it passed, or the sharing rules refused it.
    static testing::AssertionResult PassedOrRefused(const std::int32_t (&codes)[2])
    {
        for (const std::int32_t code : codes) {
            if (code != 0 && code != host::SharingViolation)
                return testing::AssertionFailure() << "code " << code;
        }
        return testing::AssertionSuccess();
    }

    Shared *shared = nullptr;
};

// Of two copies creating the file at the same moment, at most one gets it.
TEST_F(SameMomentTest, TwoCreatesNeverBothPass)
{
    const auto copy = [this](int me) {
        return [this, me] {
            for (int round = 0; round < Rounds; ++round) {
                shared->Meet();
                shared->Codes[round][me] = CreateNote.Run(NotePath());
                shared->Meet();
                ReleaseSlots();
            }
            return 0;
        };
    };
    OtherProcess first(copy(0));
    OtherProcess second(copy(1));
    ASSERT_EQ(first.FirstResult(), 0);
    ASSERT_EQ(second.FirstResult(), 0);
    int bothPassed = 0;
    int bothRefused = 0;
    for (int round = 0; round < Rounds; ++round) {
        const std::int32_t *codes = shared->Codes[round];
        ASSERT_TRUE(PassedOrRefused(shared->Codes[round])) << "round " << round;
        bothPassed += codes[0] == 0 && codes[1] == 0 ? 1 : 0;
        bothRefused += codes[0] != 0 && codes[1] != 0 ? 1 : 0;
    }
    EXPECT_EQ(bothPassed, 0) << "rounds in which both copies created the file";
    std::printf("both refused in %d of %d rounds\n", bothRefused, Rounds);
}

// Of a copy that creates the file and a copy that deletes it at the same moment, the delete never
// takes away the file the other copy has open: the title written to it afterwards is there.
TEST_F(SameMomentTest, DeleteNeverTakesTheFileFromAWriter)
{
    const QString path = NotePath();
    const auto writer = [this, path] {
        for (int round = 0; round < Rounds; ++round) {
            shared->Meet();
            const std::int32_t code = CreateNote.Run(path);
            if (code == 0)
                WriteString(Note, QStringLiteral("AAAAAAAAAA"));
            shared->Codes[round][0] = code;
            shared->Meet();
            // The file stayed open for as long as the delete went on; the title reaches it now.
            if (code == 0)
                CloseSlot(Note);
            PendingIoCode = 0;
            shared->TitleLost[round] = code == 0 && ReadBytes(NoteName) != "AAAAAAAAAA";
            ReleaseSlots();
            Reset();
            shared->Meet();
        }
        return 0;
    };
    const auto eraser = [this, path] {
        for (int round = 0; round < Rounds; ++round) {
            shared->Meet();
            shared->Codes[round][1] = DeleteNote.Run(path);
            shared->Meet();
            shared->Meet();
        }
        return 0;
    };
    OtherProcess first(writer);
    OtherProcess second(eraser);
    ASSERT_EQ(first.FirstResult(), 0);
    ASSERT_EQ(second.FirstResult(), 0);
    int lost = 0;
    int deleted = 0;
    int written = 0;
    for (int round = 0; round < Rounds; ++round) {
        const std::int32_t *codes = shared->Codes[round];
        ASSERT_TRUE(PassedOrRefused(shared->Codes[round])) << "round " << round;
        lost += shared->TitleLost[round] ? 1 : 0;
        deleted += codes[1] == 0 ? 1 : 0;
        written += codes[0] == 0 ? 1 : 0;
    }
    EXPECT_EQ(lost, 0) << "rounds in which the title went to a deleted file";
    std::printf("the delete passed in %d, the create in %d of %d rounds\n", deleted, written,
                Rounds);
}

}  // namespace
