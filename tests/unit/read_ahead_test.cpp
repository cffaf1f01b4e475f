// A listing of a regular record file reads it ahead in blocks; a listing record by record asks the
// file for each record. Random files are listed both ways, and every row, the count, the slot's
// position and the failure must agree: partial last records, signalling NaNs, files that grow or
// are cut while they are listed, reads that fail where the disk is bad, and sizes that say more
// or less than the file holds, as those of /proc and /sys files do.
#include "failure.h"
#include "film.h"
#include "filmrecord.h"
#include "hosterrors.h"
#include "qtprinters.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"
#include "slotposition.h"
#include "systemcalls.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] testing::Environment *const RussianCodePageEnvironment =
    testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

constexpr qsizetype RecordSize = sizeof(TFilm);

// What a listing shows: the rows, the count, where the slot stands and the box, if any.
struct Listing {
    std::vector<QStringList> Rows;
    std::int64_t Position = -1;
    QString Box;

    bool operator==(const Listing &) const = default;
};

void PrintTo(const Listing &listing, std::ostream *out)
{
    *out << listing.Rows.size() << " rows, at " << listing.Position << ", box \""
         << listing.Box.toStdString() << "\"";
}

// A change to the file made right after a given record is listed.
struct Change {
    int AfterRecord = -1;
    qsizetype NewSize = 0;  // the file is cut to this size, or grown to it with new records
};

// Reads and block reads that touch this byte of the file fail with EIO, as a bad disk block does.
std::optional<std::int64_t> BadByte;
// The size the record file's status gives, whatever it holds.
std::optional<off_t> ClaimedSize;

// Only the record file under test, not the standard streams or anything Qt reads.
bool IsRecordFile(int fd)
{
    struct stat status;
    return fd > 2 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool TouchesBadByte(int fd, off_t offset, size_t count)
{
    return BadByte && IsRecordFile(fd) && *BadByte >= offset && *BadByte < offset + off_t(count);
}

const host::SystemCalls BadDisk = [] {
    host::SystemCalls calls = host::RealSystemCalls();
    calls.Read = [](int fd, void *buffer, size_t count) -> ssize_t {
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        if (offset >= 0 && TouchesBadByte(fd, offset, count)) {
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, count);
    };
    calls.Pread = [](int fd, void *buffer, size_t count, off_t offset) -> ssize_t {
        if (TouchesBadByte(fd, offset, count)) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buffer, count, offset);
    };
    calls.Fstat = [](int fd, struct stat *status) {
        const int result = ::fstat(fd, status);
        if (result == 0 && ClaimedSize && IsRecordFile(fd))
            status->st_size = *ClaimedSize;
        return result;
    };
    return calls;
}();

class ReadAheadTest : public testing::Test, protected ScratchFolder {
protected:
    void SetUp() override { saved = host::ReplaceSystemCalls(BadDisk); }
    void TearDown() override
    {
        host::ReplaceSystemCalls(saved);
        BadByte.reset();
        ClaimedSize.reset();
        AssignName(slot, QString());
        PendingIoCode = 0;
    }

    // Lists the file as the window does, with the block reads on or off, making the change to
    // the file when its record has been listed.
    Listing List(const QByteArray &bytes, bool readsAhead, const Change &change)
    {
        WriteBytes(QStringLiteral("films"), bytes);
        return ListFile(Path(QStringLiteral("films")), readsAhead, [&](qsizetype listed) {
            if (listed == change.AfterRecord)
                Resize(bytes, change.NewSize);
        });
    }

    Listing ListFile(
        const QString &path, bool readsAhead,
        const std::function<void(qsizetype)> &listed = [](qsizetype) {})
    {
        slot.ReadsAhead = readsAhead;
        Listing listing;
        TFilm film{};
        try {
            ListFilmFile(
                slot, path, film, [] {},
                [&] {
                    QStringList row;
                    for (int column = 0; column < FilmColumnCount; ++column)
                        row << CellText(film, column);
                    listing.Rows.push_back(row);
                    listed(qsizetype(listing.Rows.size()));
                    return true;
                });
        } catch (const Exception &error) {
            listing.Box = error.Message();
        }
        listing.Position = SlotPosition(slot);
        return listing;
    }

    // Cuts the file or grows it with records of its own, through another descriptor.
    void Resize(const QByteArray &bytes, qsizetype size)
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral("films"))).constData(),
                              O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (size <= bytes.size()) {
            ASSERT_EQ(::ftruncate(fd, size), 0);
        } else {
            const QByteArray more = RandomRecords(bytes.size() + 1, size - bytes.size());
            ASSERT_EQ(::pwrite(fd, more.constData(), size_t(more.size()), bytes.size()),
                      more.size());
        }
        ::close(fd);
    }

    // Records of random bytes with a plain duration, but for one in a thousand whose duration
    // is a signalling NaN; `seed` makes them repeatable.
    static QByteArray RandomRecords(std::uint32_t seed, qsizetype size)
    {
        std::mt19937 random(seed);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random());
        for (qsizetype at = 64; at + 8 <= size; at += RecordSize) {
            const double duration = random() % 1000 == 0
                                        ? DurationFromBits(0x7FF0000000000001 + random() % 1000)
                                        : double(random() % 20000) / 8;
            std::memcpy(bytes.data() + at, &duration, sizeof duration);
        }
        return bytes;
    }

    RecordSlot slot;
    host::SystemCalls saved{};
};

