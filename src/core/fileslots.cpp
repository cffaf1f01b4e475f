#include "fileslots.h"

#include "codepage.h"
#include "failure.h"
#include "hosterrors.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <limits>

thread_local constinit std::int32_t PendingIoCode = 0;

namespace {

// The desktop's name field holds 259 characters and a terminating zero.
constexpr qsizetype MaxNameLength = 259;

// Codes the slots give themselves.
constexpr std::int32_t SlotNotOpen = 103;
constexpr std::int32_t SlotNotOpenForOutput = 105;

// Leaves a failure's code in PendingIoCode; NoError leaves whatever is pending alone.
void StoreIfFailure(std::int32_t code)
{
    if (code != host::NoError)
        PendingIoCode = code;
}

std::int32_t OpenNamed(FileSlot &slot, host::Access access, host::Share share,
                       host::Disposition disposition)
{
    if (slot.Name.size() > MaxNameLength)
        return host::FileNameTooLong;
    return host::OpenFile(slot.Name, access, share, disposition, slot.Handle);
}

// Writes the bytes waiting in the buffer; the count is 0 afterwards whatever happens.
std::int32_t FlushBuffer(TextSlot &slot)
{
    const auto count = static_cast<std::uint32_t>(slot.BufferCount);
    slot.BufferCount = 0;
    if (count == 0)
        return host::NoError;
    std::uint32_t written = 0;
    return host::WriteFile(slot.Handle, slot.Buffer.data(), count, written);
}

// Lets go of whatever file the slot has open, writing a text slot's waiting bytes first; the
// slot is closed afterwards even when writing or closing fails. Returns the first failure.
std::int32_t Release(TextSlot &slot)
{
    if (slot.State == SlotState::Closed)
        return host::NoError;
    const std::int32_t written =
        slot.State == SlotState::OpenWrite ? FlushBuffer(slot) : host::NoError;
    const std::int32_t closed = host::CloseFile(slot.Handle);
    slot.State = SlotState::Closed;
    slot.BufferCount = 0;
    return written != host::NoError ? written : closed;
}

std::int32_t Release(RecordSlot &slot)
{
    if (slot.State == SlotState::Closed)
        return host::NoError;
    slot.State = SlotState::Closed;
    return host::CloseFile(slot.Handle);
}

void OpenText(TextSlot &slot, host::Access access, host::Disposition disposition,
              SlotState openState)
{
    StoreIfFailure(Release(slot));
    if (const std::int32_t code = OpenNamed(slot, access, host::Share::Read, disposition)) {
        StoreIfFailure(code);
        return;
    }
    slot.State = openState;
    slot.BufferCount = 0;
}

}  // namespace

void AssignName(TextSlot &slot, const QString &name)
{
    Release(slot);  // a failure here has nowhere to go: AssignName stores no code
    slot.Name = name;
    slot.BufferCount = 0;
}

void AssignName(RecordSlot &slot, const QString &name)
{
    Release(slot);
    slot.Name = name;
    slot.Ahead.Empty();
}

void OpenRead(TextSlot &slot)
{
    OpenText(slot, host::Access::Read, host::Disposition::OpenExisting, SlotState::OpenRead);
}

void CreateWrite(TextSlot &slot)
{
    OpenText(slot, host::Access::Write, host::Disposition::CreateAlways, SlotState::OpenWrite);
}

namespace {

void OpenRecords(RecordSlot &slot, std::uint32_t recordSize, host::Access access,
                 SlotState openState)
{
    Q_ASSERT(recordSize > 0);
    StoreIfFailure(Release(slot));
    slot.RecordSize = recordSize;
    slot.Ahead.Empty();
    slot.Ahead.OneByOneUntil = -1;
    // An empty name stands for the standard input, which opens even when there is none.
    const std::int32_t code = slot.Name.isEmpty() ? host::OpenStandardInput(slot.Handle)
                                                  : OpenNamed(slot, access, host::Share::ReadWrite,
                                                              host::Disposition::OpenExisting);
    if (code != host::NoError) {
        StoreIfFailure(code);
        return;
    }
    slot.State = openState;
}

}  // namespace

