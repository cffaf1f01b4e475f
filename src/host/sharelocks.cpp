#include "sharelocks.h"

#include "hosterrors.h"
#include "sharingrules.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace host {
namespace {

// Descriptors stay above the standard streams, like every other the file layer opens, so that a
// lock holder never passes for a closed standard stream. Returns -1 when none can be had.
int AboveStandardStreams(int fd)
{
    if (fd == -1 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// The marks lie in the top bytes of the 63-bit offset range, where no file has data.
constexpr off_t MarkArea = std::numeric_limits<off_t>::max() - 63;

enum class Outcome { Clear, Conflict, Unsupported };

struct flock MarkLock(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
}

int Control(int fd, int command, struct flock &lock)
{
    int result = ::fcntl(fd, command, &lock);
    while (result == -1 && errno == EINTR)
        result = ::fcntl(fd, command, &lock);
    return result;
}

// A lock that another open file description holds is a conflict; any other failure means that
// the file system keeps no such locks.
Outcome Failure(int error)
{
    return error == EAGAIN || error == EACCES ? Outcome::Conflict : Outcome::Unsupported;
}

Outcome Hold(int fd, short type, ShareMarks held)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(held, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(type, MarkArea + mark, 1);
        if (Control(fd, F_OFD_SETLK, lock) == -1)
            return Failure(errno);
    }
    return Outcome::Clear;
}

// One question per mark: would an exclusive lock on its byte meet a lock of another description?
Outcome Ask(int fd, ShareMarks mustBeFree)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(mustBeFree, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(F_WRLCK, MarkArea + mark, 1);
        if (Control(fd, F_OFD_GETLK, lock) == -1)
            return Outcome::Unsupported;
        if (lock.l_type != F_UNLCK)
            return Outcome::Conflict;
    }
    return Outcome::Clear;
}

// Own locks first, then the questions: of two conflicting descriptors that do this at the same
// moment, the one that asks last sees the other's lock. Where locks do not work, none is kept.
Outcome HoldAndAsk(int fd, short type, const ShareRule &rule)
{
    Outcome outcome = Hold(fd, type, rule.Holds);
    if (outcome == Outcome::Clear)
        outcome = Ask(fd, rule.MustBeFree);
    if (outcome == Outcome::Unsupported) {
        struct flock all = MarkLock(F_UNLCK, MarkArea, 0);
        Control(fd, F_OFD_SETLK, all);
    }
    return outcome;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A reading descriptor of the file open on `fd`, or -1: only a descriptor that reads can hold a
// shared lock.
int ReadingDescriptor(int fd)
{
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    int reopened = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (reopened == -1 && errno == EINTR)
        reopened = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    return AboveStandardStreams(reopened);
}

// Whether `path` still names the file open on `fd`; a delete between the open and its locks would
// leave the open writing to a file no name reaches.
bool StillNamed(int fd, const char *path)
{
    struct stat opened;
    struct stat named;
    return ::fstat(fd, &opened) == 0 && ::stat(path, &named) == 0 && SameFile(opened, named);
}

}  // namespace

std::int32_t LockForOpen(int fd, const char *path, Access access, Share share, int &holder)
{
    holder = -1;
    int lockFd = fd;
    short type = F_RDLCK;
    if (access == Access::Write) {
        holder = ReadingDescriptor(fd);
        if (holder >= 0)
            lockFd = holder;
        else
            type = F_WRLCK;  // a file this process may not read: its marks are held alone
    }
    Outcome outcome = HoldAndAsk(lockFd, type, RuleFor(access, share));
    if (outcome == Outcome::Clear && !StillNamed(fd, path))
        outcome = Outcome::Conflict;
    if (outcome != Outcome::Clear && holder >= 0) {
        ::close(holder);
        holder = -1;
    }
    return outcome == Outcome::Conflict ? SharingViolation : NoError;
}

std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder)
{
    holder = -1;
    if (!S_ISREG(entry.st_mode))
        return NoError;
    // The entry itself, never a file a link put in its place; for writing when it cannot be read.
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    short type = F_RDLCK;
    int fd = ::open(path, O_RDONLY | Flags);
    if (fd == -1) {
        fd = ::open(path, O_WRONLY | Flags);
        type = F_WRLCK;
    }
    fd = AboveStandardStreams(fd);
    if (fd == -1)
        return NoError;
    struct stat opened;
    const Outcome outcome = ::fstat(fd, &opened) == 0 && SameFile(opened, entry)
                                ? HoldAndAsk(fd, type, DeleteRule())
                                : Outcome::Conflict;  // the entry changed under the delete
    if (outcome != Outcome::Clear) {
        ::close(fd);
        return outcome == Outcome::Conflict ? SharingViolation : NoError;
    }
    holder = fd;
    return NoError;
}

}  // namespace host
