// The progress window of long work where the program draws title bars (Wayland): a bar of its own
// with the caption and a close button only, which cancels the work as "Отмена" does, and the
// window's contents below it. Elsewhere it keeps the platform's frame.
#include "formfixture.h"

#include "boxtitlebar.h"
#include "taskprogress.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace {

// The title bars of the windows shown meanwhile are chosen as for the platform named so.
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

TaskProgress::Texts ListingTexts()
{
    return {QStringLiteral("Открытие файла"), QStringLiteral("Отмена"),
            [](qint64 done, qint64 all) {
                return QStringLiteral("Прочитано записей: %1 из %2").arg(done).arg(all);
            }};
}

// Steps of a millisecond each until the progress window shows, then `act` on it, then on until
// the task is told to stop; false when it never is.
bool RunUntilStopped(TaskProgress &progress, const std::function<void(QProgressDialog &)> &act)
{
    bool acted = false;
    for (int step = 0; step < 20'000; ++step) {
        if (!progress.Step())
            return true;
        usleep(1000);
        if (QProgressDialog *window = ShownProgress(); window && !acted) {
            acted = true;
            act(*window);
        }
    }
    return false;
}

}  // namespace

using ProgressWindow = FormTest;

TEST_F(ProgressWindow, OnWaylandHasABarOfItsOwnWhoseCloseButtonCancels)
{
    const TitleBarPlatformScope wayland("wayland");
    TaskProgress progress(form.get(), ListingTexts(), [] { return qint64{1'000'000}; });
    bool frameless = false;
    QList<QAbstractButton *> barButtons;
    QRect barPlace;
    QList<QRect> contents;
    QRect inside;
    const bool stopped = RunUntilStopped(progress, [&](QProgressDialog &window) {
        frameless = window.windowFlags().testFlag(Qt::FramelessWindowHint);
        const auto *bar = window.findChild<BoxTitleBar *>();
        if (!bar)
            return;
        barPlace = bar->geometry();
        barButtons = bar->findChildren<QAbstractButton *>();
        inside = window.contentsRect();
        for (QWidget *part : {static_cast<QWidget *>(window.findChild<QLabel *>()),
                              static_cast<QWidget *>(window.findChild<QProgressBar *>()),
                              static_cast<QWidget *>(window.findChild<QPushButton *>())})
            contents.append(part ? part->geometry() : QRect());
        if (barButtons.size() == 1)
            QTest::mouseClick(barButtons.front(), Qt::LeftButton);
    });

    EXPECT_TRUE(frameless);
    ASSERT_FALSE(barPlace.isNull()) << "no title bar of its own";
    ASSERT_EQ(barButtons.size(), 1) << "a close button only";
    EXPECT_EQ(barButtons.front()->accessibleName(), QStringLiteral("Закрыть"));
    EXPECT_TRUE(stopped) << "the close button did not cancel";
    EXPECT_EQ(ShownProgress(), nullptr);
    // The label, the bar and "Отмена" lie below the title bar, within the window's border.
    ASSERT_EQ(contents.size(), 3);
    for (const QRect &part : contents) {
        EXPECT_FALSE(part.isEmpty());
        EXPECT_GE(part.top(), barPlace.bottom() + 1);
        EXPECT_TRUE(inside.contains(part))
            << part.x() << "," << part.y() << " " << part.width() << "x" << part.height()
            << " inside " << inside.x() << "," << inside.y() << " " << inside.width() << "x"
            << inside.height();
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ProgressWindow, ElsewhereKeepsThePlatformsFrame)
{
    const TitleBarPlatformScope x11("xcb");
    TaskProgress progress(form.get(), ListingTexts(), [] { return qint64{1'000'000}; });
    bool frameless = true;
    bool ownBar = true;
    const bool stopped = RunUntilStopped(progress, [&](QProgressDialog &window) {
        frameless = window.windowFlags().testFlag(Qt::FramelessWindowHint);
        ownBar = window.findChild<BoxTitleBar *>() != nullptr;
        QTest::mouseClick(window.findChild<QPushButton *>(), Qt::LeftButton);
    });
    EXPECT_FALSE(frameless);
    EXPECT_FALSE(ownBar);
    EXPECT_TRUE(stopped) << "\"Отмена\" did not cancel";
}
