#include "sharelocks.h"

#include "descriptors.h"
#include "hosterrors.h"
#include "sharingrules.h"
#include "systemcalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

namespace host {
namespace {

// The marks lie in the top bytes of the 63-bit offset range, where no file has data.
constexpr off_t MarkArea = std::numeric_limits<off_t>::max() - 63;

enum class Outcome { Clear, Conflict, Unsupported };

// A host short of descriptors or memory cannot check the sharing at all: the open or delete fails
// with that, as the desktop's would. Any other failure to get a descriptor means that this file
// cannot take part in the locks.
bool ShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

struct flock MarkLock(short type, off_t start, off_t length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return lock;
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
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(fd, F_OFD_SETLK, &lock); }) == -1)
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
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(fd, F_OFD_GETLK, &lock); }) == -1)
            return Outcome::Unsupported;
        if (lock.l_type != F_UNLCK)
            return Outcome::Conflict;
    }
    return Outcome::Clear;
}

// Own locks first, then the questions: of two conflicting descriptors that do this at the same
// moment, the one that asks last sees the other's lock. Where locks do not work, none is kept;
// should letting go fail as well, the locks still go with the descriptor.
Outcome HoldAndAsk(int fd, short type, const ShareRule &rule)
{
    Outcome outcome = Hold(fd, type, rule.Holds);
    if (outcome == Outcome::Clear)
        outcome = Ask(fd, rule.MustBeFree);
    if (outcome == Outcome::Unsupported) {
        struct flock all = MarkLock(F_UNLCK, MarkArea, 0);
        Calls().FcntlLock(fd, F_OFD_SETLK, &all);
    }
    return outcome;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens without following a last symbolic link, above the standard streams. Returns -1 with errno
// set on failure.
int OpenLockDescriptor(const char *path, int flags)
{
    constexpr int Always = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    return AboveStandardStreams(
        RetryOnInterrupt([&] { return Calls().Open(path, flags | Always, 0); }));
}

// A reading descriptor of the file open on `fd`, or -1 with errno set: only a descriptor that
// reads can hold a shared lock.
int ReadingDescriptor(int fd)
{
    char name[32];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return OpenLockDescriptor(name, O_RDONLY);
}

// Whether `path` still names the file open on `fd`; a delete between the open and its locks would
// leave the open writing to a file no name reaches, so a name that is gone is a conflict with that
// delete. A check that cannot be made fails with its own code.
std::int32_t CheckStillNamed(int fd, const char *path)
{
    struct stat opened;
    struct stat named;
    if (Calls().Fstat(fd, &opened) != 0)
        return CodeFromErrno(errno);
    if (Calls().Stat(path, &named) != 0)
        return errno == ENOENT ? SharingViolation : CodeFromErrno(errno);
    return SameFile(opened, named) ? NoError : SharingViolation;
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
        else if (ShortOfResources(errno))
            return CodeFromErrno(errno);
        else
            type = F_WRLCK;  // a file this process may not read: its marks are held alone
    }
    const Outcome outcome = HoldAndAsk(lockFd, type, RuleFor(access, share));
    std::int32_t code = NoError;
    if (outcome == Outcome::Conflict)
        code = SharingViolation;
    else if (outcome == Outcome::Clear)
        code = CheckStillNamed(fd, path);
    // A holder that holds no marks for an admitted open has nothing to keep it.
    if ((outcome == Outcome::Unsupported || code != NoError) && holder >= 0) {
        Calls().Close(holder);
        holder = -1;
    }
    return code;
}

std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder)
{
    holder = -1;
    if (!S_ISREG(entry.st_mode))
        return NoError;
    // The entry itself, never a file a link put in its place; for writing when it cannot be read.
    short type = F_RDLCK;
    int fd = OpenLockDescriptor(path, O_RDONLY | O_NOFOLLOW);
    if (fd == -1 && !ShortOfResources(errno)) {
        fd = OpenLockDescriptor(path, O_WRONLY | O_NOFOLLOW);
        type = F_WRLCK;
    }
    if (fd == -1)
        return ShortOfResources(errno) ? CodeFromErrno(errno) : NoError;
    struct stat opened;
    std::int32_t code = NoError;
    if (Calls().Fstat(fd, &opened) != 0) {
        code = CodeFromErrno(errno);
    } else if (!SameFile(opened, entry)) {
        code = SharingViolation;  // the entry changed under the delete
    } else {
        const Outcome outcome = HoldAndAsk(fd, type, DeleteRule());
        if (outcome == Outcome::Clear) {
            holder = fd;
            return NoError;
        }
        // Where the file system keeps no locks, the delete goes on unasked.
        code = outcome == Outcome::Conflict ? SharingViolation : NoError;
    }
    Calls().Close(fd);
    return code;
}

}  // namespace host
