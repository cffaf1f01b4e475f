#include "recordstream.h"

#include "failurewords.h"
#include "filenamebytes.h"
#include "filmserror.h"
#include "hosterrors.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Whether `file` names something read as a stream: a pipe, FIFO, device or socket.
bool IsStream(const QString &file)
{
    struct stat status {};
    if (file == QLatin1String("-"))
        return ::fstat(STDIN_FILENO, &status) == 0 && !S_ISREG(status.st_mode);
    const std::optional<QByteArray> path = host::FileNameBytes(file);
    return path && ::stat(path->constData(), &status) == 0 && !S_ISREG(status.st_mode)
           && !S_ISDIR(status.st_mode);
}

}  // namespace

void RefuseIfNotRegular(const QString &file)
{
    const std::optional<QByteArray> path = host::FileNameBytes(file);
    struct stat status {};
    if (!path || ::stat(path->constData(), &status) != 0 || S_ISREG(status.st_mode))
        return;  // the write's own open says what is wrong, if anything
    const std::int32_t code = S_ISDIR(status.st_mode) ? host::AccessDenied : host::SeekOnDevice;
    throw FilmsError(FailureMessage(file, QStringLiteral("cannot open"), code), code);
}

RecordInput::~RecordInput()
{
    // Read only, or never opened (a null handle): a failed close loses nothing.
    static_cast<void>(host::CloseFile(File));
}

void OpenRecordInput(const QString &file, RecordInput &input)
{
    const bool standardInput = file == QLatin1String("-");
    input.Name = standardInput ? QStringLiteral("standard input") : file;
    if (IsStream(file)) {
        input.Stream = DescriptorSource::Open(file);
        return;
    }
    const std::int32_t code = standardInput
                                  ? host::OpenStandardInput(input.File)
                                  : host::OpenFile(file, host::Access::Read, host::Share::ReadWrite,
                                                   host::Disposition::OpenExisting, input.File);
    if (code != host::NoError)
        throw FilmsError(FailureMessage(input.Name, QStringLiteral("cannot open"), code), code);
}

RecordBlocks::RecordBlocks(std::size_t recordSize)
    : size_(recordSize),
      bytes_(std::make_unique_for_overwrite<unsigned char[]>(ReadSize + recordSize))
{
}

std::size_t RecordBlocks::Fill(ByteSource &source)
{
    while (held_ < size_) {
        // What is left of a record is less than a record, so a whole read always fits after it.
        const std::size_t got =
            source.Read(reinterpret_cast<char *>(bytes_.get()) + held_, ReadSize);
        if (got == 0)
            return 0;
        held_ += got;
    }
    // What a pipe has given is listed at once, not held back until the block is full.
    return held_ / size_;
}

void RecordBlocks::Consume()
{
    const std::size_t whole = held_ / size_ * size_;
    std::memmove(bytes_.get(), bytes_.get() + whole, held_ - whole);
    held_ -= whole;
}
