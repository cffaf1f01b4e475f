#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CodePage;

// The floors of make bench for videoteka-films: plain loops that do what list, import and check
// must do and nothing else, and give byte for byte what the commands give. They read in 64 KiB
// blocks, look each byte up in a table of the code page, write numbers with std::to_chars and
// std::from_chars, and write their output in 1 MiB buffers.

struct FloorTables {
    // Each byte's character in UTF-8, its length last.
    std::array<std::array<char, 4>, 256> Utf8{};
    // Each UTF-16 code unit's byte, or -1.
    std::vector<std::int16_t> Bytes;
};

FloorTables MakeFloorTables(const CodePage &page);

// The lines of `list FILE` written to `out`.
void ListFloor(const char *path, int out, const FloorTables &tables);
// The records of `import TARGET SOURCE` for tab-separated lines without errors, written to a new
// file and synced as an import's are.
void ImportFloor(const char *source, const char *target, const FloorTables &tables);
// The number of breaks `check FILE` reports.
std::int64_t CheckFloor(const char *path);