void OpenUpdate(RecordSlot &slot, std::uint32_t recordSize)
{
    OpenRecords(slot, recordSize, host::Access::ReadWrite, SlotState::OpenReadWrite);
}

void OpenRead(RecordSlot &slot, std::uint32_t recordSize)
{
    OpenRecords(slot, recordSize, host::Access::Read, SlotState::OpenRead);
}

void OpenRead(RecordSlot &slot, host::File file, std::uint32_t recordSize)
{
    Q_ASSERT(recordSize > 0);
    StoreIfFailure(Release(slot));
    slot.RecordSize = recordSize;
    slot.Ahead.Empty();
    slot.Ahead.OneByOneUntil = -1;
    slot.Handle = file;
    slot.State = SlotState::OpenRead;
}

void WriteString(TextSlot &slot, const QString &text, const std::function<bool()> &step)
{
    const QByteArray bytes = AnsiCodePage().Encode(text);
    if (slot.State != SlotState::OpenWrite) {
        PendingIoCode = SlotNotOpenForOutput;
        if (slot.State == SlotState::Closed)
            PendingIoCode = SlotNotOpen;
        return;
    }
    const char *next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const qsizetype room = TextSlot::BufferSize - slot.BufferCount;
        const qsizetype placed = std::min(left, room);
        std::memcpy(slot.Buffer.data() + slot.BufferCount, next, static_cast<std::size_t>(placed));
        slot.BufferCount += static_cast<int>(placed);
        next += placed;
        left -= placed;
        if (slot.BufferCount < TextSlot::BufferSize)
            break;
        if (const std::int32_t code = FlushBuffer(slot)) {
            StoreIfFailure(code);  // the rest of the text is dropped
            return;
        }
        if (step && !step())
            return;
    }
}

void CloseSlot(TextSlot &slot)
{
    if (slot.State == SlotState::Closed) {
        StoreIfFailure(SlotNotOpen);
        return;
    }
    if (slot.State == SlotState::OpenWrite) {
        // A failed final write keeps the file open for writing; its bytes are lost.
        if (const std::int32_t code = FlushBuffer(slot)) {
            StoreIfFailure(code);
            return;
        }
    }
    slot.State = SlotState::Closed;
    StoreIfFailure(host::CloseFile(slot.Handle));
}

void EraseFile(TextSlot &slot)
{
    if (slot.Name.size() > MaxNameLength) {
        StoreIfFailure(host::FileNameTooLong);
        return;
    }
    StoreIfFailure(host::DeleteFile(slot.Name));
}

std::int32_t RecordCount(RecordSlot &slot)
{
    if (slot.State == SlotState::Closed) {
        StoreIfFailure(SlotNotOpen);
        return -1;
    }
    std::int64_t size = 0;
    if (const std::int32_t code = host::FileSize(slot.Handle, size)) {
        StoreIfFailure(code);
        return -1;
    }
    const std::int64_t count = size / slot.RecordSize;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        StoreIfFailure(host::ArithmeticOverflow);
        return -1;
    }
    return static_cast<std::int32_t>(count);
}

void SeekRecord(RecordSlot &slot, std::int32_t recordNumber)
{
    if (slot.State == SlotState::Closed) {
        StoreIfFailure(SlotNotOpen);
        return;
    }
    slot.Ahead.Empty();
    StoreIfFailure(host::SeekFile(slot.Handle, std::int64_t{recordNumber} * slot.RecordSize));
}

