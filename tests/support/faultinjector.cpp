/*
 * Puts a table of system calls in place that records each call of an active run and then fails it,
 * shortens it, ends the process or hands it to the real call. The table and the injector object
 * share one state for the whole process, so a run is bracketed by Start and Stop and its trace is
 * read afterwards. The rest describes failures for the fault loops: which ones a call can meet,
 * which result codes may report them, and whether a run that ended like the clean one had to make
 * the failed call again.
 */
#include "faultinjector.h"

#include "hosterrors.h"
#include "systemcalls.h"

#include <QString>

#include <cerrno>

#include <unistd.h>
#include <utility>

namespace {

// Kept outside FaultInjector because the functions of the table capture nothing and can reach the
// state only through Current().
struct Run {
    bool Active = false;
    std::vector<Fault> Faults;
    std::vector<SystemCall> Trace;
    host::SystemCalls Replaced{};
};

Run &Current()
{
    static Run run;
    return run;
}

// Calls let through go to the real table and not to Replaced, so they cannot come back into
// Injecting.
const host::SystemCalls &Real() { return host::RealSystemCalls(); }

// Records the call; returns the failure it is to meet, or -1 to let it pass. A crash ends the
// process here.
int Next(SystemCall call)
{
    Run &run = Current();
    if (!run.Active)
        return -1;
    // Taken before the call is added, so the first call of a run has index 0. Failed calls are
    // recorded too and take up an index like the others.
    const std::size_t index = run.Trace.size();
    run.Trace.push_back(call);
    for (const Fault &fault : run.Faults) {
        if (fault.Index != index)
            continue;
        // Write and pwrite are let out with CrashHere, since only their own entries have the
        // buffer from which half must still reach the file. Every other call ends the process
        // before it is made.
        if (fault.Error == CrashHere && call != SystemCall::Write && call != SystemCall::Pwrite)
            ::_exit(CrashStatus);
        // The entries tell the results apart by sign: above 0 is an errno value, 0 is
        // ShortTransfer, -1 lets the call pass and -2 is CrashHere. The first fault in the list
        // with this index wins.
        return fault.Error;
    }
    return -1;
}

// Fails as a system call does, with -1 and the reason in errno. Result is the return type of the
// entry, such as int, ssize_t or off_t.
template <typename Result>
Result FailWith(int error)
{
    errno = error;
    return Result(-1);
}

// A write ended by a crash gets half of its bytes to the file first, as a kill lands mid-write.
[[noreturn]] void CrashMidway(ssize_t) { ::_exit(CrashStatus); }

// Half of `count` for a short transfer, at least one byte.
size_t Shortened(int failure, size_t count)
{
    // A count of 5 becomes 2, while 1 stays 1: a read cut to 0 bytes would look like the end of
    // the file. Any failure but ShortTransfer leaves the count whole.
    return failure == ShortTransfer && count > 1 ? count / 2 : count;
}

// The entries are matched to the members of host::SystemCalls by position, so a new call must go
// in at the same place in both. Each entry asks Next exactly once, or the indexes of all later
// calls would shift.
const host::SystemCalls Injecting{
    [](const char *path, int flags, mode_t mode) {
        const int failure = Next(SystemCall::Open);
        return failure > 0 ? FailWith<int>(failure) : Real().Open(path, flags, mode);
    },
    [](int fd, void *buffer, size_t count) {
        const int failure = Next(SystemCall::Read);
        // ShortTransfer is 0 and so not above 0: it takes the branch of the real call, and
        // Shortened then halves the count.
        return failure > 0 ? FailWith<ssize_t>(failure)
                           : Real().Read(fd, buffer, Shortened(failure, count));
    },
    [](int fd, void *buffer, size_t count, off_t offset) {
        const int failure = Next(SystemCall::Pread);
        return failure > 0 ? FailWith<ssize_t>(failure)
                           : Real().Pread(fd, buffer, Shortened(failure, count), offset);
    },
    [](int fd, const void *buffer, size_t count) {
        const int failure = Next(SystemCall::Write);
        // The argument is evaluated before CrashMidway is entered, so the half write is done when
        // the process ends. ShortTransfer is passed here only to get the halving: of 10 bytes, 5
        // are written.
        if (failure == CrashHere)
            CrashMidway(Real().Write(fd, buffer, Shortened(ShortTransfer, count)));
        return failure > 0 ? FailWith<ssize_t>(failure)
                           : Real().Write(fd, buffer, Shortened(failure, count));
    },
    [](int fd, off_t offset, int whence) {
        const int failure = Next(SystemCall::Lseek);
        return failure > 0 ? FailWith<off_t>(failure) : Real().Lseek(fd, offset, whence);
    },
    [](int fd, struct stat *status) {
        const int failure = Next(SystemCall::Fstat);
        return failure > 0 ? FailWith<int>(failure) : Real().Fstat(fd, status);
    },
    [](const char *path, struct stat *status) {
        const int failure = Next(SystemCall::Lstat);
        return failure > 0 ? FailWith<int>(failure) : Real().Lstat(path, status);
    },
    [](const char *path, struct stat *status) {
        const int failure = Next(SystemCall::Stat);
        return failure > 0 ? FailWith<int>(failure) : Real().Stat(path, status);
    },
    [](int folder, const char *name, struct stat *status, int flags) {
        const int failure = Next(SystemCall::Fstatat);
        return failure > 0 ? FailWith<int>(failure) : Real().Fstatat(folder, name, status, flags);
    },
    [](const char *path, char *buffer, size_t size) {
        const int failure = Next(SystemCall::Readlink);
        return failure > 0 ? FailWith<ssize_t>(failure) : Real().Readlink(path, buffer, size);
    },
    [](int fd, int command, int argument) {
        const int failure = Next(SystemCall::Fcntl);
        return failure > 0 ? FailWith<int>(failure) : Real().Fcntl(fd, command, argument);
    },
    [](int fd, int command, struct flock *lock) {
        const int failure = Next(SystemCall::FcntlLock);
        return failure > 0 ? FailWith<int>(failure) : Real().FcntlLock(fd, command, lock);
    },
    [](int fd, off_t length) {
        const int failure = Next(SystemCall::Ftruncate);
        return failure > 0 ? FailWith<int>(failure) : Real().Ftruncate(fd, length);
    },
    [](int fd) {
        const int failure = Next(SystemCall::Close);
        if (failure <= 0)
            return Real().Close(fd);
        // The real close comes first: the descriptor is released even though failure is reported,
        // and errno is set last, so the real call cannot overwrite it.
        Real().Close(fd);
        return FailWith<int>(failure);
    },
    [](const char *path) {
        const int failure = Next(SystemCall::Unlink);
        return failure > 0 ? FailWith<int>(failure) : Real().Unlink(path);
    },
    [](pollfd *fds, nfds_t count, int timeout) {
        const int failure = Next(SystemCall::Poll);
        return failure > 0 ? FailWith<int>(failure) : Real().Poll(fds, count, timeout);
    },
    [](int fd, const void *buffer, size_t count, off_t offset) {
        const int failure = Next(SystemCall::Pwrite);
        // As for write, but the half goes to the given offset.
        if (failure == CrashHere)
            CrashMidway(Real().Pwrite(fd, buffer, Shortened(ShortTransfer, count), offset));
        return failure > 0 ? FailWith<ssize_t>(failure)
                           : Real().Pwrite(fd, buffer, Shortened(failure, count), offset);
    },
    [](int fd) {
        const int failure = Next(SystemCall::Fdatasync);
        return failure > 0 ? FailWith<int>(failure) : Real().Fdatasync(fd);
    },
    [](int fd) {
        const int failure = Next(SystemCall::Fsync);
        return failure > 0 ? FailWith<int>(failure) : Real().Fsync(fd);
    },
    [](int fd, int operation) {
        const int failure = Next(SystemCall::Flock);
        return failure > 0 ? FailWith<int>(failure) : Real().Flock(fd, operation);
    },
    [](int fromFolder, const char *from, int toFolder, const char *to, int flags) {
        const int failure = Next(SystemCall::Linkat);
        return failure > 0 ? FailWith<int>(failure)
                           : Real().Linkat(fromFolder, from, toFolder, to, flags);
    },
};

}  // namespace

