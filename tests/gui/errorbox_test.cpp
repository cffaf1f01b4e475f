// An exception escaping a command ends in the error box, and the window goes on taking commands.
#include "formfixture.h"

#include "boxtitlebar.h"
#include "failure.h"
#include "guardedapplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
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

// The title bars of the boxes shown meanwhile are chosen as for the platform named so.
class TitleBarPlatformScope {
public:
    explicit TitleBarPlatformScope(const char *name)
        : previous_(SetTitleBarPlatform(QString::fromLatin1(name)))
    {
    }
    ~TitleBarPlatformScope() { SetTitleBarPlatform(previous_); }
    TitleBarPlatformScope(const TitleBarPlatformScope &) = delete;
    TitleBarPlatformScope &operator=(const TitleBarPlatformScope &) = delete;

private:
    QString previous_;
};

// Runs `show`, which is to show the real box, and hands the box to `inspect` while it is up; a
// box `inspect` leaves open is answered with OK. False when no box showed.
bool InspectRealBox(const std::function<void()> &show,
                    const std::function<void(QMessageBox &)> &inspect)
{
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown = true;
        inspect(*box);
        if (box->isVisible())
            box->button(QMessageBox::Ok)->click();
    });
    timer.start(0);
    show();
    return shown;
}

// How many columns of `image` differ from `blank`'s.
int DifferingColumns(const QImage &image, const QImage &blank)
{
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != blank.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last < first ? 0 : last - first + 1;
}

// The width of the caption's ink in the title bar of `box`: where the bar differs from itself
// without a caption.
int ShownCaptionWidth(QMessageBox &box, BoxTitleBar &bar)
{
    const QString caption = box.windowTitle();
    const QImage shown = bar.grab().toImage();
    box.setWindowTitle(QString());
    const QImage blank = bar.grab().toImage();
    box.setWindowTitle(caption);
    return DifferingColumns(shown, blank);
}

// The width of the ink of `caption` drawn whole in `font`.
int WholeCaptionWidth(const QString &caption, const QFont &font)
{
    const QFontMetrics metrics(font);
    QImage blank(metrics.horizontalAdvance(caption) + 4 * metrics.height(), 2 * metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    QImage drawn = blank;
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.drawText(2 * metrics.height(), metrics.height() + metrics.ascent() / 2, caption);
    painter.end();
    return DifferingColumns(drawn, blank);
}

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

TEST_F(ErrorBoxTest, BoxKeepsQtsTitleBarOffWayland)
{
    SetErrorBoxPresenter(nullptr);
    const auto inspect = [](QMessageBox &box) {
        EXPECT_FALSE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(box.findChild<BoxTitleBar *>(), nullptr);
        EXPECT_EQ(box.contentsMargins(), QMargins());
    };
    for (const char *platform : {"offscreen", "xcb"}) {
        SCOPED_TRACE(platform);
        const TitleBarPlatformScope scope(platform);
        EXPECT_TRUE(InspectRealBox([&] { Click(form->Button1); }, inspect));
    }
}

// Qt's Wayland title bar offers minimize and maximize, which the box cannot do: the box draws a
// bar of its own with the caption whole and a close button that answers the box as OK does.
TEST_F(ErrorBoxTest, BoxOnWaylandHasATitleBarOfItsOwnWithOnlyAClose)
{
    SetErrorBoxPresenter(nullptr);
    QSize plainSize;  // of the box as Qt makes it
    ASSERT_TRUE(InspectRealBox([&] { Click(form->Button1); },
                               [&](QMessageBox &box) { plainSize = box.size(); }));

    // Through a command; and a long caption under a small desktop font, which makes the room
    // Qt's own title bar would need narrower than this bar's, whose font keeps its size.
    const QString longCaption = QStringLiteral("videoteka ").repeated(4);
    struct Case {
        const char *Platform;
        std::function<void()> Show;
        QString Caption;
        int FontPixelSize;  // of the application's font; 0 for the font as it is
    };
    const Case cases[] = {
        {"wayland", [&] { Click(form->Button1); }, ExpectedTitle, 0},
        {"wayland-egl", [&] { Click(form->Button1); }, ExpectedTitle, 0},
        {"wayland", [&] { ShowErrorBox(longCaption, QStringLiteral("I/O error 103.")); },
         longCaption, 6},
    };
    const QFont applicationFont = QApplication::font();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Platform << " " << c.Caption.toStdString());
        const TitleBarPlatformScope scope(c.Platform);
        QFont font = applicationFont;
        if (c.FontPixelSize > 0)
            font.setPixelSize(c.FontPixelSize);
        QApplication::setFont(font);
        // The window the last box gave the focus back to owns the next.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Button1->setFocus();
        bool closed = false;
        EXPECT_TRUE(InspectRealBox(c.Show, [&](QMessageBox &box) {
            // All else as without the bar.
            EXPECT_EQ(box.windowTitle(), c.Caption);
            EXPECT_EQ(box.text(), QStringLiteral("I/O error 103."));
            EXPECT_EQ(box.icon(), QMessageBox::Critical);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box.parentWidget(), form.get());

            EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
            auto *bar = box.findChild<BoxTitleBar *>();
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->geometry(), QRect(0, 0, box.width(), bar->height()));
            EXPECT_GE(box.contentsRect().top(), bar->geometry().bottom() + 1);
            if (c.Caption == ExpectedTitle) {
                EXPECT_EQ(box.contentsRect().size(), plainSize);
            }
            EXPECT_EQ(ShownCaptionWidth(box, *bar), WholeCaptionWidth(c.Caption, bar->font()));

            const QList<QAbstractButton *> buttons = bar->findChildren<QAbstractButton *>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_GT(buttons[0]->geometry().left(), bar->width() / 2);
            QTest::mouseClick(buttons[0], Qt::LeftButton);
            closed = !box.isVisible();
            EXPECT_EQ(box.clickedButton(), box.button(QMessageBox::Ok));
            EXPECT_EQ(box.result(), QMessageBox::Ok);
        }));
        EXPECT_TRUE(closed);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    }
    QApplication::setFont(applicationFont);

    // The window goes on taking commands.
    Click(form->Button4);
    EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
}
