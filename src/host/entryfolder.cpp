#include "entryfolder.h"

#include "descriptors.h"
#include "hosterrors.h"
#include "systemcalls.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

namespace host {
namespace {

// The kernel's own limit on the links one name may go through.
constexpr int MaxLinks = 40;

// Where the folder part of a path ends, or npos for a bare name.
std::size_t LastSlash(const std::string &path) { return path.rfind('/'); }

std::string FolderPart(const std::string &path)
{
    const std::size_t slash = LastSlash(path);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NamePart(const std::string &path)
{
    const std::size_t slash = LastSlash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that is gone, or no longer a link, since the file was opened by it was deleted or
// replaced meanwhile.
std::int32_t ChangedOr(int error)
{
    return error == ENOENT || error == EINVAL ? SharingViolation : CodeFromErrno(error);
}

// Replaces the link `path` with the name it points to, relative to the link's folder.
std::int32_t FollowLink(std::string &path)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = Calls().Readlink(path.c_str(), target.data(), target.size());
    if (length == -1)
        return ChangedOr(errno);
    if (std::size_t(length) == target.size())
        return FileNameTooLong;
    target.resize(std::size_t(length));
    path = target.starts_with('/') ? std::move(target) : FolderPart(path) + '/' + target;
    return NoError;
}

// Follows the symbolic links of the last component of `path` to the entry they lead to. The
// folders on the way may be links too: opening the folder follows those.
std::int32_t FollowLinks(std::string &path)
{
    for (int links = 0;; ++links) {
        struct stat status;
        if (Calls().Lstat(path.c_str(), &status) != 0)
            return ChangedOr(errno);
        if (!S_ISLNK(status.st_mode))
            return NoError;
        if (links == MaxLinks)
            return CannotResolveName;
        if (const std::int32_t code = FollowLink(path))
            return code;
    }
}

}  // namespace

std::int32_t OpenEntryFolder(const char *path, bool followLinks, EntryFolder &folder)
{
    folder = EntryFolder();
    std::string entry = path;
    if (followLinks) {
        if (const std::int32_t code = FollowLinks(entry))
            return code;
    }
    const std::string folderPath = FolderPart(entry);
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC;
    const int fd = AboveStandardStreams(
        RetryOnInterrupt([&] { return Calls().Open(folderPath.c_str(), Flags, 0); }));
    if (fd == -1)
        return CodeFromErrno(errno);
    struct stat status;
    if (Calls().Fstat(fd, &status) != 0) {
        const int error = errno;
        Calls().Close(fd);
        return CodeFromErrno(error);
    }
    folder.Fd = fd;
    folder.Device = status.st_dev;
    folder.Name = NamePart(entry);
    return NoError;
}

std::int32_t CheckEntry(const EntryFolder &folder, const FileIdentity &file)
{
    struct stat status;
    if (Calls().Fstatat(folder.Fd, folder.Name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SharingViolation : CodeFromErrno(errno);
    return FileIdentity{status.st_dev, status.st_ino} == file ? NoError : SharingViolation;
}

}  // namespace host
