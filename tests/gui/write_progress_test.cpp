// Writing a long title into a note file that is a FIFO with a slow reader: the progress window,
// the ways to cancel the write, and what the slot and the reader are left with.
#include "formfixture.h"

#include "codepage.h"
#include "qtprinters.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

const QString Note = QStringLiteral("exemple.text");
constexpr qsizetype TitleLength = 300'000;
constexpr qsizetype BufferSize = TextSlot::BufferSize;

// Letters a to z over and over, so that the reader can tell which part of the title it got.
QString LongTitle()
{
    QString title(TitleLength, Qt::Uninitialized);
    for (qsizetype i = 0; i < TitleLength; ++i)
        title[i] = QLatin1Char(char('a' + i % 26));
    return title;
}

QString WrittenLabel(std::int64_t written)
{
    return QStringLiteral("Записано байт: %1 из %2")
        .arg(RussianNumber(written), RussianNumber(TitleLength));
}

// Takes whatever the pipe holds now, without waiting.
void TakeWaiting(int fd, QByteArray &into)
{
    char chunk[1 << 16];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        into.append(chunk, got);
}

// The other end of the FIFO: a program that reads 4 KiB each time the test steps it, on a thread
// of its own while the window's thread writes. A write that is not stopped within GiveUp finds the
// pipe broken, so that a program that cannot be stopped fails the test instead of hanging it.
class SlowReader {
public:
    static constexpr auto GiveUp = std::chrono::seconds(20);

    explicit SlowReader(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~SlowReader()
    {
        Stop();
        if (fd_ >= 0)
            close(fd_);
    }
    SlowReader(const SlowReader &) = delete;
    SlowReader &operator=(const SlowReader &) = delete;

    // Has the reader take one more chunk of what the pipe holds.
    void Step()
    {
        {
            const std::lock_guard lock(mutex_);
            ++steps_;
        }
        wake_.notify_all();
    }

    // Stops reading slowly and takes what is left in the pipe; everything read from the start.
    QByteArray Finish()
    {
        Stop();
        if (fd_ >= 0)
            TakeWaiting(fd_, got_);
        return got_;
    }

private:
    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void Run()
    {
        const auto giveUp = std::chrono::steady_clock::now() + GiveUp;
        std::unique_lock lock(mutex_);
        while (true) {
            if (!wake_.wait_until(lock, giveUp, [this] { return stop_ || steps_ > 0; })) {
                close(fd_);
                fd_ = -1;
                return;
            }
            if (stop_)
                return;
            --steps_;
            char chunk[4096];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got > 0)
                got_.append(chunk, got);
        }
    }

    int fd_;
    QByteArray got_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int steps_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// What the write showed once its progress window was up.
struct Sighting : ProgressSighting {
    QString CountingLabel;    // the first label with bytes written, when the test acted
    qint64 LongestPause = 0;  // without events, from the window's appearance to the command's end
};

}  // namespace

