#pragma once

#include <cstdint>

namespace host {

// The bytes the process may still take before it runs out: the least of what its address-space
// and data limits leave it and of the memory the system reports available. A process that takes
// more is refused by the limits, or, where the system overcommits, killed.
std::uint64_t MemoryRoom();

}  // namespace host
