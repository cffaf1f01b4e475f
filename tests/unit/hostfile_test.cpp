// Host faults of single file calls belong here: how each POSIX failure of open, read, write, seek,
// size, close or delete becomes a result code. Faults seen through a slot (buffering, states,
// record counts, what a command leaves in the file) belong in fileslots_test.
#include "hosterrors.h"
#include "hostfile.h"

#include "childprocess.h"
#include "openmodes.h"
#include "scratchfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <span>
#include <string>

namespace {

using host::Access;
using host::Disposition;
using host::Share;

// A fresh folder that `nobody` can reach, holding a 10-byte file "plain" and an empty directory
// "sub".
class HostFileTest : public testing::Test, protected ScratchFolder {
protected:
    // Later tests repeat calls as a user without privileges. The folder has to let that user in,
    // or code 5 could come from the folder instead of the file under test.
    HostFileTest() : ScratchFolder(Reach::Everyone) {}

    // A fatal failure here skips the test body, so the tests may count on "plain" being 10 bytes
    // long and "sub" being there without checking again.
    void SetUp() override
    {
        ASSERT_TRUE(IsValid());
        WriteBytes("plain", "0123456789");
        ASSERT_TRUE(QDir(FolderPath()).mkdir("sub"));
    }

    // A folder a test made unwritable must become removable again.
    void TearDown() override { ::chmod(QFile::encodeName(Path("locked")).constData(), 0755); }
};

// The mapping is many to one: EACCES, EPERM, EISDIR, EROFS and ETXTBSY all give 5. It sees the
// errno value alone, so ENOENT is 2 here even where the open tests expect 3 for a missing folder.
// That distinction has to be made by the calls themselves.
TEST(CodeFromErrnoTest, MapsErrnoToDesktopCodes)
{
    const struct {
        int Error;
        std::int32_t Code;
    } cases[] = {
        {ENOENT, 2},         {ENOTDIR, 3},  {EMFILE, 4},  {ENFILE, 4},      {EACCES, 5},
        {EPERM, 5},          {EISDIR, 5},   {EROFS, 5},   {ETXTBSY, 5},     {EBADF, 6},
        {ENOMEM, 8},         {EAGAIN, 32},  {EEXIST, 80}, {ENOSPC, 112},    {EDQUOT, 112},
        {EILSEQ, 123},       {ESPIPE, 132}, {EFBIG, 223}, {EOVERFLOW, 223}, {EPIPE, 232},
        {ENAMETOOLONG, 206}, {ENXIO, 233},  {EIO, 1117},  {ELOOP, 1921},    {EINVAL, 31},
        {EDESTADDRREQ, 31},  {0, 31},
    };
    for (const auto &c : cases) {
        // Puts the errno value into the failure message, since the loop runs the same expectation
        // for each row.
        SCOPED_TRACE(c.Error);
        EXPECT_EQ(host::CodeFromErrno(c.Error), c.Code);
    }
}

// An open that fails leaves a null handle and the folder as it was.
struct OpenFault {
    const char *Label;
    // A function rather than a string, so that the constant table builds no QString before the
    // tests run. It also allows names that a plain C string could not carry, such as one with a
    // zero character inside.
    QString (*Name)();  // relative to the test folder
    OpenMode Mode;
    std::int32_t Code;
};

// Each row of the table runs as a test of its own, with a newly set up folder, so one fault cannot
// disturb the next.
class OpenFaultTest : public HostFileTest, public testing::WithParamInterface<OpenFault> {};

TEST_P(OpenFaultTest, FailsWithCodeAndCreatesNothing)
{
    const OpenFault &fault = GetParam();
    // Taken before the open, because a create that fails late could already have left a new entry
    // behind.
    const QStringList before = Entries();
    host::File file;
    EXPECT_EQ(OpenAs(Path(fault.Name()), fault.Mode, file), fault.Code);
    EXPECT_TRUE(file.IsNull());
    EXPECT_EQ(Entries(), before);
}

// POSIX reports ENOENT for both "missing" and "none/file", yet the first must give 2 and the
// second 3. Opening a directory for reading succeeds in POSIX, so its 5 needs a check of its own.
// A zero character would cut the C path down to "a" and create that file unless the name is
// refused first. A lone surrogate has no valid UTF-8 form, and 256 characters are one more than
// the usual limit of 255 for a name.
const OpenFault OpenFaults[] = {
    {"MissingFileForReading", [] { return QStringLiteral("missing"); }, ReadSharingRead, 2},
    {"MissingFileForUpdate", [] { return QStringLiteral("missing"); }, UpdateSharingAll, 2},
    {"MissingDirectory", [] { return QStringLiteral("none/file"); }, ReadSharingRead, 3},
    {"MissingDirectoryOnCreate", [] { return QStringLiteral("none/file"); }, CreateSharingRead, 3},
    {"FileUsedAsDirectory", [] { return QStringLiteral("plain/file"); }, CreateSharingRead, 3},
    {"DirectoryForReading", [] { return QStringLiteral("sub"); }, ReadSharingRead, 5},
    {"DirectoryForUpdate", [] { return QStringLiteral("sub"); }, UpdateSharingAll, 5},
    {"DirectoryOnCreate", [] { return QStringLiteral("sub"); }, CreateSharingRead, 5},
    {"NameWithZeroCharacter", [] { return QStringLiteral("a") + QChar(0) + QStringLiteral("b"); },
     CreateSharingRead, 123},
    {"NameWithLoneSurrogate", [] { return QStringLiteral("a") + QChar(0xD800); }, CreateSharingRead,
     123},
    {"NameLongerThanFileSystemTakes", [] { return QString(256, u'n'); }, CreateSharingRead, 206},
};

// The label becomes the last part of the test name, so labels must be unique and made of letters,
// digits and underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Faults, OpenFaultTest, testing::ValuesIn(OpenFaults),
                         [](const auto &info) { return std::string(info.param.Label); });

