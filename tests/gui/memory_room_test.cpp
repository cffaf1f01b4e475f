// A listing of a file bigger than the memory the process may take stops with "Out of memory."
// while enough is left to go on: the rows listed so far stay, and the program goes on. An event
// that has used up the memory still gets its box.
#include "formfixture.h"

#include "childprocess.h"
#include "errorboxroom.h"
#include "filmrecord.h"
#include "memorygroup.h"
#include "memorylimits.h"
#include "samplefilms.h"
#include "sparsefile.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

// Memory taken until no allocation succeeds any more, and kept.
class MemoryHoard {
public:
    MemoryHoard() { pieces_.reserve(1'000'000); }

    // Takes what is left in ever smaller pieces, then goes on until an allocation fails, and
    // lets that failure's std::bad_alloc go.
    [[noreturn]] void TakeAllAndMore()
    {
        for (std::size_t piece = 1 << 20; piece > SmallestPiece; piece /= 4) {
            try {
                for (;;)
                    pieces_.emplace_back(new char[piece]);
            } catch (const std::bad_alloc &) {
            }
        }
        for (;;)
            pieces_.emplace_back(new char[SmallestPiece]);
    }

    void Free() { pieces_.clear(); }

private:
    static constexpr std::size_t SmallestPiece = 64;
    std::vector<std::unique_ptr<char[]>> pieces_;
};

}  // namespace

using MemoryRoom = FormTest;

TEST_F(MemoryRoom, BoxShowsWhenAnEventHasUsedUpTheMemory)
{
#ifdef VIDEOTEKA_SANITIZE
    GTEST_SKIP() << "the sanitizers' allocator ends the process when the address space runs out";
#endif
    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  SetErrorBoxPresenter(nullptr);
                  ReserveRoomForErrorBox();
                  MemoryHoard hoard;
                  // Made before the memory runs out: what answers the box as a user would.
                  QString shownText;
                  QTimer answer;
                  QObject::connect(&answer, &QTimer::timeout, [&] {
                      if (auto *box =
                              qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                          shownText = box->text();
                          box->button(QMessageBox::Ok)->click();
                      }
                  });
                  answer.start(20);
                  if (!LimitRoom(RLIMIT_AS, 64 * MiB))
                      return std::string("cannot limit the address space");

                  QTimer::singleShot(0, [&] { hoard.TakeAllAndMore(); });
                  // The box shows from within the hoard's fill and is answered there.
                  const bool answered = QTest::qWaitFor([&] {
                      return !shownText.isEmpty() && QApplication::activeModalWidget() == nullptr;
                  });
                  hoard.Free();
                  answer.stop();
                  report.Check("a box shown and answered", answered);
                  report.Check("the box said so", shownText == QStringLiteral("Out of memory."));
                  report.Check("no box left", QApplication::activeModalWidget() == nullptr);
                  Click(form->Button4);  // "Создать файл": the window goes on
                  report.Check("a command runs", NoteFile.State == SlotState::OpenWrite);
                  return report.Text();
              }),
              "");
}

TEST_F(MemoryRoom, ListingBeyondTheAddressSpaceLimitStopsWithOutOfMemory)
{
    // Six million records of zeros, which would take about 450 MiB in the table.
    constexpr std::int64_t Records = 6'000'000;
    {
        QFile file(Path(QStringLiteral("big.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Records * std::int64_t(sizeof(TFilm))));
    }
    WriteBytes(QStringLiteral("small.dat"), RecordBytes({Witches().Record}));

    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  // Room for about 200 MiB more than the process has now.
                  if (!LimitRoom(RLIMIT_AS, 200 * MiB))
                      return std::string("cannot limit the address space");

                  form->Edit1->setText(QStringLiteral("big.dat"));
                  Click(form->Button7);
                  report.Check("one box", BoxTexts().size() == 1);
                  report.Check("out of memory",
                               !BoxTexts().empty() && BoxTexts()[0] == "Out of memory.");
                  const int listed = FilmCount;
                  report.Check("some rows listed", listed > 100'000);
                  report.Check("not all of them", listed < Records);
                  report.Check("rows", form->StringGrid1->RowCount(), listed + 1);
                  report.Check("last row's year",
                               form->StringGrid1->Cells(3, listed) == QStringLiteral("0"));
                  report.Check("last row's duration",
                               form->StringGrid1->Cells(4, listed) == QStringLiteral("0"));

                  // The program goes on: every cell up to the last listed row can be read; a
                  // further listing, with the memory still short, stops at its first record.
                  for (int row = 0; row <= listed; row += 997)
                      for (int col = 0; col < FilmColumnCount; ++col)
                          form->StringGrid1->Cells(col, row);
                  form->Edit1->setText(QStringLiteral("small.dat"));
                  Click(form->Button7);
                  report.Check("a second box", BoxTexts().size() == 2);
                  report.Check("count kept", FilmCount, listed);
                  report.Check("header written again",
                               form->StringGrid1->Cells(0, 0) == QStringLiteral("Название фильма"));
                  return report.Text();
              }),
              "");
}

// A session's memory limit, as desktop sessions and containers set one: a control group's limit
// kills a process that goes past it, so the listing must stop before.
TEST_F(MemoryRoom, ListingUnderAMemoryGroupLimitStopsWithOutOfMemory)
{
    const ChildMemoryGroup group(300 * MiB);
    if (!group.IsMade())
        GTEST_SKIP() << "no memory control group of the test's own: " << group.Why();
    // A hundred gigabytes of zero records.
    const QString made =
        MakeSparseFile(Path(QStringLiteral("huge.dat")), QByteArray(), 100LL * 1024 * MiB);
    ASSERT_EQ(made, QString());

    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  if (!group.Enter())
                      return std::string("cannot enter the memory group");
                  form->Edit1->setText(QStringLiteral("huge.dat"));
                  Click(form->Button7);
                  report.Check("out of memory",
                               BoxTexts()
                                   == std::vector<QString>{QStringLiteral("Out of memory.")});
                  report.Check("some rows listed", FilmCount > 100'000);
                  report.Check("rows", form->StringGrid1->RowCount(), FilmCount + 1);
                  Click(form->Button4);  // "Создать файл": the window goes on
                  report.Check("a command runs", NoteFile.State == SlotState::OpenWrite);
                  return report.Text();
              }),
              "");
}
