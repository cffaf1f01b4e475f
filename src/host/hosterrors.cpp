#include "host/hosterrors.h"

#include <cerrno>

namespace host {

std::int32_t CodeFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return AccessDenied;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EILSEQ:
        return InvalidName;
    case ENAMETOOLONG:
        return FileNameTooLong;
    case EFBIG:
        return FileTooLarge;
    case EIO:
        return IoDevice;
    default:
        return GeneralFailure;
    }
}

}  // namespace host
