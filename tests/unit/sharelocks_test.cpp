// The sharing rules between processes, at the level of the host's file calls: the opens of another
// process meet the same rules as a second open in this one, and where the file system keeps no
// locks nothing is refused for it.
#include "hosterrors.h"
#include "hostfile.h"

#include "childprocess.h"
#include "descriptortable.h"
#include "faultinjector.h"
#include "openmodes.h"
#include "otherprocess.h"
#include "scratchfolder.h"
#include "unprivileged.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether two opens stand in each other's way. Every open lets others read, so they do only when
// one of them writes and the other lets others only read.
bool Conflicts(const OpenMode &first, const OpenMode &second)
{
    const auto writes = [](const OpenMode &mode) { return mode.AccessAsked != host::Access::Read; };
    const auto deniesWriting = [](const OpenMode &mode) {
        return mode.SharingAllowed == host::Share::Read;
    };
    return (writes(first) && deniesWriting(second)) || (writes(second) && deniesWriting(first));
}

// The file open as `mode` until the process ends: the first step of another process.
std::int32_t OpenAndKeep(const QString &name, const OpenMode &mode)
{
    static host::File kept;
    return OpenAs(name, mode, kept);
}

#if defined(__x86_64__)
constexpr std::uint32_t AuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t AuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t AuditArch = 0;
#endif

