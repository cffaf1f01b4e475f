#pragma once

#include <cstddef>
#include <vector>

namespace grid::internal {

// Memory for many small blocks that live as long as the arena, cut from large chunks: a block
// costs neither a call into the heap nor the heap's bookkeeping. Blocks are not given back one
// by one; all go with the arena. Chunks grow with the arena up to the size of a huge page, and
// the large ones are offered to the kernel as huge pages: a table of a million rows then takes
// a few dozen page faults instead of tens of thousands.
class BlockArena {
public:
    BlockArena() = default;
    ~BlockArena();
    BlockArena(const BlockArena &) = delete;
    BlockArena &operator=(const BlockArena &) = delete;

    // The bytes a block of `size` bytes really has: blocks come in multiples of four.
    static std::size_t Usable(std::size_t size) { return (size + 3) / 4 * 4; }

    // A block of at least `size` bytes, aligned for 32-bit fields or to `alignment`, a power of
    // two up to 16.
    std::byte *Allocate(std::size_t size, std::size_t alignment = 4);
    // Grows the block allocated last from `size` to `newSize` bytes in place, if it is the last
    // one and its chunk has the room.
    bool Extend(std::byte *block, std::size_t size, std::size_t newSize);

    // The bytes taken from the system so far.
    std::size_t Reserved() const;

private:
    struct Chunk {
        std::byte *Start;
        std::size_t Size;
    };

    static constexpr std::size_t FirstChunkSize = 64 * 1024;

    std::byte *NewChunk(std::size_t size);
    // A block of whole pages, larger than the small blocks' chunks take.
    std::byte *AllocateLarge(std::size_t size);

    std::vector<Chunk> chunks_;
    std::size_t nextChunkSize_ = FirstChunkSize;
    std::byte *chunkStart_ = nullptr;  // of the chunk blocks are cut from
    std::byte *next_ = nullptr;
    std::size_t left_ = 0;
    std::byte *largeNext_ = nullptr;  // in the chunk large blocks are cut from
    std::size_t largeLeft_ = 0;
};

}  // namespace grid::internal
