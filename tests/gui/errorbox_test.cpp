// An exception escaping a command ends in the error box, and the window goes on taking commands.
#include "formfixture.h"

#include "failure.h"
#include "guardedapplication.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <new>
#include <stdexcept>

namespace {

// A receiver whose event handling fails, standing for any control whose handler raises.
class FailingObject : public QObject {
public:
    bool event(QEvent *) override { throw Exception(QStringLiteral("Boom")); }
};

// The application's title is its executable's file name: here the test program's.
const QString ExpectedTitle = QStringLiteral("errorbox_test");

}  // namespace

using ErrorBoxTest = FormTest;

TEST_F(ErrorBoxTest, CommandFailureShowsItsMessageCaptionedWithTheApplicationTitle)
{
    Click(form->Button1);  // writing before creating: I/O error 103
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("I/O error 103."));
    EXPECT_EQ(boxes[0].Caption, ExpectedTitle);
    EXPECT_EQ(PendingIoCode, 0);

    // The window takes commands again at once.
    Click(form->Button4);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}

TEST_F(ErrorBoxTest, BoxTextFollowsTheFullStopRule)
{
    struct Case {
        std::function<void()> Raise;
        QString Text;
    };
    const Case cases[] = {
        {[] { throw Exception(QStringLiteral("Ends with a full stop.")); },
         QStringLiteral("Ends with a full stop.")},
        {[] { throw Exception(QString()); }, QString()},
        {[] { throw Exception(QStringLiteral("Bang!")); }, QStringLiteral("Bang!")},
        {[] { throw EInvalidOp(); }, QStringLiteral("Invalid floating point operation.")},
        {[] { throw MakeInOutError(2); }, QStringLiteral("File not found.")},
        {[] { throw std::runtime_error("plain failure"); }, QStringLiteral("plain failure.")},
        {[] { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
        {[] { throw std::bad_array_new_length(); }, QStringLiteral("Out of memory.")},
    };
    for (const Case &c : cases) {
        boxes.clear();
        RunGuarded(c.Raise);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.Text);
    }
}

TEST_F(ErrorBoxTest, EventThatFailsOutsideACommandIsCaughtByTheApplicationGuard)
{
    FailingObject failing;
    QEvent event(QEvent::User);
    QApplication::sendEvent(&failing, &event);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("Boom."));
}

TEST_F(ErrorBoxTest, BoxThatCannotBeMadeIsWrittenToStandardErrorAndTheProgramGoesOn)
{
    SetErrorBoxPresenter(
        [](QWidget *, const QString &, const QString &) { throw std::bad_alloc(); });
    FailingObject failing;
    QEvent event(QEvent::User);
    testing::internal::CaptureStderr();
    QApplication::sendEvent(&failing, &event);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Boom\n");

    SetErrorBoxPresenter(nullptr);
    Click(form->Button4);  // "Создать файл"
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}

TEST_F(ErrorBoxTest, MouseCaptureEndsBeforeTheBoxAndFocusReturnsAfterIt)
{
    form->Edit3->setFocus();
    form->Button7->grabMouse();
    // Some platforms (the offscreen one) cannot grab: then only the focus half is checked.
    const bool grabbed = QWidget::mouseGrabber() == form->Button7;
    QWidget *grabberDuringBox = nullptr;
    SetErrorBoxPresenter([&](QWidget *, const QString &, const QString &) {
        grabberDuringBox = QWidget::mouseGrabber();
        form->Button8->setFocus();  // the box takes the focus while it shows
    });
    RunGuarded([] { throw Exception(QStringLiteral("x")); });
    if (grabbed) {
        EXPECT_EQ(grabberDuringBox, nullptr);
    }
    EXPECT_EQ(QApplication::focusWidget(), form->Edit3);
}

TEST_F(ErrorBoxTest, RealBoxIsModalWithErrorIconAndOneOkButton)
{
    SetErrorBoxPresenter(nullptr);
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspected = true;
        EXPECT_EQ(box->windowTitle(), ExpectedTitle);
        EXPECT_EQ(box->text(), QStringLiteral("I/O error 103."));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(box->parentWidget(), form.get());

        // While the box shows, a click that reaches the window from the window system runs no
        // command.
        const QPoint create = form->Button4->mapTo(form.get(), form->Button4->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, create);
        EXPECT_EQ(NoteFile.State, SlotState::Closed);
        box->button(QMessageBox::Ok)->click();
    });
    Click(form->Button1);
    EXPECT_TRUE(inspected);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Click(form->Button4);
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}