// One handle serves three opens in turn. Each is closed before the next, because an update open
// still in place would refuse the create that follows with 32.
TEST_F(HostFileTest, CreateAlwaysCreatesOrEmptiesAndOpenExistingKeeps)
{
    host::File file;
    ASSERT_EQ(OpenAs(Path("new"), CreateSharingRead, file), 0);
    EXPECT_TRUE(QFileInfo::exists(Path("new")));
    EXPECT_EQ(host::CloseFile(file), 0);

    ASSERT_EQ(OpenAs(Path("plain"), UpdateSharingAll, file), 0);
    // Starts at a value no file can have, so a call that returns 0 without storing a size is
    // noticed. For the later check the leftover 10 does the same job.
    std::int64_t size = -1;
    EXPECT_EQ(host::FileSize(file, size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(host::CloseFile(file), 0);

    ASSERT_EQ(OpenAs(Path("plain"), CreateSharingRead, file), 0);
    EXPECT_EQ(host::FileSize(file, size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(host::CloseFile(file), 0);
}

TEST_F(HostFileTest, RelativeNameResolvesAgainstCurrentDirectoryOfTheCall)
{
    // The current directory belongs to the whole process. Both codes are kept in variables and
    // checked only after it is restored, so a failed open cannot leave later tests in the wrong
    // folder.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path("sub")));
    host::File file;
    const std::int32_t code = OpenAs(QStringLiteral("relative"), CreateSharingRead, file);
    const std::int32_t closed = CloseIfOpen(file);
    ASSERT_TRUE(QDir::setCurrent(saved));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(closed, 0);
    // The absolute path shows where the file really went: into "sub", which was current during the
    // call, and not into the folder that was current before it.
    EXPECT_TRUE(QFileInfo::exists(Path("sub/relative")));
}

// A current folder removed while the program runs still answers to stat, but nothing can be
// found or made in it: the folder on the way is what is missing.
TEST_F(HostFileTest, RelativeNameInRemovedCurrentFolderIsPathNotFound)
{
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir(FolderPath()).mkdir("gone"));
    ASSERT_TRUE(QDir::setCurrent(Path("gone")));
    // Nothing below may end the test before the current folder is restored.
    const bool removed = ::rmdir(QFile::encodeName(Path("gone")).constData()) == 0;
    EXPECT_TRUE(removed);
    const OpenMode modes[] = {ReadSharingRead, CreateSharingRead, UpdateSharingAll};
    // If rmdir failed, the folder still exists and the expected codes would not apply. The empty
    // span then skips the loop, while the test still reaches the line that restores the current
    // folder.
    for (const OpenMode &mode : removed ? modes : std::span<const OpenMode>()) {
        SCOPED_TRACE(mode.Label);
        for (const char *name : {"exemple.text", "./exemple.text"}) {
            SCOPED_TRACE(name);
            host::File file;
            // The system reports ENOENT here, which the errno table turns into 2. The expected 3
            // requires noticing that the current folder itself is gone, with or without a leading
            // "./".
            EXPECT_EQ(OpenAs(QString::fromLatin1(name), mode, file), 3);
            EXPECT_TRUE(file.IsNull());
        }
    }
    if (removed) {
        EXPECT_EQ(host::DeleteFile(QStringLiteral("exemple.text")), 3);
    }
    ASSERT_TRUE(QDir::setCurrent(saved));
}

// Second open of a file while the first is open: the cases of the sharing rules, through the
// same name and through a second name of the same file.
TEST_F(HostFileTest, SecondOpenFollowsSharingRules)
{
    // A hard link gives the same file a second name. Conflicts must be found by the identity of
    // the file, since a comparison of paths would let an open through "link" pass.
    ASSERT_EQ(::link(QFile::encodeName(Path("plain")).constData(),
                     QFile::encodeName(Path("link")).constData()),
              0);
    // All nine ordered pairs of the three modes. Only read with read and update with update go
    // together. The check works in both directions: UpdateSharingAll lets others write, yet
    // ReadSharingRead after it gets 32, because the newcomer does not accept the writer already
    // there.
    const struct {
        OpenMode First;
        OpenMode Second;
        bool Conflict;
    } cases[] = {
        {ReadSharingRead, ReadSharingRead, false},    {ReadSharingRead, CreateSharingRead, true},
        {ReadSharingRead, UpdateSharingAll, true},    {CreateSharingRead, ReadSharingRead, true},
        {CreateSharingRead, CreateSharingRead, true}, {CreateSharingRead, UpdateSharingAll, true},
        {UpdateSharingAll, ReadSharingRead, true},    {UpdateSharingAll, CreateSharingRead, true},
        {UpdateSharingAll, UpdateSharingAll, false},
    };
    for (const QString &secondName : {QStringLiteral("plain"), QStringLiteral("link")}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.First.Label) + " then " + c.Second.Label + " via "
                         + secondName.toStdString());
            // A round that opens with CreateSharingRead empties the file, so the content is put
            // back before each pair.
            WriteBytes("plain", "0123456789");
            host::File first;
            host::File second;
            ASSERT_EQ(OpenAs(Path("plain"), c.First, first), 0);
            EXPECT_EQ(OpenAs(Path(secondName), c.Second, second), c.Conflict ? 32 : 0);
            EXPECT_EQ(second.IsNull(), c.Conflict);
            // After a conflict the second handle is null, and CloseFile would answer 6 for it.
            // CloseIfOpen gives 0 in both situations, so one line serves all rows.
            EXPECT_EQ(CloseIfOpen(second), 0);
            EXPECT_EQ(host::CloseFile(first), 0);
            // Closing removes the entry: the second open now passes.
            EXPECT_EQ(OpenAs(Path(secondName), c.Second, second), 0);
            EXPECT_EQ(host::CloseFile(second), 0);
        }
    }
}