// Makes every fcntl call with one of `commands` fail with `error` in this process from now on, as
// on a file system that keeps no such locks. Returns false where the kernel does not allow it.
bool RefuseLockCalls(const std::vector<int> &commands, int error)
{
    if (AuditArch == 0)
        return false;
    const auto count = std::uint8_t(commands.size());
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AuditArch, 0, std::uint8_t(count + 3)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, std::uint8_t(count + 1)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
    };
    for (std::uint8_t i = 0; i < count; ++i)
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, std::uint32_t(commands[i]),
                                  std::uint8_t(count - i), 0));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA)));
    const sock_fprog program = {std::uint16_t(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A lock over the whole file, as other programs take one: it is taken on a descriptor of its own
// and kept until the process ends. Take returns 0 or the errno of the refusal.
struct ForeignLock {
    const char *Label;
    int (*Take)(const char *path);
};

int TakeFcntlLock(const char *path, int command, short type)
{
    const int fd = ::open(path, type == F_RDLCK ? O_RDONLY : O_RDWR);
    if (fd == -1)
        return errno;
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, command, &lock) == 0 ? 0 : errno;
}

const ForeignLock ForeignLocks[] = {
    {"lockf",
     [](const char *path) {
         const int fd = ::open(path, O_RDWR);
         return fd == -1 ? errno : ::lockf(fd, F_TLOCK, 0) == 0 ? 0 : errno;
     }},
    {"fcntl, shared", [](const char *path) { return TakeFcntlLock(path, F_SETLK, F_RDLCK); }},
    {"fcntl, exclusive", [](const char *path) { return TakeFcntlLock(path, F_SETLK, F_WRLCK); }},
    {"open file description lock, exclusive",
     [](const char *path) { return TakeFcntlLock(path, F_OFD_SETLK, F_WRLCK); }},
};

// A small tmpfs, or with MS_BIND the file `source`, mounted at `point` while it lives.
class Mount {
public:
    Mount(QByteArray point, const char *type, const char *source, unsigned long flags)
        : point_(std::move(point))
    {
        made_ = ::mount(source ? source : "videoteka-test", point_.constData(), type, flags,
                        type ? "size=1m" : nullptr)
                == 0;
    }
    ~Mount()
    {
        if (made_)
            ::umount2(point_.constData(), MNT_DETACH);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool IsMade() const { return made_; }

private:
    QByteArray point_;
    bool made_ = false;
};

// A fresh folder that `nobody` can reach, holding the 10-byte file "shared".
class ShareLocksTest : public testing::Test, protected ScratchFolder {
protected:
    ShareLocksTest() : ScratchFolder(Reach::Everyone) {}

    void SetUp() override
    {
        ASSERT_TRUE(IsValid());
        Reset();
    }

    void Reset() const { WriteBytes("shared", "0123456789"); }

    QByteArray Encoded(const QString &name) const { return QFile::encodeName(Path(name)); }

    // A folder with these permissions, whatever the umask.
    void MakeFolder(const QString &name, mode_t mode) const
    {
        ASSERT_EQ(::mkdir(Encoded(name).constData(), mode), 0);
        ASSERT_EQ(::chmod(Encoded(name).constData(), mode), 0);
    }
};

// For every pair of opens: the second open in this process while the first is open in another
// gives the answer it gives while the first is open in this process, and the rule of Conflicts.
TEST_F(ShareLocksTest, AnotherProcessMeetsTheRulesOfThisOne)
{
    const QString shared = Path("shared");
    for (const OpenMode &first : EveryAccessAndSharing) {
        for (const OpenMode &second : EveryAccessAndSharing) {
            SCOPED_TRACE(std::string(first.Label) + " then " + second.Label);
            const std::int32_t expected =
                Conflicts(first, second) ? host::SharingViolation : host::NoError;

            host::File mine;
            host::File again;
            ASSERT_EQ(OpenAs(shared, first, mine), 0);
            EXPECT_EQ(OpenAs(shared, second, again), expected) << "in this process";
            EXPECT_EQ(CloseIfOpen(again), 0);
            EXPECT_EQ(host::CloseFile(mine), 0);

            OtherProcess other([&] { return OpenAndKeep(shared, first); });
            ASSERT_EQ(other.FirstResult(), 0);
            EXPECT_EQ(OpenAs(shared, second, again), expected) << "first open in another process";
            EXPECT_EQ(CloseIfOpen(again), 0);
            EXPECT_EQ(other.Finish(), 0);
            EXPECT_EQ(OpenAs(shared, second, again), 0) << "after the other process";
            EXPECT_EQ(CloseIfOpen(again), 0);
            EXPECT_EQ(ReadBytes("shared"), "0123456789");
        }
    }
}

TEST_F(ShareLocksTest, DeleteWaitsForEveryOpenOfAnotherProcess)
{
    const QString shared = Path("shared");
    ASSERT_EQ(
        ::link(QFile::encodeName(shared).constData(), QFile::encodeName(Path("link")).constData()),
        0);
    ASSERT_EQ(::symlink("shared", QFile::encodeName(Path("symlink")).constData()), 0);
    for (const OpenMode &mode : EveryAccessAndSharing) {
        SCOPED_TRACE(mode.Label);
        OtherProcess other([&] { return OpenAndKeep(shared, mode); });
        ASSERT_EQ(other.FirstResult(), 0);
        EXPECT_EQ(host::DeleteFile(shared), host::SharingViolation);
        EXPECT_EQ(host::DeleteFile(Path("link")), host::SharingViolation) << "another name";
        EXPECT_TRUE(QFileInfo::exists(shared));
        EXPECT_TRUE(QFileInfo::exists(Path("link")));
        EXPECT_EQ(other.Finish(), 0);
    }
    // A symbolic link is an entry of its own: deleting it leaves its target and the target's opens.
    OtherProcess other([&] { return OpenAndKeep(shared, WriteSharingRead); });
    ASSERT_EQ(other.FirstResult(), 0);
    EXPECT_EQ(host::DeleteFile(Path("symlink")), 0);
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(host::DeleteFile(Path("link")), 0);
    EXPECT_EQ(host::DeleteFile(shared), 0);
    EXPECT_FALSE(QFileInfo::exists(shared));
}

// A file its user may write but not read: the marks are held and asked in the folder, so another
// open for writing and the delete are still refused.
TEST_F(ShareLocksTest, FileThatCannotBeReadIsStillShared)
{
    const QString shared = Path("shared");
    const QByteArray name = QFile::encodeName(shared);
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(name.constData(), UnprivilegedUser, UnprivilegedGroup), 0);
    }
    ASSERT_EQ(::chmod(name.constData(), 0200), 0);
    OtherProcess other([&]() -> std::int32_t {
        if (!BecomeUnprivileged())
            return -2;
        return OpenAndKeep(shared, WriteSharingRead);
    });
    const std::int32_t first = other.FirstResult();
    if (first == -2)
        GTEST_SKIP() << CannotDropPrivileges;
    ASSERT_EQ(first, 0);
    const std::string report = RunUnprivileged([&] {
        host::File file;
        Report result;
        result.Check("second writer", OpenAs(shared, WriteSharingRead, file),
                     host::SharingViolation);
        result.Check("reader", OpenAs(shared, ReadSharingRead, file), host::AccessDenied);
        result.Check("delete", host::DeleteFile(shared), host::SharingViolation);
        return result.Text();
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(other.Finish(), 0);
    EXPECT_EQ(RunUnprivileged([&] {
                  host::File file;
                  Report result;
                  result.Check("writer once alone", OpenAs(shared, WriteSharingRead, file), 0);
                  result.Check("close", host::CloseFile(file), 0);
                  result.Check("delete once alone", host::DeleteFile(shared), 0);
                  return result.Text();
              }),
              "");
}

// Copies run by different users: a user who may not read a file another process has open still
// may not delete it, whichever name in whichever folder the other process opened it by.
TEST_F(ShareLocksTest, UserWhoCannotReadAnOpenFileMayNotDeleteIt)
{
    const auto makeLink = [this](const char *target, const QString &name) {
        ASSERT_EQ(::symlink(target, Encoded(name).constData()), 0);
    };
    const auto moveName = [this](const QString &from, const QString &to) {
        ASSERT_EQ(::rename(Encoded(from).constData(), Encoded(to).constData()), 0);
    };
    MakeFolder("elsewhere", 0777);
    const struct {
        const char *Label;
        const char *Opened;
        std::function<void()> Before;  // makes the name that is opened
        std::function<void()> After;   // runs while the file is open
    } cases[] = {
        {"its name", "shared", [] {}, [] {}},
        {"a hard link in the folder", "link",
         [this] {
             ASSERT_EQ(::link(Encoded("shared").constData(), Encoded("link").constData()), 0);
         },
         [] {}},
        {"a symbolic link in another folder", "elsewhere/link",
         [&] { makeLink("../shared", "elsewhere/link"); }, [] {}},
        {"a chain of relative symbolic links", "chain",
         [&] {
             makeLink("../shared", "elsewhere/link");
             makeLink("elsewhere/link", "chain");
         },
         [] {}},
        {"another name, renamed in the folder while open", "before",
         [&] { moveName("shared", "before"); }, [&] { moveName("before", "shared"); }},
    };
    const auto deleteAsOtherUser = [this](std::int32_t expected) {
        return RunUnprivileged([&] {
            Report report;
            report.Check("delete", host::DeleteFile(Path("shared")), expected);
            return report.Text();
        });
    };
    for (const auto &c : cases) {
        for (const OpenMode &mode : EveryAccessAndSharing) {
            SCOPED_TRACE(std::string(c.Label) + ", " + mode.Label);
            Reset();
            ASSERT_EQ(::chmod(Encoded("shared").constData(), 0600), 0);
            c.Before();
            OtherProcess other([&] { return OpenAndKeep(Path(c.Opened), mode); });
            ASSERT_EQ(other.FirstResult(), 0);
            c.After();
            EXPECT_EQ(deleteAsOtherUser(host::SharingViolation), "");
            EXPECT_EQ(ReadBytes("shared"), "0123456789");
            EXPECT_EQ(other.Finish(), 0);
            for (const char *name : {"link", "elsewhere/link", "chain"})
                ::unlink(Encoded(name).constData());
        }
    }
    EXPECT_EQ(deleteAsOtherUser(0), "") << "with the file open nowhere";
    EXPECT_FALSE(QFileInfo::exists(Path("shared")));
}

// A folder its user may search and write but not read, as a home folder of mode 0711 is to the
// others: what the permissions allow is not refused for the sharing, and the rules hold between
// processes that cannot read the folder, through marks on the file itself.
TEST_F(ShareLocksTest, FolderThatCanOnlyBeSearchedKeepsTheRulesOnTheFile)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can run the check as another user";
    MakeFolder("closed", 0733);
    const QString file = Path("closed/file");
    WriteBytes("closed/file", "0123456789");
    ASSERT_EQ(::chmod(Encoded("closed/file").constData(), 0666), 0);
    EXPECT_EQ(RunUnprivileged([&] {
                  Report report;
                  host::File opened;
                  for (const OpenMode &mode : EveryAccessAndSharing) {
                      report.Check(mode.Label, OpenAs(file, mode, opened), 0);
                      report.Check("close", CloseIfOpen(opened), 0);
                  }
                  report.Check("create", OpenAs(Path("closed/new"), CreateSharingRead, opened), 0);
                  report.Check("close", host::CloseFile(opened), 0);
                  report.Check("delete", host::DeleteFile(Path("closed/new")), 0);
                  return report.Text();
              }),
              "");
    EXPECT_FALSE(QFileInfo::exists(Path("closed/new")));

    for (const OpenMode &first : EveryAccessAndSharing) {
        OtherProcess other([&]() -> std::int32_t {
            if (!BecomeUnprivileged())
                return -2;
            return OpenAndKeep(file, first);
        });
        const std::int32_t opened = other.FirstResult();
        if (opened == -2)
            GTEST_SKIP() << CannotDropPrivileges;
        ASSERT_EQ(opened, 0) << first.Label;
        EXPECT_EQ(RunUnprivileged([&] {
                      Report report;
                      for (const OpenMode &second : EveryAccessAndSharing) {
                          host::File again;
                          report.Check(second.Label, OpenAs(file, second, again),
                                       Conflicts(first, second) ? host::SharingViolation
                                                                : host::NoError);
                          report.Check("close", CloseIfOpen(again), 0);
                      }
                      report.Check("delete", host::DeleteFile(file), host::SharingViolation);
                      return report.Text();
                  }),
                  "")
            << "first open: " << first.Label;
        EXPECT_EQ(other.Finish(), 0);
    }
    EXPECT_EQ(ReadBytes("closed/file"), "0123456789");
    EXPECT_EQ(RunUnprivileged([&] {
                  Report report;
                  report.Check("delete once open nowhere", host::DeleteFile(file), 0);
                  return report.Text();
              }),
              "");
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A process that runs short of descriptors or memory while it marks an open on the file itself
// cannot keep the sharing rules: the open fails with the shortage, never goes on unmarked.
TEST_F(ShareLocksTest, ShortageInASearchOnlyFolderFailsTheOpen)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can run the check as another user";
    MakeFolder("closed", 0733);
    const QString file = Path("closed/file");
    WriteBytes("closed/file", "0123456789");
    ASSERT_EQ(::chmod(Encoded("closed/file").constData(), 0666), 0);
    for (const int shortage : {EMFILE, ENFILE, ENOMEM}) {
        SCOPED_TRACE(shortage);
        const std::string report = RunUnprivileged([&] {
            Report checks;
            FaultInjector injector;
            host::File opened;
            injector.Start();
            checks.Check("open", OpenAs(file, ReadSharingRead, opened), 0);
            injector.Stop();
            checks.Check("close", CloseIfOpen(opened), 0);
            // The last open of the clean run is the file's second descriptor, for its marks.
            const std::vector<SystemCall> &calls = injector.Trace();
            const auto last = std::find(calls.rbegin(), calls.rend(), SystemCall::Open);
            checks.Check("an open to mark", last != calls.rend());
            const auto index = static_cast<std::size_t>(calls.rend() - last - 1);
            injector.Start({{index, shortage}});
            checks.Check("short", OpenAs(file, ReadSharingRead, opened),
                         host::CodeFromErrno(shortage));
            injector.Stop();
            checks.Check("close", CloseIfOpen(opened), 0);
            return checks.Text();
        });
        if (report == CannotDropPrivileges)
            GTEST_SKIP() << report;
        EXPECT_EQ(report, "");
    }
}

// A file directly in the root folder: its entry's folder is "/", never "".
TEST_F(ShareLocksTest, FileDirectlyInTheRootFolderOpensAndDeletes)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can make a folder the root folder";
    const std::string folder = QFile::encodeName(FolderPath()).toStdString();
    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  if (::chroot(folder.c_str()) != 0 || ::chdir("/") != 0)
                      return std::string("cannot enter the folder as the root folder");
                  const int made = ::open("/film.dat", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                  report.Check("made", made >= 0);
                  ::close(made);
                  for (const OpenMode &mode : EveryAccessAndSharing) {
                      host::File opened;
                      report.Check(mode.Label, OpenAs("/film.dat", mode, opened), 0);
                      report.Check("close", CloseIfOpen(opened), 0);
                  }
                  report.Check("delete", host::DeleteFile(QStringLiteral("/film.dat")), 0);
                  return report.Text();
              }),
              "");
}

