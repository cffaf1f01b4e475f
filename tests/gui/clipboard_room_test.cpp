// Copying from the table and pasting into the edit fields measure the memory they take first: a
// text that would not fit is refused with "Out of memory." under a real memory control group, and
// the program goes on. A long copy shows its progress window and can be cancelled.
#include "formfixture.h"

#include "childprocess.h"
#include "filmrecord.h"
#include "memorygroup.h"
#include "samplefilms.h"
#include "sparsefile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

const QString Before = QStringLiteral("before");

// A record file of `count` copies of one sample film.
bool WriteFilms(const QString &path, std::int64_t count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray record = RecordBytes({Witches().Record});
    constexpr std::int64_t PerChunk = 16384;
    const QByteArray chunk = record.repeated(PerChunk);
    for (std::int64_t written = 0; written < count; written += PerChunk) {
        const QByteArray &piece =
            count - written >= PerChunk ? chunk : record.repeated(qsizetype(count - written));
        if (file.write(piece) != piece.size())
            return false;
    }
    return true;
}

// Selects the rows from 1 to `lastRow`, every column. Each move of the current cell is a click of
// the table, whose command resets it to two rows: the selection is made with the command
// unwired, as a user makes one dragging with the button held and copies before letting go.
void SelectRows(StringGrid &grid, int lastRow)
{
    QObject::disconnect(&grid, &StringGrid::clicked, nullptr, nullptr);
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    grid.SetRow(lastRow);
    grid.SetCol(grid.ColCount() - 1);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
}

void CopyKeys(StringGrid &grid) { QTest::keySequence(&grid, QKeySequence::Copy); }

// Every field a paste can go into: the five edit fields, the file name field and the combo box's.
std::vector<QLineEdit *> PasteFields(TForm1 &form)
{
    return {form.Edit1,
            form.Edit2,
            form.Edit3,
            form.Edit4,
            form.Edit5,
            form.Edit6,
            form.ComboBox1->lineEdit()};
}

// Pastes through the field's context menu, as a user picks its paste entry.
bool PasteFromContextMenu(QLineEdit &edit)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, edit.rect().center(),
                            edit.mapToGlobal(edit.rect().center()));
    QApplication::sendEvent(&edit, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
        return false;
    const QString text = QCoreApplication::translate("QLineEdit", "&Paste");
    QAction *paste = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == text)
            paste = action;
    }
    if (paste)
        paste->trigger();
    menu->close();
    return paste != nullptr;
}

}  // namespace

using ClipboardRoom = FormTest;

// Two million films take about 150 MB listed and their text about 300 MB with its UTF-8 form: the
// listing fits the limit, the copy does not.
TEST_F(ClipboardRoom, CopyThatWouldNotFitIsRefusedAndTheProgramGoesOn)
{
#ifdef VIDEOTEKA_SANITIZE
    GTEST_SKIP() << "the sanitizers' allocator holds on to every cell text the copy lets go (its "
                    "quarantine), which the memory group counts, until the group's limit ends "
                    "the process";
#endif
    const ChildMemoryGroup group(350 * MiB);
    if (!group.IsMade())
        GTEST_SKIP() << "no memory control group of the test's own: " << group.Why();
    constexpr int Films = 2'000'000;
    ASSERT_TRUE(WriteFilms(Path(QStringLiteral("films.dat")), Films));

    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  if (!group.Enter())
                      return std::string("cannot enter the memory group");
                  form->Edit1->setText(QStringLiteral("films.dat"));
                  Click(form->Button7);
                  report.Check("listed", FilmCount, Films);
                  report.Check("no box from the listing", BoxTexts().empty());
                  StringGrid &grid = *form->StringGrid1;

                  QGuiApplication::clipboard()->setText(Before);
                  SelectRows(grid, Films);
                  report.Check("all selected", grid.Selection() == QRect(0, 1, 5, Films));
                  CopyKeys(grid);
                  report.Check("refused",
                               BoxTexts()
                                   == std::vector<QString>{QStringLiteral("Out of memory.")});
                  report.Check("nothing copied", QGuiApplication::clipboard()->text() == Before);

                  // A copy that fits goes through.
                  SelectRows(grid, 1000);
                  CopyKeys(grid);
                  const QString copied = QGuiApplication::clipboard()->text();
                  report.Check("copied lines", copied.count(u'\n') + 1, 1000);
                  report.Check("a copied line",
                               copied.first(copied.indexOf(u'\n')) == Witches().Row.join(u'\t'));
                  report.Check("no second box", BoxTexts().size() == 1);
                  return report.Text();
              }),
              "");
}

