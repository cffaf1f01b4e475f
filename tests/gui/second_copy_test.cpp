// The window as the second of two copies of the program in one folder. The first copy is another
// process that runs the commands' own handlers on its copy of the window, taken before this copy
// has opened anything.
#include "formfixture.h"

#include "failure.h"
#include "filmrecord.h"
#include "otherprocess.h"
#include "samplefilms.h"

#include <QFile>

namespace {

const QString Note = QStringLiteral("exemple.text");
const QString Films = QStringLiteral("films.dat");

// Runs one command as the button would, and gives the code of the failure that ended it.
std::int32_t RunCommand(void (TForm1::*command)(QObject *))
{
    try {
        (Form1->*command)(nullptr);
    } catch (const EInOutError &error) {
        return error.ErrorCode;
    }
    return 0;
}

}  // namespace

class SecondCopy : public FormTest {
protected:
    // Another copy that has run `first` and keeps what it opened until it runs `last`. Its window
    // shows `title`, as this window did when it started.
    std::unique_ptr<OtherProcess> StartFirstCopy(const QString &title,
                                                 void (TForm1::*first)(QObject *),
                                                 void (TForm1::*last)(QObject *) = nullptr)
    {
        form->Edit1->setText(title);
        auto copy = std::make_unique<OtherProcess>(
            [first] { return RunCommand(first); },
            [last]() -> std::int32_t { return last ? RunCommand(last) : 0; });
        EXPECT_EQ(copy->FirstResult(), 0);
        return copy;
    }
};

// Both create the note file for their titles and then write: the second copy's create is refused
// and writes nothing, and the file holds the first copy's title alone.
TEST_F(SecondCopy, CreatingTheNoteFileTheFirstCopyHasOpenIsRefused)
{
    WriteBytes(Note, "old");
    const auto first =
        StartFirstCopy(QStringLiteral("AAAAAAAAAA"), &TForm1::Button4Click, &TForm1::Button1Click);
    EXPECT_EQ(ReadBytes(Note), "") << "the first copy's create";

    form->Edit1->setText(QStringLiteral("BB"));
    Click(form->Button4);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 32.")});
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
    Click(form->Button1);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("I/O error 32."),
                                                QStringLiteral("I/O error 103.")}))
        << "nothing open to write to";
    EXPECT_EQ(ReadBytes(Note), "");

    EXPECT_EQ(first->Finish(), 0);
    EXPECT_EQ(ReadBytes(Note), "AAAAAAAAAA");
}

// The second copy deletes the note file that the first has created and not yet written: the
// delete is refused and the first copy's title reaches the file.
TEST_F(SecondCopy, DeletingTheNoteFileTheFirstCopyHasOpenIsRefused)
{
    const auto first =
        StartFirstCopy(QStringLiteral("AAAAAAAAAA"), &TForm1::Button4Click, &TForm1::Button1Click);

    Click(form->Button8);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 32.")});
    EXPECT_TRUE(QFile::exists(Path(Note)));

    EXPECT_EQ(first->Finish(), 0);
    EXPECT_EQ(ReadBytes(Note), "AAAAAAAAAA");
    Click(form->Button8);
    EXPECT_EQ(boxes.size(), 1u) << "once the first copy has closed the file";
    EXPECT_FALSE(QFile::exists(Path(Note)));
}

// Listing the note file while the first copy has it open for writing is refused before the table
// changes; so is opening it as a record file.
TEST_F(SecondCopy, ReadingTheNoteFileTheFirstCopyWritesIsRefused)
{
    const auto first = StartFirstCopy(QStringLiteral("AAAAAAAAAA"), &TForm1::Button4Click);
    const QString before = form->StringGrid1->Cells(0, 1);

    form->Edit1->setText(QStringLiteral("title"));
    Click(form->Button2);
    form->Edit1->setText(Note);
    Click(form->Button7);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{QStringLiteral("I/O error 32."),
                                                QStringLiteral("I/O error 32.")}));
    EXPECT_EQ(form->StringGrid1->Cells(0, 1), before);
    EXPECT_TRUE(form->StringGrid1->Cells(0, 0).isEmpty()) << "no header written";
    EXPECT_EQ(FilmFile.State, SlotState::Closed);
    first->Finish();
}

// A record file that one copy has positioned for appending may be listed and positioned by the
// other: both let others read and write it, and neither command writes.
TEST_F(SecondCopy, ListingAndAppendingOneRecordFileGoTogether)
{
    const QByteArray records = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    WriteBytes(Films, records);
    const auto first = StartFirstCopy(Films, &TForm1::Button5Click);

    form->Edit1->setText(Films);
    Click(form->Button7);
    Click(form->Button5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FilmCount, 3);
    EXPECT_EQ(form->StringGrid1->Cells(0, 3), Boy().Row[0]);
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
    EXPECT_EQ(ReadBytes(Films), records);
    EXPECT_EQ(first->Finish(), 0);
}

// A copy that is killed while it has the note file open for writing stands in nobody's way.
TEST_F(SecondCopy, KilledFirstCopyLeavesTheFileFree)
{
    const auto first = StartFirstCopy(QStringLiteral("AAAAAAAAAA"), &TForm1::Button4Click);
    Click(form->Button4);
    ASSERT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 32.")});

    first->Kill();
    form->Edit1->setText(QStringLiteral("BB"));
    Click(form->Button4);
    Click(form->Button1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadBytes(Note), "BB");
}
