// The four commands on the note file "exemple.text", through the real window.
#include "formfixture.h"

#include "childprocess.h"
#include "qtprinters.h"
#include "shortwaitlimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace {

// The window is never given this name: the four buttons reach the file by themselves, relative to
// the current folder, so the name here has to match the one the program uses.
const QString Note = QStringLiteral("exemple.text");

}  // namespace

class NoteCommands : public FormTest {
protected:
    // Creating must come first, since the write button needs the slot that the create button
    // leaves open; a write that succeeds closes it again. Nothing is checked here because some
    // callers expect the write to fail.
    void CreateAndWrite(const QString &title)
    {
        form->Edit1->setText(title);
        Click(form->Button4);
        Click(form->Button1);
    }
};

TEST_F(NoteCommands, WritingPutsTheTitleInTheAnsiCodePage)
{
    struct Case {
        const char *What;
        QString Title;
        QByteArray Bytes;
    };
    // The buffer holds 128 bytes, so 300 characters take two full buffers and a rest of 44, while
    // 128 fill one exactly and leave no rest for the close. The character missing from the code
    // page comes out as a question mark, the final 3f.
    const Case cases[] = {
        {"Cyrillic title", QStringLiteral("Время ведьм"),
         QByteArray::fromHex("c2f0e5ecff20e2e5e4fcec")},
        {"empty title", QString(), QByteArray()},
        {"character the code page lacks", QStringLiteral("Фильм 一"),
         QByteArray::fromHex("d4e8ebfcec203f")},
        {"300 characters", QString(300, QChar(u'ж')), QByteArray(300, '\xe6')},
        {"exactly one buffer", QString(128, QLatin1Char('a')), QByteArray(128, 'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // All cases share one window and one file. Creating empties what the case before wrote, so
        // the empty title leaves an empty file although a Cyrillic title was there.
        CreateAndWrite(c.Title);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(ReadBytes(Note), c.Bytes);
        EXPECT_EQ(NoteFile.State, SlotState::Closed);
    }
}

TEST_F(NoteCommands, WritingWithoutAnOpenFileFailsWith103AndLeavesTheFileAlone)
{
    WriteBytes(Note, "kept");
    // With an empty title there is nothing to write, yet the command must still fail: the error
    // depends on the closed slot, not on the bytes.
    form->Edit1->setText(QString());
    Click(form->Button1);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 103.")});
    EXPECT_EQ(ReadBytes(Note), "kept");

    // After a write that succeeded the slot is closed again.
    CreateAndWrite(QStringLiteral("first"));
    Click(form->Button1);
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("I/O error 103."));
    // One box for each of the two bare writes; the successful create and write between them added
    // none.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(ReadBytes(Note), "first");
}

TEST_F(NoteCommands, CreatingEmptiesTheFileAndLeavesItOpenForWriting)
{
    // Old content makes the emptying visible, and it shows before anything is written or closed.
    WriteBytes(Note, "old content");
    Click(form->Button4);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(QFile::exists(Path(Note)));
    EXPECT_EQ(ReadBytes(Note), QByteArray());
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}

TEST_F(NoteCommands, FileLeftOpenByCreatingCanBeCreatedAgainListedOrDeleted)
{
    Click(form->Button4);
    Click(form->Button4);
    EXPECT_TRUE(boxes.empty()) << "creating twice recreates the file";
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);

    // Creating again before each of the next two commands makes sure that they meet a slot open
    // for writing.
    Click(form->Button4);
    Click(form->Button2);
    EXPECT_TRUE(boxes.empty()) << "listing after creating";

    Click(form->Button4);
    Click(form->Button8);
    EXPECT_TRUE(boxes.empty()) << "deleting after creating";
    EXPECT_FALSE(QFile::exists(Path(Note)));
}