// The sharing check must come before the file is emptied. An open with O_TRUNC would cut the file
// to 0 bytes at once, and a refusal with 32 after that would come too late to keep the 10 bytes.
TEST_F(HostFileTest, RefusedCreateLeavesFileUnemptied)
{
    host::File reader;
    ASSERT_EQ(OpenAs(Path("plain"), ReadSharingRead, reader), 0);
    host::File writer;
    EXPECT_EQ(OpenAs(Path("plain"), CreateSharingRead, writer), 32);
    EXPECT_EQ(host::CloseFile(reader), 0);
    EXPECT_EQ(QFileInfo(Path("plain")).size(), 10);
}

TEST_F(HostFileTest, DeleteFailsWithCodeAndKeepsFile)
{
    ASSERT_EQ(::link(QFile::encodeName(Path("plain")).constData(),
                     QFile::encodeName(Path("link")).constData()),
              0);
    // As with opening, a missing last part gives 2 and a missing or unusable folder on the way
    // gives 3. Unlinking a directory fails with EISDIR or EPERM, depending on the system, and both
    // map to 5.
    const struct {
        const char *Name;
        std::int32_t Code;
    } cases[] = {{"missing", 2}, {"none/file", 3}, {"plain/file", 3}, {"sub", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(host::DeleteFile(Path(c.Name)), c.Code);
    }
    EXPECT_EQ(host::DeleteFile(Path("a") + QChar(0)), 123);
    EXPECT_EQ(host::DeleteFile(Path(QString(256, u'n'))), 206);

    // No mode permits deletion while the file is open, not even UpdateSharingAll, and the hard
    // link is refused as well, since it names the same open file.
    for (const OpenMode &mode : {ReadSharingRead, CreateSharingRead, UpdateSharingAll}) {
        SCOPED_TRACE(mode.Label);
        host::File file;
        ASSERT_EQ(OpenAs(Path("plain"), mode, file), 0);
        EXPECT_EQ(host::DeleteFile(Path("plain")), 32);
        EXPECT_EQ(host::DeleteFile(Path("link")), 32);
        EXPECT_EQ(host::CloseFile(file), 0);
    }
    EXPECT_TRUE(QFileInfo::exists(Path("plain")));
    // Deleting removes one name and leaves the file under its other one. The second call therefore
    // still finds "plain" and returns 0, not 2.
    EXPECT_EQ(host::DeleteFile(Path("link")), 0);
    EXPECT_EQ(host::DeleteFile(Path("plain")), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("plain")));
}

