#include "sharelocks.h"

#include "descriptors.h"
#include "entryfolder.h"
#include "hosterrors.h"
#include "sharingrules.h"
#include "systemcalls.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <limits>

namespace host {
namespace {

// Each file has eight bytes of its folder's 63-bit offset range, which holds 2^60 of them; the top
// bits of an inode number beyond that are folded into the low ones.
constexpr int BytesPerFile = 8;
constexpr int FileBits = 60;
static_assert(ShareMarkCount <= BytesPerFile);
static_assert((std::uint64_t(1) << FileBits) * BytesPerFile - 1
              == std::uint64_t(std::numeric_limits<off_t>::max()));

off_t MarkOffset(ino_t inode, int mark)
{
    const std::uint64_t number = inode;
    const std::uint64_t file =
        (number ^ (number >> FileBits)) & ((std::uint64_t(1) << FileBits) - 1);
    return off_t(file * BytesPerFile + std::uint64_t(mark));
}

enum class Outcome { Clear, Conflict, Unsupported };

struct flock MarkLock(short type, ino_t inode, int mark)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = MarkOffset(inode, mark);
    lock.l_len = 1;
    return lock;
}

// A lock that another open file description holds is a conflict; any other failure means that
// the file system keeps no such locks.
Outcome Failure(int error)
{
    return error == EAGAIN || error == EACCES ? Outcome::Conflict : Outcome::Unsupported;
}

Outcome Hold(int folder, ino_t inode, ShareMarks held)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(held, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(F_RDLCK, inode, mark);
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(folder, F_OFD_SETLK, &lock); }) == -1)
            return Failure(errno);
    }
    return Outcome::Clear;
}

// One question per mark: would an exclusive lock on its byte meet a lock of another description?
// The question needs no write access: a folder open for reading may ask it.
Outcome Ask(int folder, ino_t inode, ShareMarks mustBeFree)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(mustBeFree, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(F_WRLCK, inode, mark);
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(folder, F_OFD_GETLK, &lock); }) == -1)
            return Outcome::Unsupported;
        if (lock.l_type != F_UNLCK)
            return Outcome::Conflict;
    }
    return Outcome::Clear;
}

// Own locks first, then the questions, then a look that the folder's entry is still the file: of
// two conflicting opens or deletes that do this at the same moment, the one that asks last sees
// the other's lock, and a delete done before the locks were taken shows as a missing entry.
// Whatever is not admitted goes with the folder's descriptor; where locks do not work, nothing is
// kept and nothing is refused.
std::int32_t LockInFolder(const char *path, bool followLinks, const FileIdentity &file,
                          const ShareRule &rule, int &holder)
{
    holder = -1;
    EntryFolder folder;
    if (const std::int32_t code = OpenEntryFolder(path, followLinks, folder))
        return code;
    Outcome outcome = Hold(folder.Fd, file.Inode, rule.Holds);
    if (outcome == Outcome::Clear)
        outcome = Ask(folder.Fd, file.Inode, rule.MustBeFree);
    std::int32_t code = NoError;
    if (outcome == Outcome::Conflict)
        code = SharingViolation;
    else if (outcome == Outcome::Clear)
        code = CheckEntry(folder, file);
    if (outcome == Outcome::Clear && code == NoError)
        holder = folder.Fd;
    else
        Calls().Close(folder.Fd);
    return code;
}

}  // namespace

std::int32_t LockForOpen(const char *path, const FileIdentity &opened, Access access, Share share,
                         int &holder)
{
    return LockInFolder(path, true, opened, RuleFor(access, share), holder);
}

std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder)
{
    holder = -1;
    if (!S_ISREG(entry.st_mode))
        return NoError;
    return LockInFolder(path, false, FileIdentity{entry.st_dev, entry.st_ino}, DeleteRule(),
                        holder);
}

}  // namespace host
