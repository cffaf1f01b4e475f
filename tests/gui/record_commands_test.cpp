// "Открыть файл" and "Добавить запись" on real record files, through the real window.
#include "formfixture.h"
#include "slotposition.h"

#include "childprocess.h"
#include "decimalseparator.h"
#include "filmrecord.h"
#include "samplefilms.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const QString Films = QStringLiteral("films.dat");
// In the order of the table's columns, as are the widths below. The first width, 100, differs from
// the initial 156, so checking it tells a headed table from an untouched one.
const QStringList Headers = {QStringLiteral("Название фильма"), QStringLiteral("жанр"),
                             QStringLiteral("Страна"), QStringLiteral("Год выпуска"),
                             QStringLiteral("Продолжительность")};
constexpr int HeaderWidths[] = {100, 80, 80, 100, 150};

// Redirects the standard input to a file for the life of the object.
class StandardInputFrom {
public:
    explicit StandardInputFrom(const char *path) : saved_(dup(0))
    {
        const int fd = open(path, O_RDONLY);
        dup2(fd, 0);
        close(fd);
    }
    // Puts the earlier standard input back from its duplicate, or leaves descriptor 0 closed if
    // there was none to duplicate.
    ~StandardInputFrom()
    {
        if (saved_ >= 0) {
            dup2(saved_, 0);
            close(saved_);
        } else {
            close(0);
        }
    }

private:
    // A duplicate of descriptor 0 made before the redirection, which keeps the earlier input open
    // meanwhile. It is negative if dup failed, as it does when descriptor 0 is closed.
    int saved_;
};

}  // namespace

// Drives the two record commands through the title field and compares the table afterwards. Open
// and Append are public because tests take their addresses through this class's name, which C++
// does not allow a derived test class for protected members. Default arguments do not apply
// through such pointers, so those calls pass the file name.
class RecordCommands : public FormTest {
public:
    // The two commands on the file named in the title field.
    void Open(const QString &name = Films)
    {
        form->Edit1->setText(name);
        Click(form->Button7);
    }
    void Append(const QString &name = Films)
    {
        form->Edit1->setText(name);
        Click(form->Button5);
    }

protected:
    // Gathers the five cells of a row into a list that can be compared at once with the row
    // expected of a sample film.
    QStringList Row(int r) const
    {
        QStringList texts;
        for (int col = 0; col < 5; ++col)
            texts << form->StringGrid1->Cells(col, r);
        return texts;
    }
    void ExpectHeaded() const
    {
        for (int col = 0; col < 5; ++col) {
            EXPECT_EQ(form->StringGrid1->Cells(col, 0), Headers[col]);
            EXPECT_EQ(form->StringGrid1->ColWidths(col), HeaderWidths[col]);
        }
    }
    // The table as it is before any listing: five rows, no header, the first column 156 wide.
    // Commands that fail to open their file, and appending, must leave it so.
    void ExpectUntouchedTable() const
    {
        EXPECT_TRUE(form->StringGrid1->Cells(0, 0).isEmpty());
        EXPECT_EQ(form->StringGrid1->ColWidths(0), 156);
        EXPECT_EQ(form->StringGrid1->RowCount(), 5);
    }
};

TEST_F(RecordCommands, ListingPutsEachRecordInARowBelowTheHeader)
{
    WriteBytes(Films, RecordBytes({Witches().Record, Carrot().Record, Boy().Record}));
    Open();
    EXPECT_TRUE(boxes.empty());
    ExpectHeaded();
    EXPECT_EQ(Row(1), Witches().Row);
    EXPECT_EQ(Row(2), Carrot().Row);
    EXPECT_EQ(Row(3), Boy().Row);
    EXPECT_EQ(form->StringGrid1->RowCount(), 4) << "set, not raised: down from 5";
    EXPECT_EQ(FilmCount, 3);
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
    // Three records of 72 bytes: the position is at the end of the file, and the slot stays open
    // after the listing.
    EXPECT_EQ(SlotPosition(FilmFile), 216);

    // Listing again numbers on from the first listing.
    Open();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Row(1), Witches().Row);
    EXPECT_EQ(Row(4), Witches().Row);
    // The count stood at 3, so the second listing fills rows 4 to 6, and the row count becomes 6 +
    // 1.
    EXPECT_EQ(Row(6), Boy().Row);
    EXPECT_EQ(form->StringGrid1->RowCount(), 7);
    EXPECT_EQ(FilmCount, 6);
}

