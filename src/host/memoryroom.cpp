/*
 * Measures the remaining room afresh at each call by asking the kernel for several figures and
 * keeping the smallest. A source that sets no limit or cannot be read answers with the largest
 * 64-bit value, so it drops out of the minimum instead of stopping work. The check built on top
 * turns a low result into an exception.
 */
#include "memoryroom.h"

#include "memorygroups.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace host {
namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// What a limit leaves above `used` bytes.
std::uint64_t LeftUnder(int resource, std::uint64_t used)
{
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unlimited;
    // Use may already exceed a limit that was lowered later, and a plain unsigned subtraction
    // would then wrap to a huge room. A limit of 100 with 120 used gives 0.
    return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

// The process's address space and its data, in bytes, from /proc/self/statm.
bool ProcessSizes(std::uint64_t &addressSpace, std::uint64_t &data)
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    if (!statm)
        return false;
    // Zeroed so that the products below are defined even when fewer than six fields are read; the
    // caller ignores them then.
    unsigned long long pages[6] = {};
    const bool read = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &pages[0], &pages[1],
                                  &pages[2], &pages[3], &pages[4], &pages[5])
                      == 6;
    std::fclose(statm);
    const auto pageSize = std::uint64_t(::sysconf(_SC_PAGESIZE));
    addressSpace = pages[0] * pageSize;
    data = pages[5] * pageSize;
    return read;
}

// MemAvailable from /proc/meminfo, in bytes.
std::uint64_t SystemAvailable()
{
    std::FILE *meminfo = std::fopen("/proc/meminfo", "re");
    if (!meminfo)
        return Unlimited;
    char line[256];
    std::uint64_t available = Unlimited;
    while (std::fgets(line, sizeof line, meminfo)) {
        unsigned long long kilobytes = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) {
            available = kilobytes * 1024;
            break;
        }
    }
    std::fclose(meminfo);
    return available;
}

}  // namespace

std::uint64_t MemoryRoom()
{
    std::uint64_t room = std::min(SystemAvailable(), MemoryGroupsRoom());
    std::uint64_t addressSpace = 0;
    std::uint64_t data = 0;
    if (ProcessSizes(addressSpace, data)) {
        room = std::min(room, LeftUnder(RLIMIT_AS, addressSpace));
        room = std::min(room, LeftUnder(RLIMIT_DATA, data));
    }
    return room;
}

void CheckMemoryRoom()
{
    if (MemoryRoom() < MemoryToGoOn)
        throw std::bad_alloc();
}

}  // namespace host
