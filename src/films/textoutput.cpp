#include "textoutput.h"

#include "closedpipe.h"
#include "failurewords.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "interruption.h"

#include <QStringEncoder>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
            continue;
        }
        if (wrote == 0)
            return ENOSPC;
        if (errno == EINTR)
            continue;
        // A descriptor left non-blocking by whoever shares it is waited on, not given up.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd wanted{fd, POLLOUT, 0};
            while (::poll(&wanted, 1, -1) == -1 && errno == EINTR) {
            }
            continue;
        }
        return errno;
    }
    return 0;
}

TextOutput::TextOutput(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(Capacity))
{
}

TextOutput::~TextOutput()
{
    try {
        Flush();
    } catch (const std::exception &) {  // NOLINT(bugprone-empty-catch)
        // Only reached when a failure is already on its way out; that one is reported.
    }
}

void TextOutput::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t part = std::min(bytes.size(), MostRoom);
        char *const at = Room(part);
        std::memcpy(at, bytes.data(), part);
        Commit(at + part);
        bytes.remove_prefix(part);
    }
}

void TextOutput::Write(QStringView text)
{
    std::string utf8;
    AppendUtf8(utf8, text);
    Write(utf8);
}

void TextOutput::Flush()
{
    if (used_ == 0)
        return;
    const int error = WriteAll(fd_, std::string_view(buffer_.get(), used_));
    used_ = 0;
    if (error == 0)
        return;
    if (error == EPIPE) {
        // A command that writes a record file catches SIGPIPE to put the file back first.
        StopIfInterrupted();
        EndByClosedPipe();
    }
    const std::int32_t code = host::CodeFromErrno(error);
    throw FilmsError(
        FailureMessage(QStringLiteral("standard output"), QStringLiteral("cannot write"), code),
        code);
}

void AppendUtf8(std::string &out, QStringView text)
{
    // Stateless, each text is whole: a surrogate left unpaired at its end becomes U+FFFD too.
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const std::size_t old = out.size();
    out.resize(old + std::size_t(encoder.requiredSpace(text.size())));
    char *const end = encoder.appendToBuffer(out.data() + old, text);
    out.resize(std::size_t(end - out.data()));
}
