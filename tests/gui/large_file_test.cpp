// Record files beyond 32-bit sizes, made sparse so that they take no disk space.
#include "formfixture.h"
#include "slotposition.h"

#include "filmrecord.h"
#include "samplefilms.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

constexpr std::int64_t GiB = std::int64_t{1} << 30;
constexpr std::int64_t RecordSize = sizeof(TFilm);

const QString Films = QStringLiteral("films.dat");

}  // namespace

class LargeFile : public FormTest {
protected:
    // Writes `head` at the start of the file and makes the file `size` bytes long; false, with
    // the reason, when the file system refuses a file that large.
    bool MakeSparse(const QByteArray &head, std::int64_t size, std::string &refusal) const
    {
        const QByteArray name = QFile::encodeName(Path(Films));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, head.constData(), std::size_t(head.size())) != head.size()) {
            ADD_FAILURE() << "writing the records: " << std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        const bool made = ::ftruncate(fd, size) == 0;
        if (!made)
            refusal = std::strerror(errno);
        ::close(fd);
        return made;
    }

    static std::int64_t FileSize(const QString &name)
    {
        struct stat status;
        return ::stat(QFile::encodeName(name).constData(), &status) == 0 ? status.st_size : -1;
    }

    // The offset the kernel keeps for the one descriptor open on the named file; -1 when none.
    // The handle's own position is a copy kept in step, so this checks it against the real one.
    static std::int64_t DescriptorOffset(const QString &name)
    {
        const std::filesystem::path target = std::filesystem::canonical(name.toStdString());
        for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error) != target)
                continue;
            std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
            std::string key;
            std::int64_t offset = -1;
            if (info >> key >> offset && key == "pos:")
                return offset;
        }
        return -1;
    }
};

TEST_F(LargeFile, AppendingPositionsAfterTheLastWholeRecord)
{
    // Past the signed and the unsigned 32-bit range, each with a partial record at the end.
    for (const std::int64_t size : {2 * GiB + 100, 4 * GiB + 100, 5 * GiB + 100}) {
        SCOPED_TRACE(size);
        std::string refusal;
        if (!MakeSparse(RecordBytes({Witches().Record}), size, refusal))
            GTEST_SKIP() << "no sparse file of " << size << " bytes here: " << refusal;
        boxes.clear();
        form->Edit1->setText(Films);
        form->Button5->click();
        EXPECT_TRUE(boxes.empty());
        ASSERT_EQ(FilmFile.State, SlotState::OpenReadWrite);
        const std::int64_t records = size / RecordSize;
        EXPECT_EQ(SlotPosition(FilmFile), RecordSize * records);
        EXPECT_EQ(DescriptorOffset(Path(Films)), RecordSize * records);
        EXPECT_EQ(RecordCount(FilmFile), records);
        EXPECT_EQ(PendingIoCode, 0);
        EXPECT_EQ(FileSize(Path(Films)), size) << "nothing written";
        EXPECT_EQ(FilmCount, 0);
        EXPECT_EQ(form->StringGrid1->RowCount(), 5);
    }
}

TEST_F(LargeFile, ListingShowsTheFirstRecordsUntilABrokenOne)
{
    std::string refusal;
    const QByteArray head =
        RecordBytes({Witches().Record, Carrot().Record, Boy().Record, Broken().Record});
    if (!MakeSparse(head, 5 * GiB + 100, refusal))
        GTEST_SKIP() << "no sparse file of 5 GiB here: " << refusal;
    StringGrid *grid = form->StringGrid1;
    grid->SetCells(4, 4, QStringLiteral("before"));
    form->Edit1->setText(Films);
    form->Button7->click();

    EXPECT_EQ(BoxTexts(),
              std::vector<QString>{QStringLiteral("Invalid floating point operation.")});
    const QStringList expected[] = {Witches().Row, Carrot().Row, Boy().Row,
                                    Broken().Row + QStringList{QStringLiteral("before")}};
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(grid->Cells(col, row), expected[row - 1][col]);
    }
    EXPECT_EQ(grid->Cells(0, 0), QStringLiteral("Название фильма"));
    EXPECT_EQ(FilmCount, 4);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(FilmFile.State, SlotState::OpenReadWrite);
    EXPECT_EQ(SlotPosition(FilmFile), 4 * RecordSize);
}