// A file of another device bound into the folder over a name, with the inode number of a file of
// the folder's own device: the two are different files, and an open of one never stands in the way
// of the other, in this process or from another.
TEST_F(ShareLocksTest, FilesOfTwoDevicesWithOneInodeNumberAreTwoFiles)
{
    MakeFolder("x", 0755);
    MakeFolder("t", 0755);
    const Mount x(Encoded("x"), "tmpfs", nullptr, 0);
    if (!x.IsMade())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const Mount t(Encoded("t"), "tmpfs", nullptr, 0);
    ASSERT_TRUE(t.IsMade());

    // Fresh file systems number their files alike: made in the same order, they meet.
    for (const char *name : {"x/exemple.text", "x/films.dat", "t/zz"})
        WriteBytes(name, name[0] == 't' ? QByteArray(3 * 72, 'z') : QByteArray());
    struct stat note;
    struct stat bound;
    ASSERT_EQ(::stat(Encoded("x/exemple.text").constData(), &note), 0);
    ASSERT_EQ(::stat(Encoded("t/zz").constData(), &bound), 0);
    if (note.st_ino != bound.st_ino)
        GTEST_SKIP() << "the two file systems numbered their files apart";
    const Mount bind(Encoded("x/films.dat"), nullptr, Encoded("t/zz").constData(), MS_BIND);
    ASSERT_TRUE(bind.IsMade()) << std::strerror(errno);

    const QString notePath = Path("x/exemple.text");
    const QString filmsPath = Path("x/films.dat");
    host::File writer;
    host::File reader;
    ASSERT_EQ(OpenAs(notePath, CreateSharingRead, writer), 0);
    EXPECT_EQ(OpenAs(filmsPath, UpdateSharingAll, reader), 0) << "in this process";
    EXPECT_EQ(CloseIfOpen(reader), 0);
    EXPECT_EQ(host::CloseFile(writer), 0);

    OtherProcess other([&] { return OpenAndKeep(notePath, CreateSharingRead); });
    ASSERT_EQ(other.FirstResult(), 0);
    EXPECT_EQ(OpenAs(filmsPath, UpdateSharingAll, reader), 0) << "from another process";
    EXPECT_EQ(CloseIfOpen(reader), 0);
    EXPECT_EQ(OpenAs(notePath, UpdateSharingAll, reader), host::SharingViolation)
        << "the note file itself is still guarded";
    EXPECT_EQ(other.Finish(), 0);
}

