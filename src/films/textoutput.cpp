/*
 * Collects output as UTF-8 in memory and writes it to a file descriptor in large blocks. Both
 * Write forms append to buffer_ and flush once it reaches FlushSize; the destructor flushes what
 * remains. A write error surfaces as FilmsError from whichever call caused the flush, which may be
 * later than the Write that supplied the text.
 */
#include "textoutput.h"

#include "failure.h"
#include "filmserror.h"
#include "hosterrors.h"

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
        // Interrupted by a signal before anything was written, so the same bytes are tried again.
        if (wrote == -1 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk.
            const int error = wrote == 0 ? ENOSPC : errno;
            // Emptied before the throw; otherwise the destructor would try the same bytes again.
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
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t point = text[i].unicode();
        if (point < 0x80) {
            out.push_back(static_cast<char>(point));
            continue;
        }
        // A surrogate pair becomes one character: D83C DFAC is U+1F3AC, written as F0 9F 8E AC.
        // Half a pair becomes U+FFFD, so the output stays valid UTF-8.
        if (QChar::isHighSurrogate(point) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            point = QChar::surrogateToUcs4(static_cast<char16_t>(point), text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(point)) {
            point = 0xFFFD;
        }
        if (point < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        } else if (point < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (point >> 12)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (point >> 18)));
            out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        }
        // The last six bits end the two-, three- and four-byte forms alike.
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}
