#include "textoutput.h"

#include "failure.h"
#include "filmserror.h"
#include "hosterrors.h"

#include <QStringEncoder>

#include <cerrno>
#include <unistd.h>

namespace {

// Written out once this many bytes wait.
constexpr std::size_t FlushSize = 64 * 1024;

}  // namespace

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
    buffer_.append(bytes);
    FlushIfFull();
}

void TextOutput::Write(QStringView text)
{
    AppendUtf8(buffer_, text);
    FlushIfFull();
}

void TextOutput::FlushIfFull()
{
    if (buffer_.size() >= FlushSize)
        Flush();
}

void TextOutput::Flush()
{
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (wrote == -1 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            const int error = wrote == 0 ? ENOSPC : errno;
            buffer_.clear();
            const std::int32_t code = host::CodeFromErrno(error);
            throw FilmsError(
                QStringLiteral("standard output: ") + ErrorBoxText(InOutErrorMessage(code)), code);
        }
        done += static_cast<std::size_t>(wrote);
    }
    buffer_.clear();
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
