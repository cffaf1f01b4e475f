// A long listing: its progress window, the ways to cancel it, the main window taking no input but
// its close request while it runs, the busy cursor, and what is left once it stops.
#include "formfixture.h"

#include "filmrecord.h"
#include "qtprinters.h"
#include "samplefilms.h"
#include "sparsefile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

const QString Films = QStringLiteral("films.dat");
const QString FewFilms = QStringLiteral("few.dat");
constexpr std::int64_t RecordSize = sizeof(TFilm);
// So many that the listing runs for seconds on this machine, however fast it lists, so that the
// progress window appears and is acted on long before the end: three sample films, then zero
// records from a hole in a sparse file. The count is taken from the time the record slot takes to
// read a million zero records, which is less than what a listing takes for them.
std::int64_t ManyRecords()
{
    static const std::int64_t many = [] {
        constexpr std::int64_t Sample = 1'000'000;
        constexpr double Seconds = 4;
        // A name of this process's own: the suite runs several test processes at once.
        const QString path = QDir::temp().filePath(
            QStringLiteral("videoteka-calibration-%1.dat").arg(QCoreApplication::applicationPid()));
        if (!MakeSparseFile(path, {}, Sample * std::int64_t(sizeof(TFilm))).isEmpty())
            return std::int64_t{100'000'000};
        RecordSlot slot;
        TFilm film;
        QElapsedTimer clock;
        clock.start();
        ListFilmFile(
            slot, path, film, [] {}, [] { return true; });
        const double perRecord = double(std::max<qint64>(clock.nsecsElapsed(), 1)) / Sample;
        AssignName(slot, QString());
        QFile::remove(path);
        // FilmCount and the grown file of the test below stay within 32 bits.
        return std::clamp(std::int64_t(Seconds * 1e9 / perRecord), Sample,
                          std::int64_t{2'000'000'000});
    }();
    return many;
}

// What the listing showed once its progress window was up.
struct Sighting : ProgressSighting {
    QString BarName;        // as a screen reader says it
    QStringList TookInput;  // the main window's controls that the user could work meanwhile
};

// Works every control of `form` as a user would, through the window system: a click on it, then
// Space, Enter, Down and a letter while it has the focus. Returns the controls that took any of it:
// a button pressed, a text or the table's current cell changed.
QStringList ControlsTakingInput(TForm1 &form)
{
    QStringList took;
    QObject watch;
    const auto note = [&took](const QWidget *control) {
        return [&took, control] { took.append(control->objectName()); };
    };
    const QList<QWidget *> controls = form.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QObject::connect(button, &QAbstractButton::pressed, &watch, note(control));
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            QObject::connect(edit, &QLineEdit::textChanged, &watch, note(control));
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            QObject::connect(combo, &QComboBox::editTextChanged, &watch, note(control));
        else if (auto *grid = qobject_cast<StringGrid *>(control))
            QObject::connect(grid, &StringGrid::clicked, &watch, note(control));
    }
    QWindow *window = form.windowHandle();
    for (QWidget *control : controls) {
        if (qobject_cast<QLabel *>(control))
            continue;
        QTest::mouseClick(window, Qt::LeftButton, {},
                          control->mapTo(&form, control->rect().center()));
        control->setFocus();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Down, Qt::Key_X})
            QTest::keyClick(window, key);
    }
    took.removeDuplicates();
    return took;
}

std::int64_t FilmFilePosition()
{
    std::int64_t position = -1;
    EXPECT_EQ(host::FilePosition(FilmFile.Handle, position), 0);
    return position;
}

}  // namespace

