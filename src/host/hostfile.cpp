#include "hostfile.h"

#include "descriptors.h"
#include "filenamebytes.h"
#include "filesignals.h"
#include "hosterrors.h"
#include "sharelocks.h"
#include "sharingtable.h"
#include "systemcalls.h"
#include "waitlimit.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <libgen.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

namespace host {
namespace {

static_assert(sizeof(off_t) == 8, "sizes and positions need 64-bit file offsets");

using Clock = std::chrono::steady_clock;

// How long one read or write may wait for a pipe or device that takes or gives nothing: the
// window does not answer meanwhile.
std::chrono::milliseconds WaitLimitNow{3000};

void EnsureFileSignalsIgnored()
{
    static const bool ignored = (IgnoreFileSignals(), true);
    (void)ignored;
}

// How often a waiting read or write calls the wait tick.
constexpr std::chrono::milliseconds WaitTickInterval{100};

void (*WaitTick)() = nullptr;

// Waits until the descriptor is ready for `events`, up to the deadline, which the first wait of
// a call sets. Ready also means that the other end has gone: the call then says so itself.
std::int32_t WaitUntilReady(int fd, short events, std::optional<Clock::time_point> &deadline)
{
    if (!deadline)
        deadline = Clock::now() + WaitLimitNow;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0)
            return Timeout;
        pollfd wanted{fd, events, 0};
        const int ready = Calls().Poll(
            &wanted, 1, static_cast<int>(std::min<std::int64_t>(left, WaitTickInterval.count())));
        if (ready > 0)
            return NoError;
        if (ready == -1 && errno != EINTR)
            return CodeFromErrno(errno);
        if (WaitTick)
            WaitTick();
    }
}

// The file system's bytes for a name, escaped bytes as themselves (host/filenamebytes.h). A name
// holding U+0000, or a character the file system's encoding cannot represent, would name some
// other file, so it is refused.
std::int32_t EncodeName(const QString &name, QByteArray &path)
{
    std::optional<QByteArray> bytes = FileNameBytes(name);
    if (!bytes)
        return InvalidName;
    path = std::move(*bytes);
    return NoError;
}

// POSIX reports a missing file and a missing directory on the way to it alike (ENOENT); the
// desktop tells them apart, so look at the directory the name points into. A directory removed
// while still in use, such as the current one, answers stat with no links left: it is as missing
// as one that was never there.
std::int32_t CodeForPath(int error, const QByteArray &path)
{
    if (error != ENOENT)
        return CodeFromErrno(error);
    std::string copy = path.toStdString();  // dirname may write into its argument
    struct stat status;
    if (Calls().Stat(::dirname(copy.data()), &status) == 0)
        return S_ISDIR(status.st_mode) && status.st_nlink > 0 ? FileNotFound : PathNotFound;
    // A directory that cannot be looked at may well be there: the file's own absence stands,
    // unless the look failed for want of memory or descriptors, which is then the answer.
    if (errno == ENOMEM || errno == EMFILE || errno == ENFILE)
        return CodeFromErrno(errno);
    return errno == ENOENT || errno == ENOTDIR ? PathNotFound : FileNotFound;
}

int OpenFlags(Access access)
{
    // Non-blocking, so that neither the open nor a read or write of a FIFO or device without a
    // partner hangs the window; a regular file ignores it.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (access) {
    case Access::Read:
        flags |= O_RDONLY;
        break;
    case Access::Write:
        flags |= O_WRONLY;
        break;
    case Access::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    return flags;
}

