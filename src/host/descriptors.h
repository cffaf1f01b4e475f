#pragma once

#include <cerrno>

// Two habits of every call the file layer makes (host/systemcalls.h): a call a signal interrupts
// is made again, and a descriptor it opens lies above the standard streams.
namespace host {

// Makes the call again for as long as it fails with EINTR.
template <typename Call>
auto RetryOnInterrupt(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

// A descriptor above the standard streams in place of `fd`, so that a file opened while a standard
// stream is closed never passes for that stream later. Passes -1 through; when no such descriptor
// can be had, `fd` is closed and the result is -1 with errno set.
[[nodiscard]] int AboveStandardStreams(int fd);

}  // namespace host