TEST_F(RecordCommands, OnlyWholeRecordsAreListed)
{
    struct Case {
        int Size;
        int Records;
    };
    // The sizes surround the record length of 72: nothing, one byte short of a record, exactly two
    // records, and two with 6 bytes over.
    for (const Case c : {Case{0, 0}, Case{71, 0}, Case{144, 2}, Case{150, 2}}) {
        SCOPED_TRACE(c.Size);
        // The count is shared by all listings and goes on from its last value, so without this
        // reset a case would add its rows below those of the case before.
        FilmCount = 0;
        form->StringGrid1->SetRowCount(5);
        QByteArray bytes = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
        bytes.resize(c.Size);
        WriteBytes(Films, bytes);
        Open();
        EXPECT_TRUE(boxes.empty());
        ExpectHeaded();
        EXPECT_EQ(FilmCount, c.Records);
        // Without a whole record the row count is not set at all, so it keeps the 5 given above
        // and does not drop to 1.
        EXPECT_EQ(form->StringGrid1->RowCount(), c.Records ? c.Records + 1 : 5);
        // Incomplete bytes at the end are not consumed: with 150 bytes the position is 144.
        EXPECT_EQ(SlotPosition(FilmFile), 72 * c.Records);
    }
}

TEST_F(RecordCommands, ListingAfterAResetShowsHiddenRowsAgain)
{
    WriteBytes(Films, RecordBytes({Witches().Record, Carrot().Record, Boy().Record}));
    Open();
    StringGrid *grid = form->StringGrid1;
    // The click on row 1 cuts the table to two rows but resets neither the count of 3 nor the
    // cells of the rows it hides.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 1).center());
    ASSERT_EQ(grid->RowCount(), 2);

    WriteBytes(Films, RecordBytes({Carrot().Record, Boy().Record}));
    Open();
    // The two new films go to rows 4 and 5, since the count went on from 3. Raising the row count
    // to 6 brings the hidden rows 2 and 3 back with their old texts.
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(FilmCount, 5);
    EXPECT_EQ(Row(2), Carrot().Row) << "kept from the first listing";
    EXPECT_EQ(Row(3), Boy().Row);
    EXPECT_EQ(Row(4), Carrot().Row);
    EXPECT_EQ(Row(5), Boy().Row);
}

// A listed row shows its duration with the separator of its listing, whatever the separator is
// when the row is read, and a later listing takes the separator then in force.
TEST_F(RecordCommands, ListedRowsKeepTheSeparatorOfTheirListing)
{
    const TFilm film = MakeFilm(QStringLiteral("Сталкер"), QStringLiteral("драма"),
                                QStringLiteral("СССР"), 79, 163.5);
    // The small duration is shown with an exponent, the one above as a plain decimal, so the
    // separator is checked in both forms.
    const TFilm tiny = MakeFilm(QStringLiteral("Миг"), {}, {}, 1, 1.5e-7);
    WriteBytes(Films, RecordBytes({film, tiny}));
    struct Case {
        const char *Name;
        std::vector<QChar> Separators;  // in force for each listing in turn
    };
    const Case cases[] = {
        {"point, then comma", {u'.', u','}},
        {"comma, then point, then comma again", {u',', u'.', u','}},
        {"the same separator twice", {u',', u','}},
    };
    const QChar saved = DecimalSeparator();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        FilmCount = 0;
        for (std::size_t listing = 0; listing < c.Separators.size(); ++listing) {
            SetDecimalSeparator(c.Separators[listing]);
            Open();
            ASSERT_TRUE(boxes.empty());
            // Read back under a separator no listing used.
            SetDecimalSeparator(u'#');
            // Each new listing is followed by reading all rows again, the earlier ones too, so a
            // later separator that reached back into old rows would be found.
            for (std::size_t earlier = 0; earlier <= listing; ++earlier) {
                const QString separator(c.Separators[earlier]);
                // Every listing adds two rows below the header: the first has rows 1 and 2, the
                // second 3 and 4, the third 5 and 6.
                const int row = int(earlier) * 2 + 1;
                EXPECT_EQ(form->StringGrid1->Cells(4, row),
                          QStringLiteral("163") + separator + QStringLiteral("5"))
                    << "listing " << earlier << " read after listing " << listing;
                EXPECT_EQ(form->StringGrid1->Cells(4, row + 1),
                          QStringLiteral("1") + separator + QStringLiteral("5E-7"));
                EXPECT_EQ(form->StringGrid1->Cells(0, row), QStringLiteral("Сталкер"));
            }
        }
    }
    SetDecimalSeparator(saved);
}

