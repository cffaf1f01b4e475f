#pragma once

#include "releasedwork.h"

#include <cstddef>
#include <functional>

namespace host {

// Address space held back, so that a process that has run out of memory still has room for work
// that cannot do without some: the reserve lets it go while that work runs and takes it back
// after. It is never touched: it takes from the address-space and data limits, and from the
// system's commit limit where that is kept strictly, but no memory.
class MemoryReserve {
public:
    explicit MemoryReserve(std::size_t size);
    ~MemoryReserve();
    MemoryReserve(const MemoryReserve &) = delete;
    MemoryReserve &operator=(const MemoryReserve &) = delete;

    // Maps the reserve unless it is held already. Returns the bytes held.
    std::size_t Take();

    // Runs `work` with the reserve unmapped, then, once it has been taken, maps it again as far as
    // there is room, also when `work` throws: a reserve that found no room after one run is taken
    // back after a later one. A run inside a run finds nothing held and leaves the taking back to
    // the outer one.
    void RunReleased(const std::function<void()> &work);

    std::size_t Held() const { return held_ ? size_ : 0; }

private:
    void Release();

    std::size_t size_;
    void *held_ = nullptr;
    bool wanted_ = false;
    ReleasedWork runs_;
};

}  // namespace host
