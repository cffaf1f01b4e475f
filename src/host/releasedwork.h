#pragma once

#include <functional>

namespace host {

// Work run with something let go of that is taken back after, also when the work throws. A run
// inside a run lets go of nothing more and leaves the taking back to the outer one.
class ReleasedWork {
public:
    void Run(const std::function<void()> &release, const std::function<void()> &work,
             const std::function<void()> &takeBack);

private:
    int depth_ = 0;
};

}  // namespace host