// Opens an existing file or, for CreateAlways, makes a missing one, or makes a new one alone;
// `created` tells which, since only a file that was there before can be read-only. No O_TRUNC: the
// file is emptied only after the checks have let the open through. Returns -1 with errno set on
// failure.
int OpenPath(const QByteArray &path, int flags, Disposition disposition, bool &created)
{
    created = false;
    const auto open = [&](int more) {
        return RetryOnInterrupt([&] { return Calls().Open(path.constData(), flags | more, 0666); });
    };
    if (disposition == Disposition::CreateNew) {
        const int made = open(O_CREAT | O_EXCL);
        created = made != -1;
        return made;
    }
    const int existing = open(0);
    if (existing != -1 || errno != ENOENT || disposition != Disposition::CreateAlways)
        return existing;
    const int made = open(O_CREAT | O_EXCL);
    if (made != -1 || errno != EEXIST) {
        created = made != -1;
        return made;
    }
    // Another process made it in between, or the name is a link to a file not there yet.
    return open(O_CREAT);
}

// A file that nobody may write counts as read-only, as the desktop's read-only attribute does:
// it is not written, emptied or deleted, whoever runs the program, root included.
bool IsReadOnly(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The checks between a successful open() and a usable handle; a failure leaves the sharing
// table as it was and holds no lock.
std::int32_t AdmitOpen(int fd, const char *path, Access access, Share share,
                       Disposition disposition, bool created, FileIdentity &identity,
                       int &lockHolder, bool &regular)
{
    struct stat status;
    if (Calls().Fstat(fd, &status) != 0)
        return CodeFromErrno(errno);
    regular = S_ISREG(status.st_mode);
    // Linux opens a directory for reading; the desktop refuses it.
    if (S_ISDIR(status.st_mode))
        return AccessDenied;
    if (access != Access::Read && !created && IsReadOnly(status.st_mode))
        return AccessDenied;
    identity = FileIdentity{status.st_dev, status.st_ino};
    if (!ProcessSharingTable().TryEnter(identity, access, share))
        return SharingViolation;
    if (S_ISREG(status.st_mode)) {
        if (const std::int32_t code = LockForOpen(path, fd, identity, access, share, lockHolder)) {
            ProcessSharingTable().Leave(identity, access, share);
            return code;
        }
    }
    if (disposition == Disposition::CreateAlways && !created && S_ISREG(status.st_mode)
        && RetryOnInterrupt([fd] { return Calls().Ftruncate(fd, 0); }) == -1) {
        const int error = errno;
        ProcessSharingTable().Leave(identity, access, share);
        if (lockHolder >= 0) {
            Calls().Close(lockHolder);
            lockHolder = -1;
        }
        return CodeFromErrno(error);
    }
    return NoError;
}

}  // namespace

std::int32_t OpenFile(const QString &name, Access access, Share share, Disposition disposition,
                      File &file)
{
    file = File();
    EnsureFileSignalsIgnored();
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    bool created = false;
    const int opened = OpenPath(path, OpenFlags(access), disposition, created);
    if (opened == -1)
        return CodeForPath(errno, path);
    const int fd = AboveStandardStreams(opened);
    std::int32_t code = fd == -1 ? CodeFromErrno(errno) : NoError;
    FileIdentity identity;
    int lockHolder = -1;
    bool regular = false;
    if (code == NoError)
        code = AdmitOpen(fd, path.constData(), access, share, disposition, created, identity,
                         lockHolder, regular);
    if (code != NoError) {
        if (fd != -1)
            Calls().Close(fd);
        // A failed create leaves no new file behind.
        if (created)
            Calls().Unlink(path.constData());
        return code;
    }
    file.fd_ = fd;
    file.shared_ = true;
    file.identity_ = identity;
    file.access_ = access;
    file.share_ = share;
    file.lockHolder_ = lockHolder;
    file.regular_ = regular;
    return NoError;
}

std::int32_t OpenStandardInput(File &file)
{
    file = File();
    EnsureFileSignalsIgnored();
    struct stat status;
    if (Calls().Fstat(STDIN_FILENO, &status) != 0)
        return errno == EBADF ? NoError : CodeFromErrno(errno);
    if (!S_ISREG(status.st_mode))
        return NoError;
    // One that cannot be read serves no better than none.
    const int flags = Calls().Fcntl(STDIN_FILENO, F_GETFL, 0);
    if (flags == -1)
        return CodeFromErrno(errno);
    if ((flags & O_ACCMODE) == O_WRONLY)
        return NoError;
    // A descriptor of its own, so that closing the handle never closes the standard input, and
    // above the standard streams, so that a warning written while the standard error is closed
    // never lands in the file.
    const int fd = Calls().Fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (fd == -1)
        return CodeFromErrno(errno);
    // Record 0 first, wherever the standard input was left.
    if (Calls().Lseek(fd, 0, SEEK_SET) == -1) {
        const int error = errno;
        Calls().Close(fd);
        return CodeFromErrno(error);
    }
    file.fd_ = fd;
    file.position_ = 0;
    return NoError;
}

