#include "host/hostfile.h"

#include "host/hosterrors.h"
#include "host/sharelocks.h"
#include "host/sharingtable.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace host {
namespace {

static_assert(sizeof(off_t) == 8, "sizes and positions need 64-bit file offsets");

template <typename Call>
auto RetryOnInterrupt(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

// The file system's bytes for a name. A name holding U+0000, or a character the file system's
// encoding cannot represent, would name some other file, so it is refused.
std::int32_t EncodeName(const QString &name, QByteArray &path)
{
    if (name.contains(QChar(u'\0')))
        return InvalidName;
    path = QFile::encodeName(name);
    if (QFile::decodeName(path) != name)
        return InvalidName;
    return NoError;
}

// POSIX reports a missing file and a missing directory on the way to it alike (ENOENT); the
// desktop tells them apart, so look at the directory the name points into.
std::int32_t CodeForPath(int error, const QByteArray &path)
{
    if (error != ENOENT)
        return CodeFromErrno(error);
    std::string copy = path.toStdString();  // dirname may write into its argument
    struct stat status;
    if (::stat(::dirname(copy.data()), &status) == 0 && S_ISDIR(status.st_mode))
        return FileNotFound;
    return PathNotFound;
}

int OpenFlags(Access access, Disposition disposition)
{
    // Non-blocking only for the open itself, so that a FIFO without a partner does not hang it.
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
    // No O_TRUNC: the file is emptied only after the sharing check has let the open through.
    if (disposition == Disposition::CreateAlways)
        flags |= O_CREAT;
    return flags;
}

// A descriptor above the standard streams, so that a file opened while the standard input is
// closed never passes for the standard input later. Returns -1 with errno set on failure.
int AboveStandardStreams(int fd)
{
    if (fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    return moved;
}

// The checks between a successful open() and a usable handle; a failure leaves the sharing
// table as it was and holds no lock.
std::int32_t AdmitOpen(int fd, const char *path, Access access, Share share,
                       Disposition disposition, FileIdentity &identity, int &lockHolder)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return CodeFromErrno(errno);
    // Linux opens a directory for reading; the desktop refuses it.
    if (S_ISDIR(status.st_mode))
        return AccessDenied;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
        return CodeFromErrno(errno);
    identity = FileIdentity{status.st_dev, status.st_ino};
    if (!ProcessSharingTable().TryEnter(identity, access, share))
        return SharingViolation;
    if (S_ISREG(status.st_mode)) {
        if (const std::int32_t code = LockForOpen(fd, path, access, share, lockHolder)) {
            ProcessSharingTable().Leave(identity, access, share);
            return code;
        }
    }
    if (disposition == Disposition::CreateAlways && S_ISREG(status.st_mode)
        && RetryOnInterrupt([fd] { return ::ftruncate(fd, 0); }) == -1) {
        const int error = errno;
        ProcessSharingTable().Leave(identity, access, share);
        if (lockHolder >= 0)
            ::close(lockHolder);
        return CodeFromErrno(error);
    }
    return NoError;
}

}  // namespace

std::int32_t OpenFile(const QString &name, Access access, Share share, Disposition disposition,
                      File &file)
{
    file = File();
    QByteArray path;
    if (const std::int32_t code = EncodeName(name, path))
        return code;
    const int flags = OpenFlags(access, disposition);
    const int opened = RetryOnInterrupt([&] { return ::open(path.constData(), flags, 0666); });
    if (opened == -1)
        return CodeForPath(errno, path);
    const int fd = AboveStandardStreams(opened);
    if (fd == -1)
        return CodeFromErrno(errno);
    FileIdentity identity;
    int lockHolder = -1;
    if (const std::int32_t code =
            AdmitOpen(fd, path.constData(), access, share, disposition, identity, lockHolder)) {
        ::close(fd);
        return code;
    }
    file.fd_ = fd;
    file.shared_ = true;
    file.identity_ = identity;
    file.access_ = access;
    file.share_ = share;
    file.lockHolder_ = lockHolder;
    return NoError;
}

std::int32_t OpenStandardInput(File &file)
{
    file = File();
    struct stat status;
    if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode))
        return NoError;
    // A descriptor of its own, so that closing the handle never closes the standard input.
    const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd == -1)
        return NoError;
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    file.fd_ = fd;
    file.position_ = position < 0 ? 0 : position;
    return NoError;
}

std::int32_t ReadFile(File &file, void *buffer, std::uint32_t count, std::uint32_t &got)
{
    got = 0;
    if (file.IsNull())
        return InvalidHandle;
    const ssize_t read = RetryOnInterrupt([&] { return ::read(file.fd_, buffer, count); });
    if (read == -1)
        return CodeFromErrno(errno);
    got = static_cast<std::uint32_t>(read);
    file.position_ += read;
    return NoError;
}

std::int32_t WriteFile(File &file, const void *buffer, std::uint32_t count, std::uint32_t &written)
{
    written = 0;
    if (file.IsNull())
        return InvalidHandle;
    const char *bytes = static_cast<const char *>(buffer);
    while (written < count) {
        const ssize_t wrote =
            RetryOnInterrupt([&] { return ::write(file.fd_, bytes + written, count - written); });
        if (wrote == -1)
            return CodeFromErrno(errno);
        if (wrote == 0)
            return DiskFull;  // no room was taken and none will be
        written += static_cast<std::uint32_t>(wrote);
        file.position_ += wrote;
    }
    return NoError;
}

std::int32_t SeekFile(File &file, std::int64_t position)
{
    if (file.IsNull())
        return InvalidHandle;
    if (position < 0)
        return NegativeSeek;
    const off_t reached = ::lseek(file.fd_, position, SEEK_SET);
    if (reached == -1)
        return CodeFromErrno(errno);
    file.position_ = reached;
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
    if (::fstat(file.fd_, &status) != 0)
        return CodeFromErrno(errno);
    size = status.st_size;
    return NoError;
}

std::int32_t CloseFile(File &file)
{
    if (file.IsNull())
        return InvalidHandle;
    if (file.shared_)
        ProcessSharingTable().Leave(file.identity_, file.access_, file.share_);
    const int result = ::close(file.fd_);
    const int error = errno;
    if (file.lockHolder_ >= 0)
        ::close(file.lockHolder_);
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
    if (::lstat(path.constData(), &status) != 0)
        return CodeForPath(errno, path);
    if (ProcessSharingTable().IsOpen(FileIdentity{status.st_dev, status.st_ino}))
        return SharingViolation;
    int lockHolder = -1;
    if (const std::int32_t code = LockForDelete(path.constData(), status, lockHolder))
        return code;
    const int removed = RetryOnInterrupt([&] { return ::unlink(path.constData()); });
    const int error = errno;
    if (lockHolder >= 0)
        ::close(lockHolder);  // only once the entry is gone
    return removed == -1 ? CodeForPath(error, path) : NoError;
}

}  // namespace host
