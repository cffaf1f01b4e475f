/*
 * Moves a descriptor numbered 0 to 2 up to 3 or higher.
 */
#include "descriptors.h"

#include "systemcalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

int AboveStandardStreams(int fd)
{
    if (fd == -1 || fd > STDERR_FILENO)
        return fd;
    const int moved = Calls().Fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // Close may overwrite the errno of a failed duplication.
    const int error = errno;
    Calls().Close(fd);
    errno = error;
    return moved;
}

}  // namespace host
