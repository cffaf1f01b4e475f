/*
 * Measures the process through /proc/self/statm and sets limits relative to that. LimitRoom takes
 * the current use from AddressSpace or DataSize and adds the room, and CanMap tries out what is
 * left.
 */
#include "memorylimits.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Field `index` of /proc/self/statm, in bytes.
std::int64_t StatmBytes(int index)
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return -1;
    long long pages[6] = {};
    const bool read = std::fscanf(statm, "%lld %lld %lld %lld %lld %lld", &pages[0], &pages[1],
                                  &pages[2], &pages[3], &pages[4], &pages[5])
                      == 6;
    std::fclose(statm);
    // The kernel counts in pages: 1000 pages of 4096 bytes give 4096000.
    return read ? pages[index] * ::sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace

std::int64_t AddressSpace() { return StatmBytes(0); }
std::int64_t DataSize() { return StatmBytes(5); }

bool LimitRoom(int resource, std::int64_t room)
{
    const std::int64_t used = resource == RLIMIT_AS ? AddressSpace() : DataSize();
    // Soft and hard limits are equal, so an unprivileged process can't raise them again.
    const rlimit limit{rlim_t(used + room), rlim_t(used + room)};
    // A failed reading gives -1, and the test of `used` then keeps a senseless limit from being
    // set.
    return used > 0 && ::setrlimit(resource, &limit) == 0;
}

bool CanMap(std::int64_t size)
{
    void *mapped =
        ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return false;
    ::munmap(mapped, size_t(size));
    return true;
}
