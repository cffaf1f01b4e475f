#pragma once

#include "fileslots.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// What list and check share in reading a record file.

// A record slot that lets go of its file however the reading ends.
struct ReadingSlot {
    RecordSlot Slot;
    ReadingSlot() = default;
    ReadingSlot(const ReadingSlot &) = delete;
    ReadingSlot &operator=(const ReadingSlot &) = delete;
    ~ReadingSlot() { AssignName(Slot, QString()); }
};

// "after record 3: a partial last record of 6 bytes"
QString PartialLast(std::int64_t records, std::size_t bytes);

// "<name>: record <record>: cannot read: <why> (...)"
QString ReadFailure(const QString &name, std::int64_t record, std::int32_t code);
