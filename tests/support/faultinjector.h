#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Makes the file layer's system calls fail on purpose. While a run goes on, every call is
// counted from 0 and recorded; the calls named by the run's faults fail instead of being made.
// A failing close still releases its descriptor, as Linux's does.

enum class SystemCall {
    Open,
    Read,
    Pread,
    Write,
    Lseek,
    Fstat,
    Lstat,
    Stat,
    Fstatat,
    Readlink,
    Fcntl,
    FcntlLock,
    Ftruncate,
    Close,
    Unlink,
    Poll,
    Pwrite,
    Fdatasync,
    Fsync,
    Flock,
    Linkat
};

const char *NameOf(SystemCall call);

// Stands for a read or write that moves only half of the bytes asked, without an error.
inline constexpr int ShortTransfer = 0;
// Ends the process at the call, as a kill or a power cut would: _exit, no clean-up of any kind.
// A write or pwrite gets half of its bytes to the file first.
inline constexpr int CrashHere = -2;
// The status a process ended by CrashHere exits with.
inline constexpr int CrashStatus = 86;

// What each call can meet, from its manual page, EINTR included; reads and writes can also
// move fewer bytes than asked (ShortTransfer).
const std::vector<int> &FailuresOf(SystemCall call);

struct Fault {
    std::size_t Index;  // of the call in the run
    int Error;          // an errno value, or ShortTransfer
};

// One at a time: it puts its own table of calls in place for its lifetime.
class FaultInjector {
public:
    FaultInjector();
    ~FaultInjector();
    FaultInjector(const FaultInjector &) = delete;
    FaultInjector &operator=(const FaultInjector &) = delete;

    // Starts a run: counting from 0, with these faults.
    void Start(std::vector<Fault> faults = {});
    // Ends the run: calls pass and are no longer counted.
    void Stop();

    // The calls of the last run, in order.
    const std::vector<SystemCall> &Trace() const;
};

// The result codes a failure of `call` may show: its own, and for a missing file also the code of
// a missing directory, which the file layer tells apart by looking at the directory. An entry
// gone from its folder after its file was opened means another process deleted it, and a lock
// refused for a lock held elsewhere means another open holds the file: both are sharing
// violations.
std::vector<std::int32_t> CodesFor(SystemCall call, int error);

// "call 3 (open) fails with 13; ", for each fault of a run whose calls were `trace`.
std::string Describe(const std::vector<Fault> &faults, const std::vector<SystemCall> &trace);

// The failures a fault loop tries at the call with this index: every failure the call can meet
// when VIDEOTEKA_FAULTS is "all", otherwise one, taken in turn from its list.
std::vector<int> FailuresAt(SystemCall call, std::size_t index);

// Whether a run failed by `fault` that still ended as the run without failures did may have. A
// shortage of descriptors or memory (EMFILE, ENFILE, ENOMEM) and an interrupted call (EINTR, but
// for close, which Linux never lets be made again) must have been met by making the call again;
// ending as if nothing had happened otherwise swallowed a failure the user was to be told of.
// Other failures a command may meet another way: a folder it may not read (EACCES), whose
// sharing it keeps on the file instead; a file system that keeps no locks; a close of a file
// only read; a short transfer, continued.
bool MayEndAsClean(const std::vector<SystemCall> &trace, const Fault &fault);