class ListingProgress : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        const QString refusal = MakeSparseFile(
            Path(Films), RecordBytes({Witches().Record, Carrot().Record, Boy().Record}),
            ManyRecords() * RecordSize);
        if (!refusal.isEmpty())
            GTEST_SKIP() << "no sparse file here: " << refusal.toStdString();
        WriteBytes(FewFilms, RecordBytes({Boy().Record, Witches().Record}));
    }

    // Presses "Открыть файл" on the big file; once the progress window is up, notes what it
    // shows and runs `act` on it. Returns when the command has ended.
    Sighting ListAndThen(const std::function<void(QProgressDialog &)> &act)
    {
        Sighting seen;
        QElapsedTimer clock;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QProgressDialog *progress = ShownProgress();
            if (!progress)
                return;
            poll.stop();
            SightProgress(*progress, clock.elapsed(), seen);
            if (const auto *bar = progress->findChild<QProgressBar *>())
                seen.BarName = bar->accessibleName();
            seen.TookInput = ControlsTakingInput(*form);
            act(*progress);
        });
        form->Edit1->setText(Films);
        clock.start();
        poll.start();
        Click(form->Button7);  // the listing runs inside
        poll.stop();
        return seen;
    }

    // The listing stopped after a record: everything read so far stands, nothing else does.
    void ExpectStoppedListing(const Sighting &seen)
    {
        EXPECT_GE(seen.AfterMs, 500) << "the progress window comes after half a second";
        EXPECT_TRUE(seen.BusyCursor);
        EXPECT_EQ(seen.Title, QStringLiteral("Открытие файла"));
        EXPECT_TRUE(seen.Label.startsWith(QStringLiteral("Прочитано записей: ")))
            << seen.Label.toStdString();
        EXPECT_TRUE(seen.Label.endsWith(QStringLiteral(" из ") + RussianNumber(ManyRecords())))
            << seen.Label.toStdString();
        EXPECT_EQ(seen.Button, QStringLiteral("Отмена"));
        EXPECT_EQ(seen.BarName, QStringLiteral("Открытие файла"));
        EXPECT_EQ(seen.Owner, form.get());
        EXPECT_EQ(seen.TookInput, QStringList()) << "while the progress window was up";

        EXPECT_TRUE(boxes.empty());
        ASSERT_GT(FilmCount, 3);
        ASSERT_LT(FilmCount, ManyRecords());
        StringGrid *grid = form->StringGrid1;
        EXPECT_EQ(grid->RowCount(), FilmCount + 1);
        const SampleFilm *heads[] = {&Witches(), &Carrot(), &Boy()};
        for (int row = 1; row <= 3; ++row) {
            for (int col = 0; col < FilmColumnCount; ++col)
                EXPECT_EQ(grid->Cells(col, row), heads[row - 1]->Row[col]);
        }
        EXPECT_EQ(grid->Cells(3, FilmCount), QStringLiteral("0")) << "the last record read";
        EXPECT_EQ(grid->Cells(4, FilmCount), QStringLiteral("0"));
        EXPECT_EQ(grid->Cells(3, FilmCount + 1), QString()) << "nothing beyond it";
        // As a failure there would leave it: open, just after the last record read.
        EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
        EXPECT_EQ(FilmFilePosition(), FilmCount * RecordSize);
        EXPECT_EQ(PendingIoCode, 0);

        ExpectWindowTakesInputAgain();
    }

    // The progress window is gone, and so is the lock on the main window: a click through the
    // window system presses a button again.
    void ExpectWindowTakesInputAgain()
    {
        EXPECT_TRUE(form->findChildren<QProgressDialog *>().isEmpty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        auto *noCommand = form->findChild<PushButton *>(QStringLiteral("Button3"));
        bool pressed = false;
        const QMetaObject::Connection connection =
            QObject::connect(noCommand, &PushButton::pressed, [&pressed] { pressed = true; });
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                          noCommand->mapTo(form.get(), noCommand->rect().center()));
        QObject::disconnect(connection);
        EXPECT_TRUE(pressed);
    }

    // The next command works as ever: a short listing goes on after the rows kept.
    void ExpectNextListingWorks()
    {
        const int before = FilmCount;
        form->Edit1->setText(FewFilms);
        Click(form->Button7);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(FilmCount, before + 2);
        EXPECT_EQ(form->StringGrid1->RowCount(), before + 3);
        EXPECT_EQ(form->StringGrid1->Cells(0, before + 1), Boy().Row[0]);
        EXPECT_EQ(form->StringGrid1->Cells(0, before + 2), Witches().Row[0]);
        EXPECT_EQ(FilmFilePosition(), 2 * RecordSize);
    }
};

class ListingCancel : public ListingProgress, public testing::WithParamInterface<CancelCase> {};

TEST_P(ListingCancel, StopsAfterTheCurrentRecordKeepingWhatWasListed)
{
    const Sighting seen = ListAndThen(GetParam().Cancel);
    ASSERT_GE(seen.AfterMs, 0) << "no progress window";
    ExpectStoppedListing(seen);
    EXPECT_TRUE(form->isVisible());
    ExpectNextListingWorks();
}

INSTANTIATE_TEST_SUITE_P(Ways, ListingCancel, testing::ValuesIn(ProgressCancels()), CancelName);

TEST_F(ListingProgress, ClosingTheMainWindowStopsTheListingThenCloses)
{
    const Sighting seen = ListAndThen([this](QProgressDialog &) { form->close(); });
    ASSERT_GE(seen.AfterMs, 0) << "no progress window";
    EXPECT_TRUE(form->isVisible()) << "not closed while the listing runs";
    ExpectStoppedListing(seen);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
}

TEST_F(ListingProgress, TheTotalFollowsAFileThatGrows)
{
    const std::int64_t grown = ManyRecords() + 1'000'000;
    QString grownLabel;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog *progress = ShownProgress();
        if (progress && progress->labelText().endsWith(RussianNumber(grown))) {
            watch.stop();
            grownLabel = progress->labelText();
            progress->cancel();
        }
    });
    ListAndThen([&](QProgressDialog &) {
        ASSERT_EQ(::truncate(QFile::encodeName(Path(Films)).constData(), grown * RecordSize), 0);
        watch.start();
    });
    EXPECT_EQ(grownLabel.section(QStringLiteral(" из "), 1), RussianNumber(grown));
    EXPECT_LT(FilmCount, grown);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ListingProgress, AFailureAfterTheWindowIsUpEndsTheListingWithTheErrorBoxAlone)
{
    // A signalling NaN written a thousand records ahead of the listing, while it runs.
    std::int64_t broken = -1;
    ListAndThen([&](QProgressDialog &) {
        broken = FilmCount + 1000;
        QFile file(Path(Films));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(broken * RecordSize));
        const QByteArray record = RecordBytes({Broken().Record});
        ASSERT_EQ(file.write(record), record.size());
    });
    EXPECT_EQ(BoxTexts(),
              std::vector<QString>{QStringLiteral("Invalid floating point operation.")});
    EXPECT_EQ(FilmCount, broken + 1) << "the broken record is counted, as the command does";
    EXPECT_EQ(form->StringGrid1->Cells(0, FilmCount), Broken().Row[0]);
    EXPECT_EQ(FilmFilePosition(), FilmCount * RecordSize);
    ExpectWindowTakesInputAgain();
    boxes.clear();
    ExpectNextListingWorks();
}

TEST_F(ListingProgress, ShortListingShowsNothingNew)
{
    form->Edit1->setText(FewFilms);
    EXPECT_EQ(ProgressWindowsShownDuring([this] { Click(form->Button7); }), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(FilmCount, 2);
    EXPECT_TRUE(boxes.empty());
}
