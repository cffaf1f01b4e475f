#pragma once

#include <cstdint>
#include <string>

// A memory control group of a test's own: a child of the group the test process is in, with a
// limit, removed again when it goes out of scope. Making one needs root and a memory hierarchy
// the process may write to; where the machine does not allow it, Why() says what stood in the way.
class ChildMemoryGroup {
public:
    explicit ChildMemoryGroup(std::uint64_t limit);
    ~ChildMemoryGroup();
    ChildMemoryGroup(const ChildMemoryGroup &) = delete;
    ChildMemoryGroup &operator=(const ChildMemoryGroup &) = delete;

    bool IsMade() const { return why_.empty(); }
    const std::string &Why() const { return why_; }

    // Moves the calling process into the group, for good: call it in a child process
    // (childprocess.h), which must have ended before the group goes.
    bool Enter() const;

private:
    std::string folder_;
    std::string why_;
};