// Another program's lock on the file is not an open of it: while it holds one over the whole
// file, every open and the delete are admitted, as "Открыть файл" and "Добавить запись" are.
TEST_F(ShareLocksTest, LockOfAnotherProgramRefusesNoOpen)
{
    const QString shared = Path("shared");
    for (const ForeignLock &lock : ForeignLocks) {
        SCOPED_TRACE(lock.Label);
        Reset();
        OtherProcess other([&] { return lock.Take(Encoded("shared").constData()); });
        ASSERT_EQ(other.FirstResult(), 0);
        for (const OpenMode &mode : EveryAccessAndSharing) {
            host::File file;
            EXPECT_EQ(OpenAs(shared, mode, file), 0) << mode.Label;
            EXPECT_EQ(CloseIfOpen(file), 0) << mode.Label;
        }
        EXPECT_EQ(host::DeleteFile(shared), 0);
        EXPECT_EQ(other.Finish(), 0);
    }
}

// The reverse: while the file is open here in any way, another program's lock over the whole file
// is granted.
TEST_F(ShareLocksTest, OpenFileRefusesNoLockOfAnotherProgram)
{
    for (const ForeignLock &lock : ForeignLocks) {
        for (const OpenMode &mode : EveryAccessAndSharing) {
            SCOPED_TRACE(std::string(lock.Label) + ", " + mode.Label);
            host::File file;
            ASSERT_EQ(OpenAs(Path("shared"), mode, file), 0);
            OtherProcess other([&] { return lock.Take(Encoded("shared").constData()); });
            EXPECT_EQ(other.FirstResult(), 0) << "errno of the refused lock";
            EXPECT_EQ(other.Finish(), 0);
            EXPECT_EQ(host::CloseFile(file), 0);
        }
    }
}

