#include "blockarena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define VIDEOTEKA_POISON(start, size) ASAN_POISON_MEMORY_REGION(start, size)
#define VIDEOTEKA_UNPOISON(start, size) ASAN_UNPOISON_MEMORY_REGION(start, size)
#else
#define VIDEOTEKA_POISON(start, size) ((void)(start), (void)(size))
#define VIDEOTEKA_UNPOISON(start, size) ((void)(start), (void)(size))
#endif

namespace grid::internal {

namespace {

constexpr std::size_t HugePageSize = 2 * 1024 * 1024;
constexpr std::size_t PageSize = 4096;
// A block larger than this is cut from chunks of large blocks, so that no more is left unused at
// the end of a chunk of small ones.
constexpr std::size_t OwnChunkSize = 32 * 1024;
// A block larger than this gets a mapping of its own; large blocks up to it share huge pages,
// which a table of a million records fills with a few dozen page faults.
constexpr std::size_t LargeBlockLimit = HugePageSize / 4;
#if defined(__SANITIZE_ADDRESS__)
// Unused bytes after each block, so that the address sanitizer sees a write past its end.
constexpr std::size_t RedZone = 16;
#else
constexpr std::size_t RedZone = 0;
#endif

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

void *Map(std::size_t size)
{
    void *start = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    return start;
}

// A mapping of `size` bytes; one of a huge page's size lies on a huge page boundary and is
// offered to the kernel as a huge page.
std::byte *MapChunk(std::size_t size)
{
    if (size != HugePageSize)
        return static_cast<std::byte *>(Map(size));
    auto *wide = static_cast<std::byte *>(Map(size + HugePageSize));
    const auto address = reinterpret_cast<std::uintptr_t>(wide);
    auto *start = wide + (RoundUp(address, HugePageSize) - address);
    if (start != wide)
        ::munmap(wide, std::size_t(start - wide));
    ::munmap(start + size, std::size_t(wide + size + HugePageSize - (start + size)));
#if defined(MADV_HUGEPAGE)
    ::madvise(start, size, MADV_HUGEPAGE);  // only advice: without huge pages it works as well
#endif
    return start;
}

}  // namespace

BlockArena::~BlockArena()
{
    for (const Chunk &chunk : chunks_) {
        VIDEOTEKA_UNPOISON(chunk.Start, chunk.Size);
        ::munmap(chunk.Start, chunk.Size);
    }
}

std::byte *BlockArena::Allocate(std::size_t size, std::size_t alignment)
{
    size = Usable(size);
    if (size > LargeBlockLimit)
        return NewChunk(RoundUp(size, PageSize));
    if (size > OwnChunkSize)
        return AllocateLarge(RoundUp(size, PageSize));
    // Chunks start on a page, so aligning the offset aligns the address.
    const std::size_t padding =
        RoundUp(std::size_t(next_ - chunkStart_), alignment) - std::size_t(next_ - chunkStart_);
    if (padding + size + RedZone > left_) {
        next_ = chunkStart_ = NewChunk(nextChunkSize_);
        left_ = nextChunkSize_;
        nextChunkSize_ = std::min(nextChunkSize_ * 2, HugePageSize);
        VIDEOTEKA_POISON(next_, left_);
    } else {
        next_ += padding;
        left_ -= padding;
    }
    std::byte *block = next_;
    VIDEOTEKA_UNPOISON(block, size);
    next_ += size + RedZone;
    left_ -= size + RedZone;
    return block;
}

std::byte *BlockArena::AllocateLarge(std::size_t size)
{
    if (size > largeLeft_) {
        largeNext_ = NewChunk(HugePageSize);
        largeLeft_ = HugePageSize;
        VIDEOTEKA_POISON(largeNext_, largeLeft_);
    }
    std::byte *block = largeNext_;
    VIDEOTEKA_UNPOISON(block, size);
    largeNext_ += size;
    largeLeft_ -= size;
    return block;
}

std::byte *BlockArena::NewChunk(std::size_t size)
{
    chunks_.reserve(chunks_.size() + 1);  // nothing leaks when this throws
    std::byte *start = MapChunk(size);
    chunks_.push_back({start, size});
    return start;
}

bool BlockArena::Extend(std::byte *block, std::size_t size, std::size_t newSize)
{
    size = Usable(size);
    newSize = Usable(newSize);
    if (block + size + RedZone != next_ || newSize > OwnChunkSize || newSize - size > left_)
        return false;
    VIDEOTEKA_UNPOISON(block + size, newSize - size);
    next_ += newSize - size;
    left_ -= newSize - size;
    return true;
}

std::size_t BlockArena::Reserved() const
{
    std::size_t total = 0;
    for (const Chunk &chunk : chunks_)
        total += chunk.Size;
    return total;
}

}  // namespace grid::internal
