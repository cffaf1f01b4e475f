#pragma once

#include "hostfile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

// The process-wide file slots through which the commands reach their files. A slot operation never
// raises: a failure leaves its result code in PendingIoCode, which IoCheck turns into an
// EInOutError.

enum class SlotState { Closed, OpenRead, OpenWrite, OpenReadWrite };

// The result code of a read that brought fewer bytes than a whole record.
inline constexpr std::int32_t ShortRecord = 100;

// State shared by both kinds of slot.
struct FileSlot {
    SlotState State = SlotState::Closed;
    QString Name;  // the name last bound by AssignName
    host::File Handle;
};

// A text slot: writes go through a 128-byte buffer.
struct TextSlot : FileSlot {
    static constexpr int BufferSize = 128;
    std::array<char, BufferSize> Buffer{};
    int BufferCount = 0;
};

// The bytes of a regular record file read ahead of the slot's position, so that a listing costs a
// system call per block rather than two per record. A block holds the file as it was when it was
// read: records appended later show in the next block, and a file cut shorter ends a listing once
// it reaches the next block.
struct RecordBlock {
    static constexpr std::uint32_t Size = 64 * 1024;
    std::unique_ptr<std::byte[]> Bytes;  // made on first use
    // The bytes from Next to End lie ahead of the slot's position; anything that moves the
    // position otherwise empties the block.
    std::uint32_t Next = 0;
    std::uint32_t End = 0;
    // After a block read failed, the records up to here are read one by one, so that a failure
    // lands on the record it belongs to.
    std::int64_t OneByOneUntil = -1;

    void Empty() { Next = End = 0; }
};

// A record slot: fixed-size records, read ahead in blocks from a regular file (other than the
// standard input) and one by one from anything else.
struct RecordSlot : FileSlot {
    std::uint32_t RecordSize = 0;
    bool ReadsAhead = true;  // off, a regular file is read record by record too
    RecordBlock Ahead;
};

// The result code of the last failing slot operation on this thread; 0 when none is pending.
extern thread_local constinit std::int32_t PendingIoCode;

// Binds a name and leaves the slot closed. A file still open in the slot is closed first
// (a text slot writes its waiting bytes), so no handle is left behind; a failure there is
// dropped. A name is kept whole: one longer than 259 characters fails to open or erase with
// FileNameTooLong.
void AssignName(TextSlot &slot, const QString &name);
void AssignName(RecordSlot &slot, const QString &name);

void OpenRead(TextSlot &slot);
void CreateWrite(TextSlot &slot);
// An empty name opens the standard input. The record size is above 0.
void OpenUpdate(RecordSlot &slot, std::uint32_t recordSize);
// As OpenUpdate, but asks to read only, so that a file the user may only read opens too; others
// may still read and write the file meanwhile.
void OpenRead(RecordSlot &slot, std::uint32_t recordSize);
// As OpenRead, on a file the caller opened itself, which the slot takes over and closes: for a
// name the slot's own open would refuse (longer than the desktop's 259 characters). The slot
// keeps the name it was given for messages.
void OpenRead(RecordSlot &slot, host::File file, std::uint32_t recordSize);

// `step`, when given, is called after each buffer that reaches the file; once it returns false,
// the rest of the text is dropped, as after a failed write but with nothing pending: the slot
// stays open for writing with an empty buffer.
void WriteString(TextSlot &slot, const QString &text, const std::function<bool()> &step = {});
void CloseSlot(TextSlot &slot);
void EraseFile(TextSlot &slot);

std::int32_t RecordCount(RecordSlot &slot);
void SeekRecord(RecordSlot &slot, std::int32_t recordNumber);
bool AtEnd(RecordSlot &slot);
// Reads the next record into `record`, which holds the slot's record size in bytes.
void ReadRecord(RecordSlot &slot, void *record);

// AtEnd and ReadRecord where the block holds no record ahead, or the slot is not open for it.
bool AtEndPastBlock(RecordSlot &slot);
void ReadRecordPastBlock(RecordSlot &slot, void *record);

// Whether the block holds the next record whole.
inline bool RecordAhead(const RecordSlot &slot)
{
    return slot.Ahead.End - slot.Ahead.Next >= slot.RecordSize;
}

// The next record where it lies in the block, the slot moved past it; valid until the block is
// read again. For a reader that looks at a few bytes of each record and need not copy it.
inline const std::byte *TakeRecordInPlace(RecordSlot &slot)
{
    const std::byte *record = slot.Ahead.Bytes.get() + slot.Ahead.Next;
    slot.Ahead.Next += slot.RecordSize;
    host::SkipRead(slot.Handle, slot.RecordSize);
    return record;
}

// The next record out of the block, `size` bytes: the slot's record size.
inline void TakeRecordAhead(RecordSlot &slot, void *record, std::size_t size)
{
    std::memcpy(record, TakeRecordInPlace(slot), size);
}

// Inline, as a listing calls both for every record: from the block they cost no call.
inline bool AtEnd(RecordSlot &slot)
{
    if (slot.State != SlotState::Closed && RecordAhead(slot))
        return false;
    return AtEndPastBlock(slot);
}

inline void ReadRecord(RecordSlot &slot, void *record)
{
    const bool readable =
        slot.State == SlotState::OpenRead || slot.State == SlotState::OpenReadWrite;
    if (readable && RecordAhead(slot))
        TakeRecordAhead(slot, record, slot.RecordSize);
    else
        ReadRecordPastBlock(slot, record);
}

// The same into a record of a type of the slot's record size, copied out of the block in the
// few fixed moves of a size known here rather than by a call.
template <typename Record>
requires(!std::is_void_v<Record> && std::is_trivially_copyable_v<Record>) inline void ReadRecord(
    RecordSlot &slot, Record *record)
{
    const bool readable =
        slot.State == SlotState::OpenRead || slot.State == SlotState::OpenReadWrite;
    if (readable && slot.RecordSize == sizeof(Record) && RecordAhead(slot))
        TakeRecordAhead(slot, record, sizeof(Record));
    else
        ReadRecord(slot, static_cast<void *>(record));
}

// Raises EInOutError for the pending result code and clears it.
[[noreturn]] void RaisePendingIoCode();

// Raises EInOutError for a pending result code and clears it. Inline: the commands call it after
// every slot operation, a listing twice per record.
inline void IoCheck()
{
    if (PendingIoCode != 0)
        RaisePendingIoCode();
}