std::int32_t File::CatchUpOffset()
{
    if (!offsetBehind_)
        return NoError;
    if (Calls().Lseek(fd_, position_, SEEK_SET) == -1)
        return CodeFromErrno(errno);
    offsetBehind_ = false;
    return NoError;
}

std::int32_t ReadFile(File &file, void *buffer, std::uint32_t count, std::uint32_t &got)
{
    got = 0;
    if (file.IsNull())
        return InvalidHandle;
    if (const std::int32_t code = file.CatchUpOffset())
        return code;
    char *bytes = static_cast<char *>(buffer);
    std::optional<Clock::time_point> deadline;
    // A read may bring fewer bytes than asked without being at the end: only 0 is the end.
    while (got < count) {
        const ssize_t read =
            RetryOnInterrupt([&] { return Calls().Read(file.fd_, bytes + got, count - got); });
        if (read == 0)
            break;
        if (read == -1) {
            if (errno != EAGAIN)
                return CodeFromErrno(errno);
            if (const std::int32_t code = WaitUntilReady(file.fd_, POLLIN, deadline))
                return code;
            continue;
        }
        got += static_cast<std::uint32_t>(read);
        file.position_ += read;
    }
    return NoError;
}

std::int32_t WriteFile(File &file, const void *buffer, std::uint32_t count, std::uint32_t &written)
{
    written = 0;
    if (file.IsNull())
        return InvalidHandle;
    if (const std::int32_t code = file.CatchUpOffset())
        return code;
    const char *bytes = static_cast<const char *>(buffer);
    const std::int64_t start = file.position_;
    std::optional<Clock::time_point> deadline;
    std::int32_t code = NoError;
    while (written < count && code == NoError) {
        const ssize_t wrote = RetryOnInterrupt(
            [&] { return Calls().Write(file.fd_, bytes + written, count - written); });
        if (wrote == -1 && errno == EAGAIN)
            code = WaitUntilReady(file.fd_, POLLOUT, deadline);
        else if (wrote == -1)
            code = CodeFromErrno(errno);
        else if (wrote == 0)
            code = DiskFull;  // no room was taken and none will be
        else {
            written += static_cast<std::uint32_t>(wrote);
            file.position_ += wrote;
        }
    }
    // What reached the file of a write that failed is taken back: the file ends where the write
    // began. A pipe or device cannot take bytes back; its ftruncate fails and changes nothing.
    if (code != NoError && written > 0
        && RetryOnInterrupt([&] { return Calls().Ftruncate(file.fd_, start); }) == 0) {
        written = 0;
        if (Calls().Lseek(file.fd_, start, SEEK_SET) == start)
            file.position_ = start;
    }
    return code;
}

std::int32_t TruncateFile(File &file, std::int64_t size)
{
    if (file.IsNull())
        return InvalidHandle;
    if (size < 0)
        return NegativeSeek;
    if (RetryOnInterrupt([&] { return Calls().Ftruncate(file.fd_, size); }) == -1)
        return CodeFromErrno(errno);
    return SeekFile(file, size);
}

std::int32_t SeekFile(File &file, std::int64_t position)
{
    if (file.IsNull())
        return InvalidHandle;
    if (position < 0)
        return NegativeSeek;
    const off_t reached = Calls().Lseek(file.fd_, position, SEEK_SET);
    if (reached == -1)
        return CodeFromErrno(errno);
    file.position_ = reached;
    file.offsetBehind_ = false;
    return NoError;
}