TEST_F(HostFileTest, DeletingSymbolicLinkIgnoresOpensOfItsTarget)
{
    // The target is relative and is resolved from the folder of the link, so the current directory
    // plays no part. The deletion must examine the link itself: following it would lead to the
    // open file "plain" and give 32.
    ASSERT_EQ(::symlink("plain", QFile::encodeName(Path("symlink")).constData()), 0);
    host::File file;
    ASSERT_EQ(OpenAs(Path("plain"), CreateSharingRead, file), 0);
    EXPECT_EQ(host::DeleteFile(Path("symlink")), 0);
    EXPECT_EQ(host::CloseFile(file), 0);
}

TEST_F(HostFileTest, ReadWriteAndSeekKeepPositionInStep)
{
    host::File file;
    ASSERT_EQ(OpenAs(Path("plain"), UpdateSharingAll, file), 0);
    std::int64_t position = -1;
    std::int64_t size = -1;
    char bytes[8] = {};
    std::uint32_t got = 0;

    // Reading 4 bytes from position 2 yields "2345" and ends at 6. Writing 6 bytes there replaces
    // the last four digits and adds two bytes, so position and size both become 12.
    ASSERT_EQ(host::SeekFile(file, 2), 0);
    ASSERT_EQ(host::ReadFile(file, bytes, 4, got), 0);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(bytes, 4), "2345");
    EXPECT_EQ(host::FilePosition(file, position), 0);
    EXPECT_EQ(position, 6);

    std::uint32_t written = 0;
    ASSERT_EQ(host::WriteFile(file, "abcdef", 6, written), 0);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(host::FilePosition(file, position), 0);
    EXPECT_EQ(position, 12);
    EXPECT_EQ(host::FileSize(file, size), 0);
    EXPECT_EQ(size, 12);

    // Past the end is accepted and reads nothing; below 0 is refused and moves nothing.
    EXPECT_EQ(host::SeekFile(file, 100), 0);
    EXPECT_EQ(host::ReadFile(file, bytes, 4, got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(host::SeekFile(file, -1), 131);
    EXPECT_EQ(host::FilePosition(file, position), 0);
    EXPECT_EQ(position, 100);
    EXPECT_EQ(host::FileSize(file, size), 0);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(host::CloseFile(file), 0);

    // Reads the file back by its name. The result also shows that seeking to 100 did not lengthen
    // the file, since only a write there could do that.
    EXPECT_EQ(ReadBytes("plain"), QByteArray("012345abcdef"));
}

TEST(NullHandleTest, EveryCallFailsWithInvalidHandle)
{
    host::File file;
    char byte = 0;
    // Starts at 1, so the check for 0 after the failed read proves that the call resets the count.
    std::uint32_t count = 1;
    std::int64_t value = 0;
    EXPECT_EQ(host::ReadFile(file, &byte, 1, count), 6);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(host::WriteFile(file, &byte, 1, count), 6);
    EXPECT_EQ(host::SeekFile(file, 0), 6);
    // On an open file an offset of -1 gives 131. Here 6 must win, so the handle is checked before
    // the offset.
    EXPECT_EQ(host::SeekFile(file, -1), 6);
    EXPECT_EQ(host::FilePosition(file, value), 6);
    EXPECT_EQ(host::FileSize(file, value), 6);
    EXPECT_EQ(host::CloseFile(file), 6);
}

TEST_F(HostFileTest, StandardInputThatIsNoRegularFileGivesNullHandle)
{
    const QByteArray plain = QFile::encodeName(Path("plain"));
    std::vector<StandardInputCase> cases = UnusableStandardInputs();
    cases.push_back(
        // A file opened while the standard input is closed does not take its place.
        {"closed, then a file opened", [plain] {
             ::close(STDIN_FILENO);
             // POSIX gives a new file the lowest free descriptor, which is 0 right after the close
             // above. Without precautions this file would become the standard input.
             host::File file;
             return OpenAs(QFile::decodeName(plain), ReadSharingRead, file) == 0;
         }});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        // Changing descriptor 0 must not touch the test process, so each case runs in a child. A
        // failed expectation inside the child would not be counted in the parent, so the child
        // sends back a text, and an empty text means that each check held.
        EXPECT_EQ(RunInChild([&]() -> std::string {
                      if (!c.Prepare())
                          return "cannot prepare the standard input";
                      host::File file;
                      std::int64_t size = 0;
                      char byte = 0;
                      std::uint32_t got = 0;
                      Report report;
                      // Opening reports success even when there is nothing usable to read. The
                      // fault shows up afterwards, as a null handle on which the size and read
                      // calls return 6.
                      report.Check("open", host::OpenStandardInput(file), 0);
                      report.Check("null", file.IsNull(), true);
                      report.Check("size", host::FileSize(file, size), 6);
                      report.Check("read", host::ReadFile(file, &byte, 1, got), 6);
                      return report.Text();
                  }),
                  "");
    }
}

