#pragma once

#include <cstdint>

namespace host {

// The bytes the process may still take before it runs out: the least of what its address-space
// and data limits leave it, of what its memory control groups leave it (host/memorygroups.h) and
// of the memory the system reports available. A process that takes more is refused by the
// limits, or, where the system overcommits or a group's limit is reached, killed.
std::uint64_t MemoryRoom();

// What a process keeps for going on once a task has stopped for want of memory: boxes, repaints
// and the next command.
constexpr std::uint64_t MemoryToGoOn = 64 * 1024 * 1024;

// Throws std::bad_alloc when the room has fallen below MemoryToGoOn. Work that takes memory step
// by step for as long as it is asked checks every so many steps, and so stops while the process
// can still go on: where the system overcommits, running out would end it instead, and much of
// what runs in it fails with no exception at all when an allocation does.
void CheckMemoryRoom();

}  // namespace host