std::int32_t ReadAhead(File &file, void *buffer, std::uint32_t count, std::uint32_t &got)
{
    return ReadFileAt(file, file.position_, buffer, count, got);
}

std::int32_t WriteFileAt(File &file, std::int64_t offset, const void *buffer, std::uint32_t count)
{
    if (file.IsNull())
        return InvalidHandle;
    if (offset < 0)
        return NegativeSeek;
    const char *bytes = static_cast<const char *>(buffer);
    std::uint32_t written = 0;
    while (written < count) {
        const ssize_t wrote = RetryOnInterrupt([&] {
            return Calls().Pwrite(file.fd_, bytes + written, count - written, offset + written);
        });
        if (wrote == -1)
            return CodeFromErrno(errno);
        if (wrote == 0)
            return DiskFull;
        written += static_cast<std::uint32_t>(wrote);
    }
    return NoError;
}

std::int32_t ReadFileAt(const File &file, std::int64_t offset, void *buffer, std::uint32_t count,
                        std::uint32_t &got)
{
    got = 0;
    if (file.IsNull())
        return InvalidHandle;
    if (offset < 0)
        return NegativeSeek;
    char *bytes = static_cast<char *>(buffer);
    // As with read, fewer bytes than asked are not yet the end: only 0 is.
    while (got < count) {
        const ssize_t read = RetryOnInterrupt(
            [&] { return Calls().Pread(file.fd_, bytes + got, count - got, offset + got); });
        if (read == 0)
            break;
        if (read == -1)
            return CodeFromErrno(errno);
        got += static_cast<std::uint32_t>(read);
    }
    return NoError;
}

std::int32_t SyncFile(File &file)
{
    if (file.IsNull())
        return InvalidHandle;
    if (RetryOnInterrupt([&] { return Calls().Fdatasync(file.fd_); }) == -1)
        return CodeFromErrno(errno);
    return NoError;
}

std::int32_t TryHoldForWriting(File &file)
{
    if (file.IsNull())
        return InvalidHandle;
    // flock, not fcntl: its holds belong to the open, so two opens in one process meet as two
    // processes do, and they never meet the sharing locks, which are fcntl's.
    if (RetryOnInterrupt([&] { return Calls().Flock(file.fd_, LOCK_EX | LOCK_NB); }) == 0)
        return NoError;
    return errno == EWOULDBLOCK ? SharingViolation : CodeFromErrno(errno);
}

std::int32_t HeldForWriting(const File &file, bool &held)
{
    held = false;
    if (file.IsNull())
        return InvalidHandle;
    if (RetryOnInterrupt([&] { return Calls().Flock(file.fd_, LOCK_SH | LOCK_NB); }) == -1) {
        if (errno != EWOULDBLOCK)
            return CodeFromErrno(errno);
        held = true;
        return NoError;
    }
    // Only asked: a shared hold is let go at once. Its failure changes nothing that matters, since
    // the close lets it go too.
    Calls().Flock(file.fd_, LOCK_UN);
    return NoError;
}

FileIdentity IdentityOf(const File &file) { return file.identity_; }

namespace {

std::string FolderOf(const QByteArray &path)
{
    std::string copy = path.toStdString();  // dirname may write into its argument
    return ::dirname(copy.data());
}

}  // namespace

std::int32_t OpenAnonymousFile(const QString &name, File &file)
{
    file = File();
    EnsureFileSignalsIgnored();
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    const std::string folder = FolderOf(path);
    const int opened = RetryOnInterrupt(
        [&] { return Calls().Open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); });
    if (opened == -1) {
        // Kernels and file systems without anonymous files answer so.
        if (errno == EOPNOTSUPP || errno == EISDIR)
            return NotSupported;
        return CodeForPath(errno, path);
    }
    const int fd = AboveStandardStreams(opened);
    if (fd == -1)
        return CodeFromErrno(errno);
    struct stat status;
    if (Calls().Fstat(fd, &status) != 0) {
        const int error = errno;
        Calls().Close(fd);
        return CodeFromErrno(error);
    }
    file.fd_ = fd;
    file.regular_ = true;
    file.identity_ = FileIdentity{status.st_dev, status.st_ino};
    file.access_ = Access::ReadWrite;
    file.share_ = Share::ReadWrite;
    return NoError;
}