TEST_F(HostFileTest, RegularFileAsStandardInputServesAsRecordFile)
{
    const QByteArray plain = QFile::encodeName(Path("plain"));
    EXPECT_EQ(RunInChild([&]() -> std::string {
                  const int fd = ::open(plain.constData(), O_RDONLY);
                  if (fd < 0 || ::dup2(fd, STDIN_FILENO) != STDIN_FILENO)
                      return "cannot prepare the standard input";
                  host::File file;
                  std::int64_t size = 0;
                  char bytes[4] = {};
                  std::uint32_t got = 0;
                  Report report;
                  report.Check("open", host::OpenStandardInput(file), 0);
                  report.Check("size", host::FileSize(file, size), 0).Check("size value", size, 10);
                  report.Check("read", host::ReadFile(file, bytes, 4, got), 0).Check("got", got, 4);
                  report.Check("first byte", bytes[0], '0');
                  // The standard input is not entered in the sharing table.
                  report.Check("delete", host::DeleteFile(QFile::decodeName(plain)), 0);
                  report.Check("close", host::CloseFile(file), 0);
                  // CloseFile must give up the handle without closing descriptor 0 itself. fcntl
                  // with F_GETFD returns -1 for a closed descriptor, so it serves as a probe.
                  report.Check("standard input open", ::fcntl(STDIN_FILENO, F_GETFD) != -1, true);
                  return report.Text();
              }),
              "");
}

