#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

// Another process that uses a file while this one does, as a second copy of the program would: a
// forked child that keeps none of this process's descriptors, runs a first step (an open, say),
// reports its result and keeps what that step opened until it is told to go on or is killed.
class OtherProcess {
public:
    using Step = std::function<std::int32_t()>;

    // Starts the child, which runs `first` at once and `last` when told to go on.
    explicit OtherProcess(const Step &first, const Step &last = {});
    // Kills a child that is still running.
    ~OtherProcess();

    OtherProcess(const OtherProcess &) = delete;
    OtherProcess &operator=(const OtherProcess &) = delete;

    // The result of the first step, waiting for it; -1 when the child ended without one.
    std::int32_t FirstResult();
    // Lets the child run its last step and end, and returns that step's result (0 without one),
    // or -1 when the child gave none.
    std::int32_t Finish();
    // Ends the child with SIGKILL, as a crash would, and waits until it is gone.
    void Kill();

private:
    std::int32_t NextResult();
    void Reap();

    pid_t child_ = -1;
    int results_ = -1;  // the child's results come in here
    int goOn_ = -1;     // closing it lets the child go on
};
