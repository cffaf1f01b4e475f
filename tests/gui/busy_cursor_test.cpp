// The busy cursor of a command: none for a short one, from about 0.2 s on for a long one, also
// while a write waits for a pipe, and gone before an error box shows.
#include "scratchfolder.h"
#include "shortwaitlimit.h"

#include "busycursor.h"
#include "errorbox.h"
#include "exceptions.h"
#include "guardedapplication.h"
#include "hosterrors.h"
#include "hostfile.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool BusyCursorShown()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::BusyCursor;
}

// Works for `milliseconds`, polling as long work does; says whether the busy cursor showed.
bool WorkFor(qint64 milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QThread::msleep(5);
        BusyCursorScope::Poll();
    }
    return BusyCursorShown();
}

}  // namespace

TEST(BusyCursor, ShowsOnlyForACommandThatRunsLongAndOnlyUntilItEnds)
{
    const struct {
        qint64 Milliseconds;
        bool Shown;
    } cases[] = {{50, false}, {400, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Milliseconds);
        bool shown = !c.Shown;
        RunGuarded([&] { shown = WorkFor(c.Milliseconds); });
        EXPECT_EQ(shown, c.Shown);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    BusyCursorScope::Poll();  // outside any command: nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(BusyCursor, IsGoneBeforeTheErrorBoxOfALongCommand)
{
    bool shownAtTheBox = true;
    const ErrorBoxPresenter previous = SetErrorBoxPresenter(
        [&](QWidget *, const QString &, const QString &) { shownAtTheBox = BusyCursorShown(); });
    bool shownBefore = false;
    RunGuarded([&] {
        shownBefore = WorkFor(300);
        throw Exception(QStringLiteral("Сбой"));
    });
    SetErrorBoxPresenter(previous);
    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(shownAtTheBox);
}

TEST(BusyCursor, ShowsWhileAWriteWaitsForAPipeThatTakesNothing)
{
    const ScratchFolder folder;
    const ShortWaitLimit shortWait;
    const QString pipe = folder.Path(QStringLiteral("pipe"));
    const QByteArray name = QFile::encodeName(pipe);
    ASSERT_EQ(mkfifo(name.constData(), 0666), 0);
    const int reader = open(name.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    host::File file;
    ASSERT_EQ(host::OpenFile(pipe, host::Access::Write, host::Share::ReadWrite,
                             host::Disposition::OpenExisting, file),
              host::NoError);
    const std::string chunk(1 << 16, 'f');
    std::int32_t code = host::NoError;
    bool shown = false;
    RunGuarded([&] {
        // The reader never reads: once the pipe is full, the write waits until it gives up.
        std::uint32_t written = 0;
        while (code == host::NoError)
            code = host::WriteFile(file, chunk.data(), std::uint32_t(chunk.size()), written);
        shown = BusyCursorShown();
    });
    EXPECT_EQ(host::CloseFile(file), host::NoError);
    close(reader);
    EXPECT_EQ(code, host::Timeout);
    EXPECT_TRUE(shown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