// Three million characters take about 300 MB in an edit field: more than the limit leaves.
TEST_F(ClipboardRoom, PasteThatWouldNotFitIsRefusedInEveryField)
{
    const ChildMemoryGroup group(200 * MiB);
    if (!group.IsMade())
        GTEST_SKIP() << "no memory control group of the test's own: " << group.Why();

    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  if (!group.Enter())
                      return std::string("cannot enter the memory group");
                  const QString huge(3'000'000, u'Ж');
                  QGuiApplication::clipboard()->setText(huge);
                  std::size_t boxesBefore = 0;
                  for (QLineEdit *edit : PasteFields(*form)) {
                      const QString text = edit->text();
                      edit->setFocus();
                      QTest::keySequence(edit, QKeySequence::Paste);
                      report.Check("the keys refused", edit->text() == text);
                      report.Check("the menu's paste found", PasteFromContextMenu(*edit));
                      report.Check("the menu refused", edit->text() == text);
                      report.Check("a box each", BoxTexts().size(), boxesBefore + 2);
                      boxesBefore = BoxTexts().size();
                  }
                  for (const QString &box : BoxTexts())
                      report.Check("out of memory", box == QStringLiteral("Out of memory."));

                  // A paste that fits goes through, by the keys and by the menu.
                  QGuiApplication::clipboard()->setText(QStringLiteral("Время ведьм"));
                  form->Edit1->clear();
                  form->Edit1->setFocus();
                  QTest::keySequence(form->Edit1, QKeySequence::Paste);
                  report.Check("pasted by the keys",
                               form->Edit1->text() == QStringLiteral("Время ведьм"));
                  form->Edit1->selectAll();
                  QGuiApplication::clipboard()->setText(QStringLiteral("Амэрикен бой"));
                  PasteFromContextMenu(*form->Edit1);
                  report.Check("pasted by the menu",
                               form->Edit1->text() == QStringLiteral("Амэрикен бой"));
                  report.Check("no box for those", BoxTexts().size(), boxesBefore);
                  return report.Text();
              }),
              "");
}

// Five million zero records take seconds to copy: the progress window comes up, and each way of
// cancelling it leaves the clipboard as it was.
class CopyProgress : public FormTest, public testing::WithParamInterface<CancelCase> {};

TEST_P(CopyProgress, LongCopyShowsItsProgressAndCancelCopiesNothing)
{
    constexpr std::int64_t Records = 5'000'000;
    const QString refusal = MakeSparseFile(Path(QStringLiteral("zeros.dat")), {},
                                           Records * std::int64_t(sizeof(TFilm)));
    if (!refusal.isEmpty())
        GTEST_SKIP() << "no sparse file here: " << refusal.toStdString();
    form->Edit1->setText(QStringLiteral("zeros.dat"));
    Click(form->Button7);
    ASSERT_EQ(FilmCount, Records);
    StringGrid &grid = *form->StringGrid1;
    SelectRows(grid, int(Records));
    QGuiApplication::clipboard()->setText(Before);

    ProgressSighting seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QProgressDialog *progress = ShownProgress()) {
            poll.stop();
            SightProgress(*progress, 0, seen);
            GetParam().Cancel(*progress);
        }
    });
    poll.start();
    CopyKeys(grid);
    poll.stop();

    EXPECT_EQ(seen.Title, QStringLiteral("Копирование"));
    EXPECT_EQ(seen.Button, QStringLiteral("Отмена"));
    EXPECT_TRUE(seen.Label.startsWith(QStringLiteral("Скопировано строк: ")))
        << seen.Label.toStdString();
    EXPECT_TRUE(seen.Label.endsWith(QStringLiteral(" из ") + RussianNumber(Records)))
        << seen.Label.toStdString();
    EXPECT_EQ(seen.Owner, form.get());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Before);
    EXPECT_EQ(ShownProgress(), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, CopyProgress, testing::ValuesIn(ProgressCancels()), CancelName);