// An open holds its marks on a descriptor of the file's folder of its own, which goes with the file
// whether the open is admitted or refused.
TEST_F(ShareLocksTest, OpenForWritingOnlyLeavesNoDescriptorBehind)
{
    const int before = OpenDescriptorCount();
    const OpenMode &writer = WriteSharingRead;
    for (const OpenMode &mode : EveryAccessAndSharing) {
        SCOPED_TRACE(mode.Label);
        if (!Conflicts(mode, writer))
            continue;
        OtherProcess other([&] { return OpenAndKeep(Path("shared"), mode); });
        ASSERT_EQ(other.FirstResult(), 0);
        const int withOther = OpenDescriptorCount();
        host::File refused;
        EXPECT_EQ(OpenAs(Path("shared"), writer, refused), host::SharingViolation);
        EXPECT_EQ(OpenDescriptorCount(), withOther);
        EXPECT_EQ(other.Finish(), 0);
    }
    host::File file;
    ASSERT_EQ(OpenAs(Path("shared"), writer, file), 0);
    EXPECT_EQ(host::CloseFile(file), 0);
    EXPECT_EQ(host::DeleteFile(Path("shared")), 0);
    EXPECT_EQ(OpenDescriptorCount(), before);
}

// Where the file system keeps no locks, an open or a delete is never refused for that, the rules
// still hold between the opens of one process, and no half-taken lock is left to stand against
// another process.
TEST_F(ShareLocksTest, FileSystemWithoutLocksKeepsTheRulesOfOneProcess)
{
    const QString shared = Path("shared");
    const struct {
        const char *Label;
        std::vector<int> Commands;
        int Error;
    } cases[] = {
        {"no locks at all", {F_OFD_SETLK, F_OFD_GETLK}, ENOLCK},
        {"offsets out of range", {F_OFD_SETLK, F_OFD_GETLK}, EINVAL},
        {"operation not supported", {F_OFD_SETLK, F_OFD_GETLK}, EOPNOTSUPP},
        {"locks taken, questions refused", {F_OFD_GETLK}, ENOLCK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Label);
        Reset();
        // Opened by a process whose locks fail: it holds none, so another process is admitted.
        OtherProcess unlocked([&]() -> std::int32_t {
            if (!RefuseLockCalls(c.Commands, c.Error))
                return -2;
            return OpenAndKeep(shared, UpdateSharingRead);
        });
        const std::int32_t first = unlocked.FirstResult();
        if (first == -2)
            GTEST_SKIP() << "no seccomp filters here";
        ASSERT_EQ(first, 0);
        host::File file;
        EXPECT_EQ(OpenAs(shared, WriteSharingRead, file), 0) << "nothing held by the other process";
        EXPECT_EQ(CloseIfOpen(file), 0);
        EXPECT_EQ(unlocked.Finish(), 0);

        // Opened by a process whose locks work: the unlocked one neither sees it nor is refused.
        OtherProcess locked([&] { return OpenAndKeep(shared, WriteSharingRead); });
        ASSERT_EQ(locked.FirstResult(), 0);
        EXPECT_EQ(RunInChild([&] {
                      if (!RefuseLockCalls(c.Commands, c.Error))
                          return std::string("no filter");
                      host::File writer;
                      host::File reader;
                      Report report;
                      report.Check("open", OpenAs(shared, WriteSharingRead, writer), 0);
                      report.Check("second open of this process",
                                   OpenAs(shared, ReadSharingRead, reader), host::SharingViolation);
                      report.Check("delete while this process has it open",
                                   host::DeleteFile(shared), host::SharingViolation);
                      report.Check("close", host::CloseFile(writer), 0);
                      report.Check("delete", host::DeleteFile(shared), 0);
                      return report.Text();
                  }),
                  "");
        EXPECT_EQ(locked.Finish(), 0);
    }
}