TEST_F(NoteCommands, ListingCopiesTheFiveFieldsIntoRowOneAndLeavesTheFile)
{
    // The file has to exist, for listing a missing one gives a box and copies nothing. It is
    // empty, so the texts in row 1 can come from the edit fields alone.
    WriteBytes(Note, "");
    const QStringList texts = {QStringLiteral("Время ведьм"), QStringLiteral("ужасы"),
                               QStringLiteral("Россия"), QStringLiteral("1990"),
                               QStringLiteral("  90 мин ")};
    QLineEdit *edits[] = {form->Edit1, form->Edit2, form->Edit3, form->Edit4, form->Edit5};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(texts[i]);

    Click(form->Button2);
    EXPECT_TRUE(boxes.empty());
    StringGrid *grid = form->StringGrid1;
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(grid->Cells(col, 1), texts[col]);
        // Row 0 stays empty: unlike the listing of a record file, this command writes no header,
        // and the row count and first column width below keep their initial 5 and 156.
        EXPECT_TRUE(grid->Cells(col, 0).isEmpty());
        EXPECT_TRUE(grid->Cells(col, 2).isEmpty());
    }
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->ColWidths(0), 156);
    EXPECT_EQ(ReadBytes(Note), QByteArray());
    EXPECT_EQ(NoteFile.State, SlotState::Closed);

    // A click on the table keeps row 1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 1).center());
    // A click can cut the table down to its first two rows, so row 1 is the one that has to
    // survive it.
    EXPECT_EQ(grid->Cells(0, 1), texts[0]);
}

TEST_F(NoteCommands, ListingAMissingFileChangesNothing)
{
    // The title is there to be copied: if the command filled the table before opening the file, it
    // would turn up in row 1.
    form->Edit1->setText(QStringLiteral("title"));
    Click(form->Button2);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("File not found.")});
    EXPECT_TRUE(form->StringGrid1->Cells(0, 1).isEmpty());
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
}

// The current folder removed under the running program: the folder is what is missing, not the
// file, and the slot stays closed.
TEST_F(NoteCommands, CommandsInARemovedCurrentFolderSayPathNotFound)
{
    ASSERT_TRUE(QDir(FolderPath()).mkdir(QStringLiteral("gone")));
    ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("gone"))));
    // The folder is removed after it has become the current one. The process then stays in a
    // folder without a name, where the system reports a relative file name as not found, just as
    // it does for a missing file; the program has to tell the two apart.
    ASSERT_EQ(rmdir(QFile::encodeName(Path(QStringLiteral("gone"))).constData()), 0);
    const struct {
        const char *Command;
        PushButton *Button;
    } commands[] = {
        {"Создать файл", form->Button4},
        {"Вывести в таблицу", form->Button2},
        {"Удалить файл", form->Button8},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.Command);
        // Boxes pile up over the commands, so the list is cleared to compare one command's box at
        // a time.
        boxes.clear();
        Click(command.Button);
        EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Path not found.")});
        EXPECT_EQ(NoteFile.State, SlotState::Closed);
    }
}

TEST_F(NoteCommands, DeletingTwiceFailsTheSecondTime)
{
    WriteBytes(Note, "x");
    Click(form->Button8);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(QFile::exists(Path(Note)));
    Click(form->Button8);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("File not found.")});
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
}

TEST_F(NoteCommands, FullDiskLosesTheWaitingBytesAndKeepsTheFileOpenForWriting)
{
    // Every write to /dev/full fails for want of space, while opening it works. The link sends the
    // program's writes there under the note file's own name.
    ASSERT_EQ(symlink("/dev/full", QFile::encodeName(Path(Note)).constData()), 0);

    // A short title waits in the buffer and fails at the close.
    CreateAndWrite(QStringLiteral("short"));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 112.")});
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
    // The five waiting bytes are dropped, not kept for another try; otherwise the next write would
    // begin with the remains of this title.
    EXPECT_EQ(NoteFile.BufferCount, 0);

    // A long one fails while a full buffer is written; the close is not reached.
    form->Edit1->setText(QString(200, QLatin1Char('x')));
    // No new creation is needed, as the failed close left the slot open. 200 characters exceed the
    // 128 of the buffer, so the error comes during the write itself.
    Click(form->Button1);
    EXPECT_EQ(BoxTexts().back(), QStringLiteral("I/O error 112."));
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
    EXPECT_EQ(NoteFile.BufferCount, 0);
}

