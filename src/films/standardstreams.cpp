#include "standardstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool Closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

}  // namespace

StandardStreams OpenClosedStandardStreams()
{
    StandardStreams found;
    bool *const closed[] = {&found.InputClosed, &found.OutputClosed, &found.ErrorClosed};
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!Closed(fd))
            continue;
        *closed[fd] = true;
        // open takes the lowest free number, which is this one: those below it are open by now.
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened != -1)
            ::close(opened);
    }
    return found;
}