TEST_F(HostFileTest, OpeningFifoWithoutPartnerDoesNotBlock)
{
    const QByteArray fifo = QFile::encodeName(Path("fifo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0666), 0);
    // The alarm only ends a child that hangs; it measures nothing.
    EXPECT_EQ(RunInChild([&]() -> std::string {
                  ::alarm(30);
                  host::File reader;
                  host::File writer;
                  Report report;
                  // Writing is tried first, because a reader left open would give it a partner. A
                  // nonblocking open for writing without a reader fails with ENXIO, which maps to
                  // 233, whereas a blocking one would wait.
                  report.Check("open for writing without reader",
                               host::OpenFile(QFile::decodeName(fifo), Access::Write,
                                              Share::ReadWrite, Disposition::CreateAlways, writer),
                               233);
                  // A nonblocking open for reading succeeds at once even though no writer exists,
                  // hence 0 rather than an error.
                  report.Check("open for reading without writer",
                               host::OpenFile(QFile::decodeName(fifo), Access::Read, Share::Read,
                                              Disposition::OpenExisting, reader),
                               0);
                  return report.Text();
              }),
              "");
}

TEST_F(HostFileTest, TooManyOpenFiles)
{
    EXPECT_EQ(RunWithLimit(RLIMIT_NOFILE, 16,
                           [&]() -> std::string {
                               for (int i = 0; i < 32; ++i) {
                                   // Nothing in the loop closes the file: the test relies on
                                   // descriptors piling up until the limit of 16 is reached, well
                                   // before 32 rounds. ReadSharingRead goes together with itself,
                                   // so the first failure is 4 for too many files and not 32 for a
                                   // conflict.
                                   host::File file;
                                   const std::int32_t code =
                                       OpenAs(Path("plain"), ReadSharingRead, file);
                                   if (code != 0)
                                       return Report().Check("code", code, 4).Text();
                               }
                               return "every open passed";
                           }),
              "");
}

// The child leaves its signal dispositions alone: the file layer must keep SIGXFSZ from ending it.
TEST_F(HostFileTest, WriteBeyondFileSizeLimitFailsWholeAndTheProcessGoesOn)
{
    EXPECT_EQ(RunWithLimit(
                  RLIMIT_FSIZE, 100,
                  [&]() -> std::string {
                      host::File file;
                      if (OpenAs(Path("big"), CreateSharingRead, file) != 0)
                          return "cannot create";
                      // Two writes of 60 bytes make 120, which is 20 over the limit of 100. The
                      // system may accept 40 bytes of the second write and fail only on the rest,
                      // so the file layer has to undo that part to keep a write whole or absent.
                      const std::string bytes(60, 'x');
                      std::uint32_t written = 0;
                      std::int64_t position = 0;
                      Report report;
                      report.Check("first", host::WriteFile(file, bytes.data(), 60, written), 0);
                      // 40 bytes of the second fit under the limit; they are taken back.
                      report.Check("second", host::WriteFile(file, bytes.data(), 60, written), 223);
                      report.Check("written", written, 0);
                      report.Check("size", QFileInfo(Path("big")).size(), 60);
                      report.Check("position", host::FilePosition(file, position), 0);
                      report.Check("position value", position, 60);
                      // Ten bytes at position 60 end at 70, under the limit. This shows that the
                      // handle still works after the failure and that its position matches the end
                      // of the file.
                      report.Check("third", host::WriteFile(file, "0123456789", 10, written), 0);
                      report.Check("size after", QFileInfo(Path("big")).size(), 70);
                      return report.Text();
                  }),
              "");
}

TEST(DiskFullTest, WriteToFullDeviceFails)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    host::File file;
    ASSERT_EQ(OpenAs(QStringLiteral("/dev/full"), CreateSharingRead, file), 0);
    // The device accepts the open but answers each write with ENOSPC, which maps to 112. The count
    // starts at 1 to show that a failed write sets it to 0.
    std::uint32_t written = 1;
    EXPECT_EQ(host::WriteFile(file, "0123456789", 10, written), 112);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(host::CloseFile(file), 0);
}

TEST_F(HostFileTest, AccessRefusedToUnprivilegedProcess)
{
    WriteBytes("readonly", "0123456789");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("readonly")).constData(), 0444), 0);
    ASSERT_TRUE(QDir(FolderPath()).mkdir("locked"));
    // Must be written before the chmod below, which takes away the right to add files to the
    // folder.
    WriteBytes("locked/file", "x");
    const QByteArray locked = QFile::encodeName(Path("locked"));
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);

    const struct {
        const char *Label;
        // Each call is stored here and runs later inside the child, after privileges are dropped.
        // What it captures by reference must therefore outlive the loop below.
        std::function<std::int32_t()> Call;
        std::int32_t Code;
    } cases[] = {
        {"read-only file for update",
         [&] {
             host::File file;
             return OpenAs(Path("readonly"), UpdateSharingAll, file);
         },
         5},
        {"read-only file recreated",
         [&] {
             host::File file;
             return OpenAs(Path("readonly"), CreateSharingRead, file);
         },
         5},
        {"read-only file for reading",
         [&] {
             host::File file;
             return OpenAs(Path("readonly"), ReadSharingRead, file);
         },
         0},
        {"delete in a folder without write permission",
         [&] { return host::DeleteFile(Path("locked/file")); }, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        // Root passes over permission bits, so the calls run as an unprivileged user. If
        // privileges cannot be dropped, the results would mean nothing and the test is skipped.
        const std::string report =
            RunUnprivileged([&] { return Report().Check("code", c.Call(), c.Code).Text(); });
        if (report == CannotDropPrivileges)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
    }
    // Checked from the parent after the refusals: a create that emptied the file before failing
    // would leave 0 bytes here.
    EXPECT_EQ(QFileInfo(Path("readonly")).size(), 10);
    EXPECT_TRUE(QFileInfo::exists(Path("locked/file")));
}

