// Commands that fail because the process has used up its descriptors: the error box shows with
// the reserve it lets go of, and the reserve is whole again afterwards for the next box.
#include "formfixture.h"

#include "descriptorreserve.h"
#include "descriptortable.h"
#include "errorboxroom.h"
#include "filmrecord.h"
#include "paintthreads.h"
#include "qtprinters.h"
#include "samplefilms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class FullDescriptorTableTest : public FormTest {
protected:
    void SetUp() override
    {
#ifdef VIDEOTEKA_SANITIZE
        // The vptr check probes memory through a pipe, which a full table refuses: every virtual
        // call there would be reported as one through an invalid vptr.
        GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
        // As the program does at start-up. Only here: a test process with the threads kept cannot
        // paint in a child it forks, where the pool's threads are missing.
        StartPaintThreads();
        FormTest::SetUp();
        ReserveRoomForErrorBox();
        held = ErrorBoxDescriptors().Held();
        ASSERT_GT(held, 0);
    }

    int held = 0;
};

TEST_F(FullDescriptorTableTest, EachBoxHasTheReserveToWorkWith)
{
    std::vector<int> openableDuringBoxes;
    SetErrorBoxPresenter([&](QWidget *, const QString &caption, const QString &text) {
        boxes.push_back({caption, text});
        openableDuringBoxes.push_back(OpenableDescriptors());
    });
    FullDescriptorTable full;
    ASSERT_TRUE(full.IsFull());

    Click(form->Button4);  // "Создать файл"
    Click(form->Button2);  // "Вывести в таблицу"
    EXPECT_EQ(BoxTexts(), std::vector<QString>(2, QStringLiteral("Too many open files.")));
    EXPECT_EQ(openableDuringBoxes, std::vector<int>(2, held));
    EXPECT_EQ(ErrorBoxDescriptors().Held(), held);
    EXPECT_EQ(OpenableDescriptors(), 0);
    EXPECT_EQ(NoteFile.State, SlotState::Closed);

    full.RaiseAgain();
    Click(form->Button4);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}

TEST_F(FullDescriptorTableTest, RealBoxIsShownAndAnswered)
{
    SetErrorBoxPresenter(nullptr);
    QString text;
    int openable = -1;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        openable = OpenableDescriptors();
        box->button(QMessageBox::Ok)->click();
    });
    FullDescriptorTable full;
    ASSERT_TRUE(full.IsFull());
    Click(form->Button4);
    EXPECT_EQ(text, QStringLiteral("Too many open files."));
    EXPECT_GT(openable, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Whatever the box left free is the reserve's again.
    EXPECT_EQ(OpenableDescriptors(), 0);
}

// A listing whose file and folder take the last descriptors, with none, one or two to spare after
// them: it lists every record with no box, the window paints with the scroll bar the rows bring,
// and a command that then fails shows its box. (That the painting threads are there for good is
// seen end to end: here, the form's first paints have made them already.)
TEST_F(FullDescriptorTableTest, PaintsAfterAListingThatTookTheLastDescriptors)
{
    WriteBytes(QStringLiteral("films.dat"), RecordBytes({Witches().Record}).repeated(20));
    for (const int spare : {0, 1, 2}) {
        SCOPED_TRACE(spare);
        boxes.clear();
        form->Edit1->setText(QStringLiteral("films.dat"));
        {
            // The record file and the descriptor of its folder the sharing locks are held on.
            FullDescriptorTable full(2 + spare);
            ASSERT_TRUE(full.IsFull());
            Click(form->Button7);  // "Открыть файл"
            EXPECT_EQ(BoxTexts(), std::vector<QString>());
            EXPECT_GE(form->StringGrid1->RowCount(), 21);
            EXPECT_FALSE(form->grab().isNull());
            // "Вывести в таблицу" fails, for want of a descriptor or of exemple.text, and its
            // box shows.
            Click(form->Button2);
            EXPECT_EQ(BoxTexts().size(), 1u);
            EXPECT_FALSE(form->grab().isNull());
        }
        AssignName(FilmFile, QString());
    }
}
