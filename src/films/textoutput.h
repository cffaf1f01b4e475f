#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, waiting while a non-blocking descriptor is full; 0, or the errno
// that stopped it (ENOSPC when the descriptor takes nothing).
int WriteAll(int fd, std::string_view bytes);

// Buffered UTF-8 output to a descriptor (the standard output). A failed write raises FilmsError
// with the file layer's code for it; a reader gone ends the program as SIGPIPE would
// (closedpipe.h).
class TextOutput {
public:
    explicit TextOutput(int fd) : fd_(fd) {}
    ~TextOutput();
    TextOutput(const TextOutput &) = delete;
    TextOutput &operator=(const TextOutput &) = delete;

    void Write(std::string_view bytes);
    void Write(QStringView text);
    void Flush();
    // The buffer itself, for a caller that appends to it directly; FlushIfFull after.
    std::string &Buffer() { return buffer_; }
    void FlushIfFull();

private:
    int fd_;
    std::string buffer_;
};

// Appends `text` to `out` in UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string &out, QStringView text);