const char *NameOf(SystemCall call)
{
    // Indexed by the enum's value, so the names must stay in the order of SystemCall; a call added
    // there needs a name at the same place.
    static const char *const names[] = {
        "open",   "read",    "pread",    "write",     "lseek",        "fstat",     "lstat",
        "stat",   "fstatat", "readlink", "fcntl",     "fcntl (lock)", "ftruncate", "close",
        "unlink", "poll",    "pwrite",   "fdatasync", "fsync",        "flock",     "linkat"};
    return names[static_cast<int>(call)];
}

const std::vector<int> &FailuresOf(SystemCall call)
{
    // Also in the order of SystemCall. No list may be empty, because FailuresAt takes an index
    // modulo the size of the list. The lists are built once and live as long as the process, so
    // the reference handed out stays valid.
    static const std::vector<int> failures[] = {
        // open
        {EACCES, EBUSY,      EDQUOT,       EEXIST, EFAULT, EFBIG,   EINTR,      EINVAL, EISDIR,
         ELOOP,  EMFILE,     ENAMETOOLONG, ENFILE, ENODEV, ENOENT,  ENOMEM,     ENOSPC, ENOTDIR,
         ENXIO,  EOPNOTSUPP, EOVERFLOW,    EPERM,  EROFS,  ETXTBSY, EWOULDBLOCK},
        // read
        {ShortTransfer, EAGAIN, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR},
        // pread, of a regular file
        {ShortTransfer, EBADF, EFAULT, EINTR, EINVAL, EIO, EISDIR, EOVERFLOW},
        // write
        {ShortTransfer, EAGAIN, EBADF, EDESTADDRREQ, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO,
         ENOSPC, EPERM, EPIPE},
        // lseek
        {EBADF, EINVAL, ENXIO, EOVERFLOW, ESPIPE},
        // fstat
        {EACCES, EBADF, EFAULT, ELOOP, ENOMEM, EOVERFLOW},
        // lstat
        {EACCES, EBADF, EFAULT, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EOVERFLOW},
        // stat
        {EACCES, EBADF, EFAULT, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EOVERFLOW},
        // fstatat
        {EACCES, EBADF, EFAULT, EINVAL, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EOVERFLOW},
        // readlink
        {EACCES, EBADF, EFAULT, EINVAL, EIO, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR},
        // fcntl, for the commands the file layer uses (F_GETFL, F_DUPFD_CLOEXEC)
        {EBADF, EINVAL, EMFILE},
        // fcntl, for the lock commands (F_OFD_SETLK, F_OFD_GETLK)
        {EACCES, EAGAIN, EBADF, EFAULT, EINTR, EINVAL, ENOLCK},
        // ftruncate
        {EACCES, EBADF, EFAULT, EFBIG, EINTR, EINVAL, EIO, EISDIR, ELOOP, ENAMETOOLONG, ENOENT,
         ENOTDIR, EPERM, EROFS, ETXTBSY},
        // close
        {EBADF, EINTR, EIO, ENOSPC, EDQUOT},
        // unlink
        {EACCES, EBUSY, EFAULT, EIO, EISDIR, ELOOP, ENAMETOOLONG, ENOENT, ENOMEM, ENOTDIR, EPERM,
         EROFS, EBADF},
        // poll
        {EFAULT, EINTR, EINVAL, ENOMEM},
        // pwrite, of a regular file
        {ShortTransfer, EBADF, EDQUOT, EFAULT, EFBIG, EINTR, EINVAL, EIO, ENOSPC, EPERM},
        // fdatasync
        {EBADF, EINTR, EIO, ENOSPC, EROFS, EINVAL, EDQUOT},
        // fsync, of a folder
        {EBADF, EINTR, EIO, EROFS, EINVAL},
        // flock
        {EBADF, EINTR, EINVAL, ENOLCK, EWOULDBLOCK},
        // linkat
        {EACCES, EDQUOT, EEXIST, EFAULT, EIO, ELOOP, EMLINK, ENAMETOOLONG, ENOENT, ENOMEM, ENOSPC,
         ENOTDIR, EPERM, EROFS, EXDEV},
    };
    return failures[static_cast<int>(call)];
}

