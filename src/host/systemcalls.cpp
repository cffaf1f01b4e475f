/*
 * Keeps one process-wide table of calls, which starts as a copy of the real ones; a swap
 * overwrites it in place, so a reference obtained earlier from Calls() sees the new entries.
 */
#include "systemcalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <utility>

namespace host {
namespace {

SystemCalls &InUse()
{
    // A copy, so that replacing it leaves the table of RealSystemCalls() intact.
    static SystemCalls calls = RealSystemCalls();
    return calls;
}

}  // namespace

const SystemCalls &RealSystemCalls()
{
    // Entries go by position and must follow the order of the struct's fields: fdatasync and fsync
    // share a type, so swapping them would still compile. open and fcntl are variadic and need
    // lambdas to fit fixed-argument pointers.
    static const SystemCalls real{
        [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::read,
        ::pread,
        ::write,
        ::lseek,
        ::fstat,
        ::lstat,
        ::stat,
        ::fstatat,
        ::readlink,
        [](int fd, int command, int argument) { return ::fcntl(fd, command, argument); },
        [](int fd, int command, struct flock *lock) { return ::fcntl(fd, command, lock); },
        ::ftruncate,
        ::close,
        ::unlink,
        ::poll,
        ::pwrite,
        ::fdatasync,
        ::fsync,
        ::flock,
        ::linkat,
    };
    return real;
}

const SystemCalls &Calls() { return InUse(); }

// The exchange takes no lock, so no other thread may be using the table meanwhile.
SystemCalls ReplaceSystemCalls(const SystemCalls &calls) { return std::exchange(InUse(), calls); }

}  // namespace host
