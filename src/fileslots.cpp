/*
 * Keeps one pending I/O result code per thread, which IoCheck turns into an exception.
 */
#include "fileslots.h"

#include "failure.h"

thread_local std::int32_t PendingIoCode = 0;

void AssignName(TextSlot &, const QString &) {}
void AssignName(RecordSlot &, const QString &) {}
void OpenRead(TextSlot &) {}
void CreateWrite(TextSlot &) {}
void OpenUpdate(RecordSlot &, std::uint32_t) {}
void WriteString(TextSlot &, const QString &) {}
void CloseSlot(TextSlot &) {}
void EraseFile(TextSlot &) {}
std::int32_t RecordCount(RecordSlot &) { return -1; }
void SeekRecord(RecordSlot &, std::int32_t) {}
bool AtEnd(RecordSlot &) { return true; }
void ReadRecord(RecordSlot &, void *) {}

void IoCheck()
{
    if (PendingIoCode == 0)
        return;
    const std::int32_t code = PendingIoCode;
    // Cleared before the throw: a code left here would make the next IoCheck on this thread raise
    // the same failure again.
    PendingIoCode = 0;
    throw MakeInOutError(code);
}