std::int32_t LinkAnonymousFile(File &file, const QString &name)
{
    if (file.IsNull())
        return InvalidHandle;
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd_);
    if (RetryOnInterrupt([&] {
            return Calls().Linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.constData(),
                                  AT_SYMLINK_FOLLOW);
        })
        == -1)
        return CodeForPath(errno, path);
    return NoError;
}

std::int32_t EntryExists(const QString &name, bool &exists)
{
    exists = false;
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    struct stat status;
    if (Calls().Lstat(path.constData(), &status) == 0) {
        exists = true;
        return NoError;
    }
    return errno == ENOENT || errno == ENOTDIR ? NoError : CodeFromErrno(errno);
}

std::int32_t SyncFolderOf(const QString &name)
{
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    const std::string folder = FolderOf(path);
    const int fd = RetryOnInterrupt(
        [&] { return Calls().Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd == -1)
        return CodeFromErrno(errno);
    const int synced = RetryOnInterrupt([&] { return Calls().Fsync(fd); });
    const int error = errno;
    Calls().Close(fd);
    // A file system that keeps no folder data of its own to sync says EINVAL.
    if (synced == -1 && error != EINVAL)
        return CodeFromErrno(error);
    return NoError;
}

std::int32_t FilePosition(const File &file, std::int64_t &position)
{
    if (file.IsNull())
        return InvalidHandle;
    position = file.position_;
    return NoError;
}

std::int32_t FileSize(const File &file, std::int64_t &size)
{
    if (file.IsNull())
        return InvalidHandle;
    struct stat status;
    if (Calls().Fstat(file.fd_, &status) != 0)
        return CodeFromErrno(errno);
    size = status.st_size;
    return NoError;
}

void SetWaitTick(void (*tick)()) { WaitTick = tick; }

std::chrono::milliseconds WaitLimit() { return WaitLimitNow; }

void SetWaitLimit(std::chrono::milliseconds limit) { WaitLimitNow = limit; }

std::int32_t CloseFile(File &file)
{
    if (file.IsNull())
        return InvalidHandle;
    if (file.shared_)
        ProcessSharingTable().Leave(file.identity_, file.access_, file.share_);
    const int result = Calls().Close(file.fd_);
    const int error = errno;
    // The folder's descriptor only holds locks, and nothing is lost when its close fails: the
    // file's own close alone answers.
    if (file.lockHolder_ >= 0)
        Calls().Close(file.lockHolder_);
    file = File();
    // Linux has released the descriptor even when close reports EINTR: never close it again.
    if (result == -1 && error != EINTR)
        return CodeFromErrno(error);
    return NoError;
}

std::int32_t DeleteFile(const QString &name)
{
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    // The entry itself (lstat): deleting a symbolic link does not touch the file it points to.
    struct stat status;
    if (Calls().Lstat(path.constData(), &status) != 0)
        return CodeForPath(errno, path);
    // A link's own mode always allows writing; a directory is refused by unlink itself.
    if (!S_ISDIR(status.st_mode) && IsReadOnly(status.st_mode))
        return AccessDenied;
    if (ProcessSharingTable().IsOpen(FileIdentity{status.st_dev, status.st_ino}))
        return SharingViolation;
    int lockHolder = -1;
    if (const std::int32_t code = LockForDelete(path.constData(), status, lockHolder))
        return code;
    const int removed = RetryOnInterrupt([&] { return Calls().Unlink(path.constData()); });
    const int error = errno;
    if (lockHolder >= 0)
        Calls().Close(lockHolder);  // only once the entry is gone; its failure loses nothing
    return removed == -1 ? CodeForPath(error, path) : NoError;
}

}  // namespace host