TEST_F(RecordCommands, SignallingNanStopsTheListingInsideItsRow)
{
    WriteBytes(Films, RecordBytes({Witches().Record, Broken().Record, Boy().Record}));
    // A mark in the cell for the second film's duration. The error comes before that cell is
    // written, so the mark must still be there afterwards.
    form->StringGrid1->SetCells(4, 2, QStringLiteral("before"));
    Open();
    EXPECT_EQ(BoxTexts(),
              std::vector<QString>{QStringLiteral("Invalid floating point operation.")});
    EXPECT_EQ(Row(1), Witches().Row);
    EXPECT_EQ(Row(2), Broken().Row + QStringList{QStringLiteral("before")});
    // The film that failed is already counted and its row belongs to the table, hence three rows
    // with the header; the third film is not reached.
    EXPECT_EQ(FilmCount, 2);
    EXPECT_EQ(form->StringGrid1->RowCount(), 3);
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
}

TEST_F(RecordCommands, FailedOpenLeavesTableAndCountUntouched)
{
    struct Case {
        QString Name;
        QString Box;
    };
    // The last case names the current folder itself: it exists, but it cannot be opened as a
    // record file.
    const Case cases[] = {
        {QStringLiteral("missing.dat"), QStringLiteral("File not found.")},
        {QStringLiteral("no-such-folder/films.dat"), QStringLiteral("Path not found.")},
        {QStringLiteral("."), QStringLiteral("File access denied.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        // Both commands have to fail alike: one box, and no header, row or open slot left behind.
        for (auto command : {&RecordCommands::Open, &RecordCommands::Append}) {
            boxes.clear();
            (this->*command)(c.Name);
            EXPECT_EQ(BoxTexts(), std::vector<QString>{c.Box});
            ExpectUntouchedTable();
            EXPECT_EQ(FilmCount, 0);
            EXPECT_EQ(FilmFile.State, SlotState::Closed);
        }
    }
}

// A record file nobody may write is read-only for root too.
TEST_F(RecordCommands, ReadOnlyRecordFileIsRefusedToEveryone)
{
    WriteBytes(Films, RecordBytes({Witches().Record}));
    ASSERT_EQ(chmod(QFile::encodeName(Path(Films)).constData(), 0444), 0);
    // Other users need to get into the folder to reach the file; otherwise the folder, not the
    // file's mode, would cause the refusal.
    ASSERT_EQ(chmod(QFile::encodeName(FolderPath()).constData(), 0755), 0);
    for (const TestUser &user : EveryUser()) {
        SCOPED_TRACE(user.Label);
        const std::string report = user.Run([this] {
            Report result;
            for (auto command : {&RecordCommands::Open, &RecordCommands::Append}) {
                // The command before left its box in the list, and this one is compared against a
                // list of exactly one.
                boxes.clear();
                (this->*command)(Films);
                result
                    .Check("box",
                           BoxTexts()
                               == std::vector<QString>{QStringLiteral("File access denied.")})
                    .Check("slot closed", FilmFile.State == SlotState::Closed)
                    .Check("table untouched", form->StringGrid1->Cells(0, 0).isEmpty())
                    .Check("count", FilmCount, 0);
            }
            return result.Text();
        });
        if (report == CannotDropPrivileges)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
    }
}

TEST_F(RecordCommands, EmptyTitleWithoutStandardInputFailsWith6)
{
    // An empty title stands for the standard input. The redirection lasts to the end of the test,
    // so it covers both commands.
    const StandardInputFrom noInput("/dev/null");

    Open(QString());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 6.")});
    // The error comes after the file is opened and the header written: the table has its header
    // and the slot stays open, unlike after a failed open, which changes nothing.
    ExpectHeaded();
    EXPECT_EQ(FilmCount, 0);
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);

    boxes.clear();
    Append(QString());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("I/O error 6.")});
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
}

