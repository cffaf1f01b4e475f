#pragma once

#include "fileslots.h"

#include <cstdint>
#include <utility>

// The result code the slot operations left pending, cleared so that the next operation is checked
// on its own.
inline std::int32_t TakePendingCode() { return std::exchange(PendingIoCode, 0); }
