/*
 * Folds errno values into the host's result codes; several share one code, so the exact errno
 * cannot be recovered from the result.
 */
#include "hosterrors.h"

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
    case EBADF:
        return InvalidHandle;
    case ENOMEM:
        return NotEnoughMemory;
    // A non-blocking lock request that meets a conflicting lock fails with EAGAIN.
    case EAGAIN:
        return SharingViolation;
    case EEXIST:
        return FileExists;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EILSEQ:
        return InvalidName;
    case ESPIPE:
        return SeekOnDevice;
    case ENAMETOOLONG:
        return FileNameTooLong;
    case EFBIG:
    case EOVERFLOW:
        return FileTooLarge;
    case EPIPE:
        return PipeClosing;
    case ENXIO:
        return PipeNotConnected;
    case EIO:
        return IoDevice;
    case ELOOP:
        return CannotResolveName;
    // Zero lands here too, so a success must not be passed in: it would read as a failure.
    default:
        return GeneralFailure;
    }
}

}  // namespace host