// Replaced has room for one table, so a second injector made while this one lives would overwrite
// the table to be put back.
FaultInjector::FaultInjector() { Current().Replaced = host::ReplaceSystemCalls(Injecting); }

FaultInjector::~FaultInjector()
{
    Stop();
    host::ReplaceSystemCalls(Current().Replaced);
}

// Clearing the trace is what sets the count back to 0. Active is set last, once faults and trace
// are ready.
void FaultInjector::Start(std::vector<Fault> faults)
{
    Run &run = Current();
    run.Faults = std::move(faults);
    run.Trace.clear();
    run.Active = true;
}

// Leaves the trace as it is, so that it can be read after the run.
void FaultInjector::Stop() { Current().Active = false; }

// Refers to the shared trace, which the next Start clears; a caller that needs it longer must copy
// it.
const std::vector<SystemCall> &FaultInjector::Trace() const { return Current().Trace; }

std::vector<std::int32_t> CodesFor(SystemCall call, int error)
{
    // Must come before the general ENOENT case, which would otherwise answer for these three calls
    // without the sharing violation. ENOENT from stat thus allows three codes, from open two.
    if (error == ENOENT
        && (call == SystemCall::Stat || call == SystemCall::Lstat || call == SystemCall::Fstatat))
        return {host::FileNotFound, host::PathNotFound, host::SharingViolation};
    if (error == ENOENT)
        return {host::FileNotFound, host::PathNotFound};
    if (error == EACCES && call == SystemCall::FcntlLock)
        return {host::SharingViolation};
    // An anonymous file refused so means a file system that makes none.
    if ((error == EOPNOTSUPP || error == EISDIR) && call == SystemCall::Open)
        return {host::CodeFromErrno(error), host::NotSupported};
    // A hold for writing that another open has is a sharing violation, waited out.
    if (error == EWOULDBLOCK && call == SystemCall::Flock)
        return {host::SharingViolation};
    // A failure with no case above may show only the code its errno maps to; EACCES from open ends
    // up here, EACCES from a lock does not.
    return {host::CodeFromErrno(error)};
}