// A host with no descriptor to spare for the sharing checks cannot keep the sharing, so it refuses
// what it cannot check, as the desktop does: the open, which checks through a descriptor of the
// file's folder besides its own, and the delete, which checks through one of the folder, fail with
// TooManyOpenFiles, leave the file as it was and keep no descriptor. One descriptor more lets each
// through.
TEST_F(ShareLocksTest, NoDescriptorLeftForTheChecksIsTooManyOpenFiles)
{
    const QString shared = Path("shared");
    EXPECT_EQ(RunInChild([&]() -> std::string {
                  const int before = OpenDescriptorCount();
                  host::File file;
                  Report report;
                  {
                      const FullDescriptorTable roomForOne(1);
                      if (!roomForOne.IsFull())
                          return "cannot lower the limit";
                      report.Check("open for writing, room for one",
                                   OpenAs(shared, WriteSharingRead, file), host::TooManyOpenFiles);
                      report.Check("handle null", file.IsNull());
                  }
                  {
                      const FullDescriptorTable noRoom;
                      report.Check("delete, no room", host::DeleteFile(shared),
                                   host::TooManyOpenFiles);
                  }
                  {
                      const FullDescriptorTable roomForTwo(2);
                      report.Check("open for writing, room for two",
                                   OpenAs(shared, WriteSharingRead, file), 0);
                      report.Check("close", host::CloseFile(file), 0);
                  }
                  report.Check("descriptors", OpenDescriptorCount(), before);
                  report.Check("file kept whole", ReadBytes("shared") == "0123456789");
                  {
                      const FullDescriptorTable roomForOne(1);
                      report.Check("delete, room for one", host::DeleteFile(shared), 0);
                  }
                  report.Check("file gone", !QFileInfo::exists(shared));
                  return report.Text();
              }),
              "");
}

}  // namespace
