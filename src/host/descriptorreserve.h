#pragma once

#include "releasedwork.h"

#include <functional>
#include <vector>

namespace host {

// A few descriptors held on /dev/null, so that a process that has used up its descriptors still
// has room for work that cannot do without some: the reserve lets them go while that work runs
// and takes them back after. Its descriptors lie above the standard streams and close on exec.
class DescriptorReserve {
public:
    explicit DescriptorReserve(int size);
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve &) = delete;
    DescriptorReserve &operator=(const DescriptorReserve &) = delete;

    // Opens descriptors until the reserve holds its size, short of the last `size` descriptors
    // the process may open: those stay free for its own files. Returns how many it holds.
    int Take();

    // Runs `work` with the held descriptors closed, then opens as many again, as far as the
    // process may, also when `work` throws. A run inside a run finds nothing held and leaves the
    // taking back to the outer one.
    void RunReleased(const std::function<void()> &work);

    int Held() const { return static_cast<int>(held_.size()); }

private:
    void Release();
    void TakeBack();

    int size_;
    std::vector<int> held_;
    int released_ = 0;
    ReleasedWork runs_;
};

}  // namespace host
