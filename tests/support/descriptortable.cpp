/*
 * Probes the descriptor table with fcntl, which fails for a number not in use, and makes it look
 * full by lowering the soft limit rather than by opening files.
 */
#include "descriptortable.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

int FirstFreeDescriptor()
{
    int fd = 0;
    while (::fcntl(fd, F_GETFD) != -1)
        ++fd;
    return fd;
}

int OpenableDescriptors(int most)
{
    std::vector<int> opened;
    while (static_cast<int>(opened.size()) < most) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd == -1)
            break;
        opened.push_back(fd);
    }
    for (const int fd : opened)
        ::close(fd);
    return static_cast<int>(opened.size());
}

FullDescriptorTable::FullDescriptorTable(int spare)
{
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0)
        return;
    int limit = 0;
    // Stops at the free number after the spare ones. With 0, 1, 2 and 5 open and one spare, 3 is
    // passed over and the limit becomes 4; descriptor 5 stays usable above it.
    for (int free = 0;; ++limit) {
        if (::fcntl(limit, F_GETFD) == -1 && free++ == spare)
            break;
    }
    // The hard limit is kept, so that RaiseAgain may lift the soft one back without privileges.
    const rlimit lowered{rlim_t(limit), saved_.rlim_max};
    lowered_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

FullDescriptorTable::~FullDescriptorTable() { RaiseAgain(); }

void FullDescriptorTable::RaiseAgain()
{
    if (lowered_)
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    lowered_ = false;
}
