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

// The next record out of the slot's block where it lies, the slot moved past it as
// TakeRecordAhead moves it; valid until the block is read again. For check, which looks at four
// places of each record: a copy of every record would cost it a fifth of its time. Only where
// RecordAhead holds.
inline const unsigned char *TakeRecordInPlace(RecordSlot &slot)
{
    const auto *record =
        reinterpret_cast<const unsigned char *>(slot.Ahead.Bytes.get()) + slot.Ahead.Next;
    slot.Ahead.Next += slot.RecordSize;
    host::SkipRead(slot.Handle, slot.RecordSize);
    return record;
}

// "after record 3: a partial last record of 6 bytes"
QString PartialLast(std::int64_t records, std::size_t bytes);

// "<name>: record <record>: cannot read: <why> (...)"
QString ReadFailure(const QString &name, std::int64_t record, std::int32_t code);
