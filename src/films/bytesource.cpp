#include "bytesource.h"

#include "failure.h"
#include "failurewords.h"
#include "filenamebytes.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "interruption.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Raise(const QString &name, int error, const char *doing)
{
    const std::int32_t code = host::CodeFromErrno(error);
    throw FilmsError(FailureMessage(name, QString::fromLatin1(doing), code), code);
}

const char *const Opening = "cannot open";

// Whether an open failed for want of a folder on the path rather than of the file, which the
// record files' calls tell apart too.
bool FolderMissing(const QByteArray &path)
{
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return false;
    struct stat status {};
    return ::stat(path.left(slash).constData(), &status) != 0;
}
const char *const Reading = "cannot read";

}  // namespace

std::size_t TextSource::Read(char *buffer, std::size_t room)
{
    const std::size_t count = std::min(room, rest_.size());
    std::memcpy(buffer, rest_.data(), count);
    rest_.remove_prefix(count);
    return count;
}

std::unique_ptr<DescriptorSource> DescriptorSource::Open(const QString &name)
{
    const bool standardInput = name.isEmpty() || name == QLatin1String("-");
    const QString shown = standardInput ? QStringLiteral("standard input") : name;
    int fd = STDIN_FILENO;
    if (!standardInput) {
        const QByteArray path = host::FileNameBytes(name).value_or(QByteArray());
        // A FIFO's open waits for a writer; Ctrl+C meanwhile must stop it.
        while ((fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC)) == -1 && errno == EINTR)
            StopIfInterrupted();
        if (fd == -1)
            Raise(shown, FolderMissing(path) ? ENOTDIR : errno, Opening);
    }
    // Owned from here, so that a refusal below closes it.
    std::unique_ptr<DescriptorSource> source(new DescriptorSource(fd, !standardInput, shown, 0, 0));
    struct stat status {};
    if (::fstat(fd, &status) == -1)
        source->Fail(errno, Opening);
    // Linux opens a directory for reading; its first read would fail, so say so at once.
    if (S_ISDIR(status.st_mode))
        throw FilmsError(QStringLiteral("%1: cannot read: it is a folder (%2)")
                             .arg(shown, ErrorBoxText(InOutErrorMessage(host::AccessDenied))),
                         host::AccessDenied);
    source->regular_ = S_ISREG(status.st_mode);
    source->device_ = status.st_dev;
    source->inode_ = status.st_ino;
    return source;
}

DescriptorSource::DescriptorSource(int fd, bool owned, QString name, dev_t device, ino_t inode)
    : fd_(fd), owned_(owned), name_(std::move(name)), device_(device), inode_(inode)
{
}

DescriptorSource::~DescriptorSource()
{
    if (owned_)
        ::close(fd_);
}

std::size_t DescriptorSource::Read(char *buffer, std::size_t room)
{
    constexpr int WaitStep = 100;  // milliseconds
    for (;;) {
        // A signal that asks the work to stop ends the wait for data too: checked before every
        // wait, and a pipe or terminal is waited on in short steps, so that a signal landing
        // between the check and the wait still stops it soon.
        StopIfInterrupted();
        if (!regular_) {
            pollfd wanted{fd_, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, WaitStep);
            if (ready == 0 || (ready == -1 && errno == EINTR))
                continue;
            if (ready == -1)
                Fail(errno, Reading);
        }
        const ssize_t got = ::read(fd_, buffer, room);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // EAGAIN: a standard input left non-blocking, waited on again.
        if (errno != EINTR && errno != EAGAIN)
            Fail(errno, Reading);
    }
}

void DescriptorSource::Fail(int error, const char *doing) const { Raise(name_, error, doing); }