std::string Describe(const std::vector<Fault> &faults, const std::vector<SystemCall> &trace)
{
    std::string text;
    for (const Fault &fault : faults) {
        text += "call " + std::to_string(fault.Index) + " (";
        // A run may end before it reaches a fault's index, above all that of a second fault; the
        // call is then unknown.
        text += fault.Index < trace.size() ? NameOf(trace[fault.Index]) : "?";
        text += ") fails with ";
        text += fault.Error == ShortTransfer ? std::string("a short transfer")
                                             : std::to_string(fault.Error);
        text += "; ";
    }
    return text;
}

std::vector<int> FailuresAt(SystemCall call, std::size_t index)
{
    const std::vector<int> &all = FailuresOf(call);
    if (qEnvironmentVariable("VIDEOTEKA_FAULTS") == QLatin1String("all"))
        return all;
    // Different indexes bring different failures of the same call into play: lseek has 5, so at
    // index 7 it gets number 7 % 5 = 2, ENXIO.
    return {all[index % all.size()]};
}

namespace {

bool IsShortage(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// Whether the call failed at `index` was made again: the next call, past any wait for the
// descriptor to be ready, is the same; after a failed wait, the wait or the call it waited for.
bool MadeAgain(const std::vector<SystemCall> &trace, std::size_t index)
{
    // With read, poll and the poll failed, a following poll or read counts as made again, a
    // following close does not. The call waited for is taken to be the one just before the poll.
    if (trace[index] == SystemCall::Poll) {
        return index + 1 < trace.size()
               && (trace[index + 1] == SystemCall::Poll
                   || (index > 0 && trace[index + 1] == trace[index - 1]));
    }
    // Read, poll, read counts as made again when the first read failed; read, close does not, nor
    // does a trace that ends there. Only the kind of call is compared, as the trace holds no
    // arguments.
    for (std::size_t next = index + 1; next < trace.size(); ++next) {
        if (trace[next] != SystemCall::Poll)
            return trace[next] == trace[index];
    }
    return false;
}

}  // namespace

bool MayEndAsClean(const std::vector<SystemCall> &trace, const Fault &fault)
{
    // A fault past the end of the trace was never met, so it cannot have been swallowed. This test
    // also guards the lookup of the call below.
    if (fault.Index >= trace.size() || fault.Error == ShortTransfer)
        return true;
    const SystemCall call = trace[fault.Index];
    // Holds for close as well, unlike the EINTR rule below.
    if (IsShortage(fault.Error))
        return MadeAgain(trace, fault.Index);
    // Linux lets go of the descriptor whatever close says, so a close is never made again.
    if (fault.Error == EINTR && call != SystemCall::Close)
        return MadeAgain(trace, fault.Index);
    return true;
}