TEST_F(NoteCommands, ReadOnlyFolderRefusesCreatingForAnUnprivilegedUser)
{
    // Without write permission on the folder no file can be added to it. Root is not held back by
    // these bits, which is why the command runs as an unprivileged user.
    ASSERT_EQ(chmod(QFile::encodeName(FolderPath()).constData(), 0555), 0);
    const std::string report = RunUnprivileged([this] {
        Click(form->Button4);
        return Report()
            .Check("box", BoxTexts() == std::vector<QString>{QStringLiteral("File access denied.")})
            .Check("slot closed", NoteFile.State == SlotState::Closed)
            .Check("no file", !QFile::exists(Path(Note)))
            .Text();
    });
    EXPECT_EQ(report, "");
    // Write permission on the folder comes back, since an ordinary user could remove nothing from
    // it otherwise.
    chmod(QFile::encodeName(FolderPath()).constData(), 0700);
}

TEST_F(NoteCommands, ReadOnlyNoteFileIsNeitherEmptiedNorDeletedByAnyone)
{
    const QByteArray note = QFile::encodeName(Path(Note));
    // Deleting a file is governed by the folder's permissions, not the file's. With the folder
    // open to everyone, a refusal can come from the read-only file alone.
    ASSERT_EQ(chmod(QFile::encodeName(FolderPath()).constData(), 0777), 0);
    for (const TestUser &user : EveryUser()) {
        SCOPED_TRACE(user.Label);
        WriteBytes(Note, "kept");
        // The system lets root write to such a file regardless, so for root the refusal has to
        // come from the program's own look at the mode.
        ASSERT_EQ(chmod(note.constData(), 0444), 0);
        const std::string report = user.Run([this] {
            Report result;
            Click(form->Button4);
            result.Check("create refused",
                         BoxTexts() == std::vector<QString>{QStringLiteral("File access denied.")});
            result.Check("slot closed", NoteFile.State == SlotState::Closed);
            Click(form->Button8);
            result.Check("delete refused",
                         boxes.size() == 2
                             && boxes[1].Text == QStringLiteral("File access denied."));
            // Listing needs no write access, so the count stays at the two boxes of the refused
            // creation and deletion.
            Click(form->Button2);
            result.Check("still shown", boxes.size() == 2);
            return result.Text();
        });
        if (report == CannotDropPrivileges)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
        EXPECT_EQ(ReadBytes(Note), "kept");
        // Writable again, so that the next user's round can put its content in place.
        ASSERT_EQ(chmod(note.constData(), 0644), 0);
    }
}

// The children leave their signal dispositions alone: the program itself must keep SIGXFSZ and
// SIGPIPE from ending it. An alarm ends a child that hangs; it measures nothing.
TEST_F(NoteCommands, FileSizeLimitFailsTheWriteWithWholeBuffersKeptAndTheProgramGoesOn)
{
    // The first 128 bytes fit under the limit of 200; the second buffer would end at 256, and 72
    // of its bytes still fit. Those 72 must not remain, so the file is expected to hold 128 bytes,
    // not 200.
    const std::string report = RunWithLimit(RLIMIT_FSIZE, 200, [this] {
        alarm(60);
        Report result;
        // The second buffer passes the limit 72 bytes in: only the first stays.
        CreateAndWrite(QString(300, QLatin1Char('x')));
        result.Check("box", BoxTexts() == std::vector<QString>{QStringLiteral("I/O error 223.")});
        result.Check("file", ReadBytes(Note) == QByteArray(128, 'x'));
        result.Check("slot open for writing", NoteFile.State == SlotState::OpenWrite);
        // Creating works on the slot the failed write left open and empties the file, so the five
        // new bytes are well under the limit.
        CreateAndWrite(QStringLiteral("short"));
        result.Check("no further box", boxes.size() == 1);
        result.Check("file after", ReadBytes(Note) == "short");
        return result.Text();
    });
    EXPECT_EQ(report, "");
}

