#pragma once

#include "fileslots.h"
#include "hosterrors.h"
#include "hostfile.h"

#include <cstdint>

// Where a record slot stands in its file, in bytes; -1 when the slot has no file open.
inline std::int64_t SlotPosition(const RecordSlot &slot)
{
    std::int64_t position = -1;
    return host::FilePosition(slot.Handle, position) == host::NoError ? position : -1;
}