// The desktop's read-only attribute binds everyone: a file with no write permission bit is not
// opened for writing, emptied or deleted, by root no more than by anyone else.
TEST_F(HostFileTest, FileWithoutWritePermissionIsReadOnlyForEveryone)
{
    const QByteArray readonly = QFile::encodeName(Path("readonly"));
    // POSIX alone would not give these results: root may open a file of mode 0444 for writing, and
    // deletion depends on the folder, not on the mode of the file. The file layer has to look at
    // the permission bits itself.
    const struct {
        const char *Label;
        std::function<std::int32_t()> Call;
        std::int32_t Code;
    } cases[] = {
        {"for update",
         [&] {
             host::File file;
             const std::int32_t code = OpenAs(Path("readonly"), UpdateSharingAll, file);
             const std::int32_t closed = CloseIfOpen(file);
             // The code of the open takes precedence, and the code of the close counts only when
             // the open passed. Closing first keeps an unexpected success from leaving the file
             // open behind the case.
             return code != 0 ? code : closed;
         },
         5},
        {"created over",
         [&] {
             host::File file;
             const std::int32_t code = OpenAs(Path("readonly"), CreateSharingRead, file);
             const std::int32_t closed = CloseIfOpen(file);
             return code != 0 ? code : closed;
         },
         5},
        {"deleted", [&] { return host::DeleteFile(Path("readonly")); }, 5},
        {"for reading",
         [&] {
             host::File file;
             const std::int32_t code = OpenAs(Path("readonly"), ReadSharingRead, file);
             const std::int32_t closed = CloseIfOpen(file);
             return code != 0 ? code : closed;
         },
         0},
    };
    for (const TestUser &user : EveryUser()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(user.Label) + ", " + c.Label);
            WriteBytes("readonly", "0123456789");
            ASSERT_EQ(::chmod(readonly.constData(), 0444), 0);
            const std::string report =
                user.Run([&] { return Report().Check("code", c.Call(), c.Code).Text(); });
            if (report == CannotDropPrivileges)
                GTEST_SKIP() << report;
            EXPECT_EQ(report, "");
            // Covers both kinds of damage: an emptied file has size 0, and QFileInfo also gives 0
            // for a file that was deleted.
            EXPECT_EQ(QFileInfo(Path("readonly")).size(), 10);
            // Gives back the write permission, without which an ordinary user could not rewrite
            // the file at the start of the next round.
            ASSERT_EQ(::chmod(readonly.constData(), 0644), 0);
        }
    }
}

// A file the open makes itself is not read-only, whatever mode the process's umask gives it.
TEST_F(HostFileTest, FileCreatedUnderAStrictUmaskOpensForWriting)
{
    // A umask of 0277 strips each write bit, so a requested mode of 0666 would end up as 0400. A
    // read-only check made after creation would then refuse the new file with 5. The umask is
    // process-wide, so it is changed in a child.
    EXPECT_EQ(RunInChild([&]() -> std::string {
                  ::umask(0277);
                  host::File file;
                  std::uint32_t written = 0;
                  Report report;
                  report.Check("open", OpenAs(Path("new"), CreateSharingRead, file), 0);
                  report.Check("write", host::WriteFile(file, "abc", 3, written), 0);
                  report.Check("close", host::CloseFile(file), 0);
                  report.Check("size", QFileInfo(Path("new")).size(), 3);
                  return report.Text();
              }),
              "");
}

}  // namespace