TEST_F(RecordCommands, AppendingPositionsAfterTheLastWholeRecord)
{
    QByteArray bytes = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    // Two whole records make 144 bytes, leaving 6 of a third. Appending goes to 144, where the
    // next whole record would begin, and not to the end at 150.
    bytes.resize(150);
    WriteBytes(Films, bytes);
    Append();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(SlotPosition(FilmFile), 144);
    EXPECT_EQ(FilmCount, 0);
    ExpectUntouchedTable();
    EXPECT_EQ(ReadBytes(Films), bytes) << "nothing written";

    // The same file opens again at once, by either command.
    Open();
    Append();
    Open();
    EXPECT_TRUE(boxes.empty());
    // Two listings of two whole records each; the append between them counts nothing.
    EXPECT_EQ(FilmCount, 4);
}

TEST_F(RecordCommands, StandardInputIsListedFromItsFirstRecordWhereverItWasLeft)
{
    WriteBytes(Films, RecordBytes({Witches().Record, Carrot().Record, Boy().Record}));
    const QByteArray path = QFile::encodeName(Path(Films));
    // Run in a child because descriptor 0 is replaced, which would otherwise last for the tests
    // that follow.
    const std::string report = RunInChild([&] {
        const int fd = open(path.constData(), O_RDONLY);
        // Byte 100 lies inside the second record. A listing from there would find 116 bytes, one
        // whole record out of step, instead of the three expected.
        if (fd < 0 || dup2(fd, STDIN_FILENO) != STDIN_FILENO
            || lseek(STDIN_FILENO, 100, SEEK_SET) != 100)
            return std::string("cannot prepare the standard input");
        Open(QString());
        return Report()
            .Check("no box", boxes.empty())
            .Check("count", FilmCount, 3)
            .Check("first row", Row(1) == Witches().Row)
            .Check("last row", Row(3) == Boy().Row)
            .Text();
    });
    EXPECT_EQ(report, "");
}

// Started with the standard error closed, the program's own descriptors stay above it: a
// warning then written to the standard error goes nowhere, not into the record file.
TEST_F(RecordCommands, WarningWithTheStandardErrorClosedLeavesTheRecordFileAlone)
{
    const QByteArray bytes = RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    WriteBytes(Films, bytes);
    const QByteArray path = QFile::encodeName(Path(Films));
    const std::string report = RunInChild([&] {
        // Opened for writing as well, so that a stray write through the descriptor would really
        // reach the file.
        const int fd = open(path.constData(), O_RDWR);
        if (fd < 0 || dup2(fd, STDIN_FILENO) != STDIN_FILENO || close(fd) != 0)
            return std::string("cannot prepare the standard input");
        // Descriptor 2 is now the lowest free one, and the system gives the lowest free number to
        // the next file opened. The program has to keep its own descriptors away from it.
        close(STDERR_FILENO);
        Open(QString());
        // Duplicated descriptors share one position. Placed inside the first record, it makes a
        // warning that strays into the file overwrite film bytes, which the comparison at the end
        // would show.
        lseek(STDIN_FILENO, 29, SEEK_SET);
        std::fputs("a library's warning\n", stderr);
        qWarning("a warning of Qt's");
        return Report().Check("no box", boxes.empty()).Check("count", FilmCount, 3).Text();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadBytes(Films), bytes);
}

TEST_F(RecordCommands, CodesSayWhatWentWrong)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(Path(QStringLiteral("pipe"))).constData(), 0666), 0);
    // The link names itself, so resolving it cannot end.
    ASSERT_EQ(symlink("loop", QFile::encodeName(Path(QStringLiteral("loop"))).constData()), 0);
    struct Case {
        const char *What;
        void (RecordCommands::*Command)(const QString &);
        QString Name;
        QString Box;
    };
    // Linux opens a FIFO for reading and writing without waiting for another process, so appending
    // gets as far as positioning, which a pipe does not support. The link loop already fails while
    // its name is being resolved.
    const Case cases[] = {
        {"appending to a FIFO seeks on a pipe", &RecordCommands::Append, QStringLiteral("pipe"),
         QStringLiteral("I/O error 132.")},
        {"listing a symbolic link loop", &RecordCommands::Open, QStringLiteral("loop"),
         QStringLiteral("I/O error 1921.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        boxes.clear();
        (this->*c.Command)(c.Name);
        EXPECT_EQ(BoxTexts(), std::vector<QString>{c.Box});
    }
}