namespace {

// Whether the slot stands at the end of its whole records, asking the file.
bool AtEndOfFile(RecordSlot &slot)
{
    std::int64_t position = 0;
    std::int64_t size = 0;
    if (const std::int32_t code = host::FilePosition(slot.Handle, position)) {
        StoreIfFailure(code);
        return true;
    }
    if (const std::int32_t code = host::FileSize(slot.Handle, size)) {
        StoreIfFailure(code);
        return true;
    }
    // Whole records on both sides: a partial record at the end is never read. A whole record
    // ahead, or none, settles it without dividing.
    const std::int64_t recordSize = slot.RecordSize;
    if (size - position >= recordSize)
        return false;
    if (position >= size)
        return true;
    return position / recordSize >= size / recordSize;
}

// Whether the slot reads its file ahead at this position: a regular file, unless a block read
// failed here.
bool ReadsAheadHere(const RecordSlot &slot)
{
    if (!slot.ReadsAhead || !slot.Handle.IsRegularFile())
        return false;
    // A handle without a position reads record by record, whose own calls store the failure.
    std::int64_t position = 0;
    if (host::FilePosition(slot.Handle, position) != host::NoError)
        return false;
    return position >= slot.Ahead.OneByOneUntil;
}

// Reads the block from the position on, with the file's size at that moment. The block holds no
// more of the file than the size gives whole records, as a listing record by record would read:
// a file whose size claims less than it holds (a /proc file of size 0, say) ends where the size
// says. A failure to read leaves nothing ahead and the records of the block to be read one by
// one. A failure to learn the position or the size is pending when it returns Failed.
enum class BlockRead { Done, ReadFailed, Failed };

BlockRead ReadBlock(RecordSlot &slot, std::int64_t &size)
{
    RecordBlock &block = slot.Ahead;
    if (!block.Bytes)
        block.Bytes = std::make_unique_for_overwrite<std::byte[]>(RecordBlock::Size);
    std::int64_t position = 0;
    block.Empty();
    if (const std::int32_t code = host::FilePosition(slot.Handle, position)) {
        StoreIfFailure(code);
        return BlockRead::Failed;
    }
    std::uint32_t got = 0;
    if (host::ReadAhead(slot.Handle, block.Bytes.get(), RecordBlock::Size, got) != host::NoError) {
        block.OneByOneUntil = position + RecordBlock::Size;
        return BlockRead::ReadFailed;
    }
    if (const std::int32_t code = host::FileSize(slot.Handle, size)) {
        StoreIfFailure(code);
        return BlockRead::Failed;
    }
    const std::int64_t recordSize = slot.RecordSize;
    const std::int64_t wholeBySize =
        std::max<std::int64_t>(0, size / recordSize - position / recordSize);
    block.End = std::uint32_t(std::min<std::int64_t>(got, wholeBySize * recordSize));
    return BlockRead::Done;
}

}  // namespace

bool AtEndPastBlock(RecordSlot &slot)
{
    if (slot.State == SlotState::Closed) {
        StoreIfFailure(SlotNotOpen);
        return true;
    }
    if (!ReadsAheadHere(slot))
        return AtEndOfFile(slot);
    std::int64_t size = 0;
    switch (ReadBlock(slot, size)) {
    case BlockRead::ReadFailed:
        return AtEndOfFile(slot);
    case BlockRead::Failed:
        return true;  // not used: the failure ends the command first
    case BlockRead::Done:
        break;
    }
    if (RecordAhead(slot))
        return false;
    // The size promises a record the block does not hold whole: the record is read by itself, and
    // fails as a record read does.
    std::int64_t position = 0;
    if (const std::int32_t code = host::FilePosition(slot.Handle, position)) {
        StoreIfFailure(code);
        return true;
    }
    return position / slot.RecordSize >= size / slot.RecordSize;
}

void ReadRecordPastBlock(RecordSlot &slot, void *record)
{
    if (slot.State != SlotState::OpenRead && slot.State != SlotState::OpenReadWrite) {
        StoreIfFailure(SlotNotOpen);
        return;
    }
    slot.Ahead.Empty();  // what is left of it lies behind the position after this read
    std::uint32_t got = 0;
    if (const std::int32_t code = host::ReadFile(slot.Handle, record, slot.RecordSize, got)) {
        StoreIfFailure(code);
        return;
    }
    if (got < slot.RecordSize)
        StoreIfFailure(ShortRecord);
}

void RaisePendingIoCode()
{
    const std::int32_t code = PendingIoCode;
    PendingIoCode = 0;
    throw MakeInOutError(code);
}