TEST_F(NoteCommands, NamedPipeAsNoteFileGivesABoxAndTheProgramGoesOn)
{
    const QByteArray fifo = QFile::encodeName(Path(Note));
    ASSERT_EQ(mkfifo(fifo.constData(), 0666), 0);
    const ShortWaitLimit shortWait;
    struct Case {
        const char *What;
        // Runs between "Создать файл" and "Записать в файл", with the reader open from before.
        std::function<bool(int reader)> Between;
        bool Reader;
        // The boxes of creating and writing together, in order. Without a reader creating already
        // fails, so the write finds no open file and adds a second box, 103.
        std::vector<QString> Boxes;
    };
    const Case cases[] = {
        {"the reader goes",
         [](int reader) { return close(reader) == 0; },
         true,
         {QStringLiteral("I/O error 232.")}},
        {"the reader never reads",
         [&fifo](int) {
             // Another writer has filled the pipe.
             const int writer = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
             const std::string chunk(4096, 'f');
             while (write(writer, chunk.data(), chunk.size()) > 0) {
             }
             // A non-blocking write to a full pipe fails with EAGAIN. Checking for it makes sure
             // that the loop ended because the pipe was full and not through some other error.
             return writer >= 0 && errno == EAGAIN;
         },
         true,
         {QStringLiteral("I/O error 1460.")}},
        {"no reader at all",
         {},
         false,
         {QStringLiteral("I/O error 233."), QStringLiteral("I/O error 103.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Each case has its own child, so the open pipe ends, the slot and the boxes of one case
        // cannot reach the next.
        const std::string report = RunInChild([&] {
            alarm(60);
            // Opened without blocking, the reading end does not wait for a writer. It has to be
            // there before the file is created, because opening a pipe for writing depends on a
            // reader.
            const int reader = c.Reader ? open(fifo.constData(), O_RDONLY | O_NONBLOCK) : -1;
            if (c.Reader && reader < 0)
                return std::string("cannot open the reader");
            form->Edit1->setText(QStringLiteral("Время ведьм"));
            Click(form->Button4);
            // The case without a reader has an empty function here, which tests as false and is
            // skipped.
            if (c.Between && !c.Between(reader))
                return std::string("cannot prepare the pipe");
            Click(form->Button1);
            Report result;
            result.Check("boxes", BoxTexts() == c.Boxes);
            // The window takes commands again.
            form->Edit2->setText(QStringLiteral("ужасы"));
            Click(form->Button2);
            result.Check("shown", boxes.size() == c.Boxes.size()
                                      && form->StringGrid1->Cells(1, 1) == QStringLiteral("ужасы"));
            return result.Text();
        });
        EXPECT_EQ(report, "");
    }
}

TEST_F(NoteCommands, SymbolicLinkLoopIsAFileNameThatCannotBeResolved)
{
    // The link's target is its own name, taken relative to its folder, so following it leads back
    // to itself without end.
    ASSERT_EQ(symlink(Note.toLatin1().constData(), QFile::encodeName(Path(Note)).constData()), 0);
    Click(form->Button4);
    Click(form->Button2);
    EXPECT_EQ(BoxTexts(), std::vector<QString>(2, QStringLiteral("I/O error 1921.")));
    Click(form->Button8);  // the link itself goes
    EXPECT_EQ(boxes.size(), 2u);
    // The link itself is looked at, because QFile::exists follows links and would report a loop as
    // absent even while the link was still there.
    EXPECT_FALSE(QFileInfo(Path(Note)).isSymLink());
}
