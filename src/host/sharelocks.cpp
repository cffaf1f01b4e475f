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
#include <string>

namespace host {
namespace {

// Each file has eight bytes of its folder's 63-bit offset range, which holds 2^60 of them, one byte
// per mark. Files on the folder's own device have the lower half, by inode number, whose top bits
// beyond it are folded into the low ones; an entry on another device (a mount point, a bind mount
// of a file) has the upper half, by its device and inode number mixed, so that it never meets a
// file of the folder's device. Where the marks are held on the file itself, it has the last eight
// bytes of its own range, far from any lock on its data.
constexpr int BytesPerFile = 8;
constexpr int FileBits = 60;
constexpr std::uint64_t HalfOfFiles = std::uint64_t(1) << (FileBits - 1);
static_assert(ShareMarkCount <= BytesPerFile);
static_assert((std::uint64_t(1) << FileBits) * BytesPerFile - 1
              == std::uint64_t(std::numeric_limits<off_t>::max()));
constexpr off_t OnTheFile = off_t(((std::uint64_t(1) << FileBits) - 1) * BytesPerFile);

std::uint64_t Folded(std::uint64_t number) { return (number ^ (number >> 59)) % HalfOfFiles; }

// A finalizer of MurmurHash3: every bit of the device and inode number moves the result.
std::uint64_t Mixed(std::uint64_t value)
{
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb93fe53a87ebULL;
    value ^= value >> 33;
    return value;
}

// Where the file's marks start in the range of the folder on device `folderDevice`.
off_t FirstMark(dev_t folderDevice, const FileIdentity &file)
{
    const std::uint64_t inode = file.Inode;
    const std::uint64_t index = file.Device == folderDevice
                                    ? Folded(inode)
                                    : HalfOfFiles + Folded(Mixed(Mixed(file.Device) ^ inode));
    return off_t(index * BytesPerFile);
}

enum class Outcome { Clear, Conflict, Unsupported };

struct flock MarkLock(short type, off_t first, int mark)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = first + mark;
    lock.l_len = 1;
    return lock;
}

// A lock that another open file description holds is a conflict; any other failure means that
// the file system keeps no such locks.
Outcome Failure(int error)
{
    return error == EAGAIN || error == EACCES ? Outcome::Conflict : Outcome::Unsupported;
}

Outcome Hold(int place, off_t first, ShareMarks held)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(held, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(F_RDLCK, first, mark);
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(place, F_OFD_SETLK, &lock); }) == -1)
            return Failure(errno);
    }
    return Outcome::Clear;
}

// One question per mark: would an exclusive lock on its byte meet a lock of another description?
// The question needs no write access: a folder open for reading may ask it.
Outcome Ask(int place, off_t first, ShareMarks mustBeFree)
{
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (!HasMark(mustBeFree, ShareMark(mark)))
            continue;
        struct flock lock = MarkLock(F_WRLCK, first, mark);
        if (RetryOnInterrupt([&] { return Calls().FcntlLock(place, F_OFD_GETLK, &lock); }) == -1)
            return Outcome::Unsupported;
        if (lock.l_type != F_UNLCK)
            return Outcome::Conflict;
    }
    return Outcome::Clear;
}

// Own locks first, then the questions, then a look that the entry is still the file: of two
// conflicting opens or deletes that do this at the same moment, the one that asks last sees the
// other's lock, and a delete done before the locks were taken shows as a missing entry. Whatever
// is not admitted goes with the descriptor of the place; where locks do not work, nothing is kept
// and nothing is refused.
template <typename EntryCheck>
std::int32_t Mark(int place, off_t first, const ShareRule &rule, EntryCheck entryIsTheFile,
                  int &holder)
{
    Outcome outcome = Hold(place, first, rule.Holds);
    if (outcome == Outcome::Clear)
        outcome = Ask(place, first, rule.MustBeFree);
    std::int32_t code = NoError;
    if (outcome == Outcome::Conflict)
        code = SharingViolation;
    else if (outcome == Outcome::Clear)
        code = entryIsTheFile();
    if (outcome == Outcome::Clear && code == NoError)
        holder = place;
    else
        Calls().Close(place);
    return code;
}

bool IsShortOfResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// Whether the name still leads to `file`, as CheckEntry asks of the folder.
std::int32_t NameLeadsTo(const char *path, bool followLinks, const FileIdentity &file)
{
    struct stat status;
    const int result = followLinks ? Calls().Stat(path, &status) : Calls().Lstat(path, &status);
    if (result != 0)
        return errno == ENOENT ? SharingViolation : CodeFromErrno(errno);
    return FileIdentity{status.st_dev, status.st_ino} == file ? NoError : SharingViolation;
}

// A folder this process may search but not read: the marks are held on the file itself, on a
// descriptor of it open for reading of their own, which every process that may read the file can
// take. A process that may not even read it keeps only its own table.
std::int32_t LockOnFile(const char *path, bool followLinks, const FileIdentity &file,
                        const ShareRule &rule, int openedFd, int &holder)
{
    constexpr int Flags = O_RDONLY | O_NOCTTY | O_CLOEXEC;
    const std::string reopened = "/proc/self/fd/" + std::to_string(openedFd);
    const int fd = AboveStandardStreams(RetryOnInterrupt([&] {
        return openedFd >= 0 ? Calls().Open(reopened.c_str(), Flags, 0)
                             : Calls().Open(path, Flags | O_NOFOLLOW | O_NONBLOCK, 0);
    }));
    if (fd == -1)
        return IsShortOfResources(errno) ? CodeFromErrno(errno) : NoError;
    struct stat status;
    const bool looked = Calls().Fstat(fd, &status) == 0;
    const int error = errno;
    if (!looked || FileIdentity{status.st_dev, status.st_ino} != file) {
        Calls().Close(fd);
        return looked ? SharingViolation : CodeFromErrno(error);  // replaced meanwhile
    }
    return Mark(
        fd, OnTheFile, rule, [&] { return NameLeadsTo(path, followLinks, file); }, holder);
}

std::int32_t LockInFolder(const char *path, bool followLinks, const FileIdentity &file,
                          const ShareRule &rule, int openedFd, int &holder)
{
    holder = -1;
    EntryFolder folder;
    const std::int32_t code = OpenEntryFolder(path, followLinks, folder);
    if (code == AccessDenied)
        return LockOnFile(path, followLinks, file, rule, openedFd, holder);
    if (code != NoError)
        return code;
    return Mark(
        folder.Fd, FirstMark(folder.Device, file), rule, [&] { return CheckEntry(folder, file); },
        holder);
}

}  // namespace

std::int32_t LockForOpen(const char *path, int fd, const FileIdentity &opened, Access access,
                         Share share, int &holder)
{
    return LockInFolder(path, true, opened, RuleFor(access, share), fd, holder);
}

std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder)
{
    holder = -1;
    if (!S_ISREG(entry.st_mode))
        return NoError;
    return LockInFolder(path, false, FileIdentity{entry.st_dev, entry.st_ino}, DeleteRule(), -1,
                        holder);
}

}  // namespace host