class WriteProgress : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        fifo = QFile::encodeName(Path(Note));
        ASSERT_EQ(mkfifo(fifo.constData(), 0666), 0);
        const int fd = open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        readerFd = fd;
    }

    void TearDown() override
    {
        reader.reset();
        if (readerFd >= 0)
            close(readerFd);
        FormTest::TearDown();
    }

    // Fills the pipe from a writer of the test's own, so that even the first buffer of the title
    // waits for the reader. Returns how much went in.
    qsizetype FillPipe() const
    {
        const int writer = open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        EXPECT_GE(writer, 0);
        const QByteArray chunk(4096, 'f');
        qsizetype filled = 0;
        ssize_t put = 0;
        while ((put = write(writer, chunk.constData(), chunk.size())) > 0)
            filled += put;
        close(writer);
        return filled;
    }

    // "Создать файл", a full pipe, then "Записать в файл" with the long title and the slow reader
    // at the other end, stepped once the progress window shows. Once the window shows bytes
    // written, runs `act` on it. Returns
    // when the command has ended; `got` has the title's bytes the reader took.
    Sighting WriteAndThen(const std::function<void(QProgressDialog &)> &act, QByteArray &got)
    {
        form->Edit1->setText(LongTitle());
        Click(form->Button4);
        EXPECT_TRUE(boxes.empty());
        const qsizetype filled = FillPipe();
        reader = std::make_unique<SlowReader>(readerFd);
        readerFd = -1;

        Sighting seen;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (seen.AfterMs >= 0)
                seen.LongestPause = std::max(seen.LongestPause, now - lastTick);
            lastTick = now;
            // Once stopped, the write ends after the buffer that waits for the reader.
            if (acted) {
                reader->Step();
                return;
            }
            QProgressDialog *progress = ShownProgress();
            if (!progress)
                return;
            // The reader takes its first chunk once the window has shown that nothing went in.
            if (seen.AfterMs < 0) {
                SightProgress(*progress, now, seen);
                reader->Step();
            }
            if (progress->labelText() == seen.Label)
                return;
            seen.CountingLabel = progress->labelText();
            acted = true;
            act(*progress);
        });
        clock.start();
        poll.start();
        Click(form->Button1);  // the write runs inside
        if (seen.AfterMs >= 0)
            seen.LongestPause = std::max(seen.LongestPause, clock.elapsed() - lastTick);
        poll.stop();
        got = reader->Finish().mid(filled);
        return seen;
    }

    // The write stopped after a whole buffer: the reader has a part of the title in whole
    // buffers, and the slot is left as a failed write leaves it.
    void ExpectStoppedWrite(const Sighting &seen, const QByteArray &got)
    {
        EXPECT_GE(seen.AfterMs, 500) << "the progress window comes after half a second";
        EXPECT_LT(seen.AfterMs, 1500) << "though the first buffer still waits for the reader";
        EXPECT_TRUE(seen.BusyCursor);
        EXPECT_EQ(seen.Title, QStringLiteral("Запись в файл"));
        EXPECT_EQ(seen.Label, WrittenLabel(0));
        EXPECT_EQ(seen.Button, QStringLiteral("Отмена"));
        EXPECT_EQ(seen.Owner, form.get());
        EXPECT_LT(seen.LongestPause, 1000) << "the windows answer while a buffer waits";

        EXPECT_TRUE(boxes.empty());
        ASSERT_GT(got.size(), 0);
        EXPECT_EQ(got.size() % BufferSize, 0);
        EXPECT_LT(got.size(), TitleLength);
        EXPECT_EQ(got, AnsiCodePage().Encode(LongTitle().left(got.size())));
        bool counted = false;
        for (qsizetype written = BufferSize; written <= got.size(); written += BufferSize)
            counted = counted || seen.CountingLabel == WrittenLabel(written);
        EXPECT_TRUE(counted) << seen.CountingLabel.toStdString() << " with " << got.size()
                             << " bytes read";

        EXPECT_EQ(NoteFile.State, SlotState::OpenWrite);
        EXPECT_EQ(NoteFile.BufferCount, 0);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_TRUE(form->findChildren<QProgressDialog *>().isEmpty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    QByteArray fifo;
    int readerFd = -1;
    std::unique_ptr<SlowReader> reader;
};

class WriteCancel : public WriteProgress, public testing::WithParamInterface<CancelCase> {};

TEST_P(WriteCancel, StopsAfterTheCurrentBufferDroppingTheRest)
{
    QByteArray got;
    const Sighting seen = WriteAndThen(GetParam().Cancel, got);
    ASSERT_GE(seen.AfterMs, 0) << "no progress window";
    ExpectStoppedWrite(seen, got);
    EXPECT_TRUE(form->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Ways, WriteCancel, testing::ValuesIn(ProgressCancels()), CancelName);

TEST_F(WriteProgress, ClosingTheMainWindowStopsTheWriteThenCloses)
{
    QByteArray got;
    const Sighting seen = WriteAndThen([this](QProgressDialog &) { form->close(); }, got);
    ASSERT_GE(seen.AfterMs, 0) << "no progress window";
    EXPECT_TRUE(form->isVisible()) << "not closed while the write runs";
    ExpectStoppedWrite(seen, got);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 5000);
}

TEST_F(WriteProgress, ShortWriteShowsNothingNew)
{
    const QString title = LongTitle().left(300);
    form->Edit1->setText(title);
    Click(form->Button4);
    EXPECT_EQ(ProgressWindowsShownDuring([this] { Click(form->Button1); }), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(NoteFile.State, SlotState::Closed);
    QByteArray got;
    TakeWaiting(readerFd, got);
    EXPECT_EQ(got, AnsiCodePage().Encode(title));
}
