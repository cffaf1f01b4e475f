#include "memoryreserve.h"

#include <sys/mman.h>

namespace host {

MemoryReserve::MemoryReserve(std::size_t size) : size_(size) {}

MemoryReserve::~MemoryReserve() { Release(); }

std::size_t MemoryReserve::Take()
{
    wanted_ = true;
    if (!held_) {
        // Writable and private, as the heap is, so that the data limit counts it too.
        void *mapped =
            ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED)
            held_ = mapped;
    }
    return Held();
}

void MemoryReserve::RunReleased(const std::function<void()> &work)
{
    runs_.Run([this] { Release(); }, work,
              [this] {
                  if (wanted_)
                      Take();
              });
}

void MemoryReserve::Release()
{
    if (held_)
        ::munmap(held_, size_);
    held_ = nullptr;
}

}  // namespace host
