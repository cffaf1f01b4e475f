#include "descriptorreserve.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace host {
namespace {

// A descriptor on /dev/null above the standard streams, or -1. The reserve is none of the file
// layer's work, so it makes its calls directly rather than through host/systemcalls.h.
int OpenPlaceholder()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd == -1 || fd > STDERR_FILENO)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

}  // namespace

DescriptorReserve::DescriptorReserve(int size) : size_(size) {}

DescriptorReserve::~DescriptorReserve() { Release(); }

int DescriptorReserve::Take()
{
    rlimit limit{};
    const bool limited = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    while (Held() < size_) {
        const int fd = OpenPlaceholder();
        if (fd == -1)
            break;
        if (limited && rlim_t(fd) + rlim_t(size_) >= limit.rlim_cur) {
            ::close(fd);
            break;
        }
        held_.push_back(fd);
    }
    return Held();
}

void DescriptorReserve::RunReleased(const std::function<void()> &work)
{
    runs_.Run(
        [this] {
            released_ = Held();
            Release();
        },
        work, [this] { TakeBack(); });
}

void DescriptorReserve::Release()
{
    for (const int fd : held_)
        ::close(fd);
    held_.clear();
}

void DescriptorReserve::TakeBack()
{
    // What was held before the run is the reserve's own: the room kept by Take does not apply.
    while (Held() < released_) {
        const int fd = OpenPlaceholder();
        if (fd == -1)
            break;
        held_.push_back(fd);
    }
}

}  // namespace host
