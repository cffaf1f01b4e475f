// Commands repeated many times keep no file open behind them, through the real window.
#include "formfixture.h"

#include "childprocess.h"
#include "filmrecord.h"
#include "samplefilms.h"
#include "sharingtable.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace {

constexpr int Rounds = 10000;

const QString Films = QStringLiteral("films.dat");
const QString Note = QStringLiteral("exemple.text");

}  // namespace

class Leaks : public FormTest {
protected:
    // Whether any open of the named file is still entered in the process's sharing table.
    bool Entered(const QString &name) const
    {
        struct stat status;
        if (::stat(QFile::encodeName(Path(name)).constData(), &status) != 0)
            return false;
        return host::ProcessSharingTable().IsOpen(host::FileIdentity{status.st_dev, status.st_ino});
    }

    // Runs a round once to let the libraries settle, then many times, and checks that the
    // descriptors held afterwards are no more than before.
    void ExpectFlat(const std::function<void()> &round, int rounds = Rounds)
    {
        round();
        const int before = OpenDescriptorCount();
        for (int i = 0; i < rounds; ++i)
            round();
        EXPECT_LE(OpenDescriptorCount(), before);
    }
};

TEST_F(Leaks, ListingTheSameFileAgainAndAgainHoldsOneDescriptor)
{
    WriteBytes(Films, RecordBytes({Witches().Record, Carrot().Record, Boy().Record}));
    form->Edit1->setText(Films);
    StringGrid *grid = form->StringGrid1;
    ExpectFlat([&] {
        // Short tables keep the rounds quick; each listing sets the row count anew anyway.
        grid->SetRowCount(2);
        form->Button7->click();
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FilmCount, 3 * (Rounds + 1));
    EXPECT_EQ(grid->RowCount(), FilmCount + 1);
    EXPECT_EQ(grid->Cells(0, FilmCount), QStringLiteral("Амэрикен бой"));
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);

    // Letting go of the last open leaves nothing entered for the file.
    AssignName(FilmFile, QString());
    EXPECT_FALSE(Entered(Films));
}

TEST_F(Leaks, CreatingAndWritingAgainAndAgainHoldsNoDescriptor)
{
    const auto createAndWrite = [this] {
        form->Button4->click();
        form->Button1->click();
    };
    // Mostly with an empty title, which keeps the rounds quick: ext4 forces a file that was
    // emptied and then written to out to disk at its close.
    form->Edit1->setText(QString());
    ExpectFlat(createAndWrite);
    form->Edit1->setText(QStringLiteral("Время ведьм"));
    ExpectFlat(createAndWrite, 100);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
    EXPECT_EQ(ReadBytes(Note), QByteArray::fromHex("c2f0e5ecff20e2e5e4fcec"));
    EXPECT_FALSE(Entered(Note));
    form->Button8->click();
    EXPECT_TRUE(boxes.empty()) << "nothing holds the file";
}

// Commands that fail, before or after the open itself, or that bind a slot afresh over a file
// still open in it.
TEST_F(Leaks, FailingAndRebindingCommandsHoldNoDescriptor)
{
    WriteBytes(Films, RecordBytes({Witches().Record}));
    // The buttons are copied: an initializer list's elements end with the expression that made it.
    const auto clicking = [this](std::initializer_list<PushButton * TForm1::*> list) {
        return [this, buttons = std::vector<PushButton * TForm1::*>(list)] {
            for (PushButton *TForm1::*button : buttons)
                (form.get()->*button)->click();
        };
    };
    const auto noteIsAFolder = [this] {
        ASSERT_TRUE(QFile::remove(Path(Note)));
        ASSERT_TRUE(QDir(FolderPath()).mkdir(Note));
    };
    struct Case {
        const char *What;
        std::function<void()> Before;
        QString Title;
        std::function<void()> Round;
        QString Box;  // shown by every round; empty for none
    };
    // clang-format off
    const Case cases[] = {
        {"listing a folder", {}, QStringLiteral("."), clicking({&TForm1::Button7}),
         QStringLiteral("File access denied.")},
        {"appending to a folder", {}, QStringLiteral("."), clicking({&TForm1::Button5}),
         QStringLiteral("File access denied.")},
        {"appending to a record file", {}, Films, clicking({&TForm1::Button5}), QString()},
        {"creating over the note file still open", {}, QString(), clicking({&TForm1::Button4}),
         QString()},
        {"showing the note file still open", {}, QString(),
         clicking({&TForm1::Button4, &TForm1::Button2}), QString()},
        {"listing the note file held for writing", {}, Note,
         clicking({&TForm1::Button4, &TForm1::Button7}), QStringLiteral("I/O error 32.")},
        {"showing a note file that is a folder", noteIsAFolder, QString(),
         clicking({&TForm1::Button2}), QStringLiteral("File access denied.")},
    };
    // clang-format on
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Before)
            c.Before();
        form->Edit1->setText(c.Title);
        boxes.clear();
        ExpectFlat(c.Round);
        EXPECT_EQ(boxes.size(), c.Box.isEmpty() ? 0u : std::size_t(Rounds + 1));
        if (!boxes.empty()) {
            EXPECT_EQ(boxes.back().Text, c.Box);
        }
    }
    EXPECT_EQ(FilmCount, 0);
}
