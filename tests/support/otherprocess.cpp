/*
 * Forks a child and steers it over two pipes: one brings its results back as four-byte integers,
 * the other carries no data and signals by being closed. Results are read in the order written, so
 * FirstResult must come before Finish, or Finish returns the first step's result. Finish, Kill and
 * the destructor all end in Reap, which can be repeated.
 */
#include "otherprocess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// Closes every descriptor above the standard streams except `keepA` and `keepB`, so that the child
// shares no open file, and so no lock, with the process it came from.
void CloseAllBut(int keepA, int keepB)
{
    // With 4 and 5 to keep, this closes 3, finds nothing between them, and closes 6 and up.
    const unsigned low = unsigned(std::min(keepA, keepB));
    const unsigned high = unsigned(std::max(keepA, keepB));
    if (low > 3)
        ::close_range(3, low - 1, 0);
    if (high > low + 1)
        ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
}

bool WriteResult(int fd, std::int32_t result)
{
    return ::write(fd, &result, sizeof result) == ssize_t(sizeof result);
}

}  // namespace

OtherProcess::OtherProcess(const Step &first, const Step &last)
{
    int results[2];
    int goOn[2];
    if (::pipe(results) != 0)
        return;
    if (::pipe(goOn) != 0) {
        ::close(results[0]);
        ::close(results[1]);
        return;
    }
    child_ = ::fork();
    if (child_ == 0) {
        // This also closes the child's own copy of the writing end of `goOn`; while that stayed
        // open, the read below could never see the end of the pipe.
        CloseAllBut(results[1], goOn[0]);
        ::alarm(60);  // a child left waiting by a failed test ends by itself
        if (!WriteResult(results[1], first()))
            ::_exit(1);
        char byte = 0;
        // Blocks until the parent closes its end, by Finish or by ending itself.
        while (::read(goOn[0], &byte, 1) == -1 && errno == EINTR) {
        }
        const std::int32_t result = last ? last() : 0;
        ::_exit(WriteResult(results[1], result) ? 0 : 1);
    }
    ::close(results[1]);
    ::close(goOn[0]);
    // With the child's ends closed here, a child that dies shows as the end of `results` instead
    // of an endless wait.
    results_ = results[0];
    goOn_ = goOn[1];
    if (child_ == -1) {
        ::close(results_);
        ::close(goOn_);
        // After a failed fork NextResult skips its loop and returns -1.
        results_ = goOn_ = -1;
    }
}

OtherProcess::~OtherProcess()
{
    Kill();
    if (results_ >= 0)
        ::close(results_);
}

std::int32_t OtherProcess::NextResult()
{
    std::int32_t result = -1;
    char *bytes = reinterpret_cast<char *>(&result);
    std::size_t got = 0;
    while (results_ >= 0 && got < sizeof result) {
        const ssize_t read = ::read(results_, bytes + got, sizeof result - got);
        if (read == -1 && errno == EINTR)
            continue;
        // The end of the pipe before all four bytes arrived counts as no result.
        if (read <= 0)
            return -1;
        got += std::size_t(read);
    }
    return result;
}

std::int32_t OtherProcess::FirstResult() { return NextResult(); }

std::int32_t OtherProcess::Finish()
{
    if (goOn_ >= 0) {
        ::close(goOn_);
        goOn_ = -1;
    }
    const std::int32_t result = NextResult();
    // Waits for the child only after its result is in, or its pipe has ended.
    Reap();
    return result;
}

void OtherProcess::Kill()
{
    if (child_ > 0)
        ::kill(child_, SIGKILL);
    Reap();
}

void OtherProcess::Reap()
{
    if (child_ > 0) {
        int status = 0;
        while (::waitpid(child_, &status, 0) == -1 && errno == EINTR) {
        }
        // Forgets the pid, which the system may reuse, so a later Kill can't hit another process.
        child_ = -1;
    }
    if (goOn_ >= 0) {
        ::close(goOn_);
        goOn_ = -1;
    }
}
