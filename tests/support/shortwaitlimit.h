#pragma once

#include "waitlimit.h"

#include <chrono>

// Shortens the time a read or write waits for a silent pipe or device for the life of the object:
// a test of what follows the wait need not wait the program's full 3 s.
class ShortWaitLimit {
public:
    explicit ShortWaitLimit(std::chrono::milliseconds limit = std::chrono::milliseconds(500))
        : saved_(host::WaitLimit())
    {
        host::SetWaitLimit(limit);
    }
    ~ShortWaitLimit() { host::SetWaitLimit(saved_); }
    ShortWaitLimit(const ShortWaitLimit &) = delete;
    ShortWaitLimit &operator=(const ShortWaitLimit &) = delete;

private:
    std::chrono::milliseconds saved_;
};