TEST_F(ReadAheadTest, BlocksListWhatRecordByRecordLists)
{
    const qsizetype block = RecordBlock::Size;
    for (std::uint32_t seed = 1; seed <= 240; ++seed) {
        std::mt19937 random(seed);
        // Around the block boundaries as often as anywhere else.
        const qsizetype records = random() % 2 == 0 ? qsizetype(random() % 3000)
                                                    : block / RecordSize * (1 + random() % 3)
                                                          + qsizetype(random() % 5) - 2;
        const qsizetype size = std::max<qsizetype>(0, records * RecordSize)
                               + (random() % 3 == 0 ? qsizetype(random() % RecordSize) : 0);
        const QByteArray bytes = RandomRecords(seed, size);

        Change change;
        const int kind = int(random() % 4);
        if (kind == 1 && records > 0) {
            // Grown while listed: the new records are listed both ways.
            change.AfterRecord = 1 + int(random() % std::uint32_t(records));
            change.NewSize = size + qsizetype(random() % 2000) * RecordSize / 7;
        } else if (kind == 2 && records > 0) {
            // Cut while listed, past the block the listing reads from: both ways end at the cut.
            change.AfterRecord = 1 + int(random() % std::uint32_t(records));
            const qsizetype listed = change.AfterRecord * RecordSize;
            const qsizetype blockEnd =
                listed / (block / RecordSize * RecordSize) * (block / RecordSize * RecordSize)
                + block;
            if (blockEnd < size)
                change.NewSize = blockEnd + qsizetype(random() % std::uint32_t(size - blockEnd));
            else
                change.AfterRecord = -1;
        }
        if (random() % 4 == 0 && size > 0)
            BadByte = std::int64_t(random() % std::uint32_t(size));
        if (kind == 3) {
            // A size that lies: none at all, or a little or a lot more or less than is there.
            const qsizetype claims[] = {0, size / 2, size + qsizetype(random() % 200),
                                        size * 2 + qsizetype(random() % RecordSize),
                                        qsizetype(random() % 4096)};
            ClaimedSize = off_t(claims[random() % std::size(claims)]);
        }

        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(size) + " bytes");
        const Listing oneByOne = List(bytes, false, change);
        const Listing ahead = List(bytes, true, change);
        EXPECT_EQ(ahead, oneByOne);
        BadByte.reset();
        ClaimedSize.reset();
        if (HasFailure())
            break;
    }
}

// Kernel files whose size says nothing of what they hold: a /proc file of size 0 with text in it
// lists nothing, and a /sys file of size 4096 with a few bytes fails on its first record.
TEST_F(ReadAheadTest, KernelFilesListAsRecordByRecord)
{
    const struct {
        const char *Path;
        const char *Box;
    } files[] = {
        {"/proc/self/sched", ""},
        {"/proc/self/comm", ""},
        {"/sys/kernel/mm/transparent_hugepage/enabled", "Read beyond end of file"},
    };
    int listed = 0;
    for (const auto &file : files) {
        if (::access(file.Path, R_OK) != 0)
            continue;
        SCOPED_TRACE(file.Path);
        const Listing oneByOne = ListFile(QString::fromLatin1(file.Path), false);
        const Listing ahead = ListFile(QString::fromLatin1(file.Path), true);
        EXPECT_EQ(ahead, oneByOne);
        EXPECT_EQ(ahead.Rows.size(), 0u);
        EXPECT_EQ(ahead.Box, QString::fromLatin1(file.Box));
        ++listed;
    }
    if (listed == 0)
        GTEST_SKIP() << "no /proc or /sys file to read here";
}

// A file cut behind the listing's block: the listing ends at the end of that block, with the
// records as they were when it was read, and no box.
TEST_F(ReadAheadTest, FileCutBehindTheBlockEndsWithTheBlock)
{
    const qsizetype perBlock = RecordBlock::Size / RecordSize;
    const QByteArray bytes = RecordBytes({Witches().Record}).repeated(3 * perBlock);
    const Listing listing = List(bytes, true, {10, 20 * RecordSize});
    EXPECT_EQ(qsizetype(listing.Rows.size()), perBlock);
    EXPECT_EQ(listing.Position, perBlock * RecordSize);
    EXPECT_EQ(listing.Box, QString());
}

}  // namespace
