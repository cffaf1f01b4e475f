#pragma once

#include <QStringView>

#include <memory>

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
    // The most a caller may ask room for at once.
    static constexpr std::size_t MostRoom = 4096;

    explicit TextOutput(int fd);
    ~TextOutput();
    TextOutput(const TextOutput &) = delete;
    TextOutput &operator=(const TextOutput &) = delete;

    void Write(std::string_view bytes);
    void Write(QStringView text);
    void Flush();

    // Room for up to `most` bytes (at most MostRoom) at the end of what waits, for a caller that
    // writes them in place; Commit then takes them up to `end`. Nothing else may come between.
    char *Room(std::size_t most)
    {
        if (used_ + most > Capacity)
            Flush();
        return buffer_.get() + used_;
    }
    void Commit(const char *end)
    {
        used_ = static_cast<std::size_t>(end - buffer_.get());
        if (used_ >= FlushSize)
            Flush();
    }

private:
    // Written out once this many bytes wait: a system call per megabyte.
    static constexpr std::size_t FlushSize = std::size_t{1} << 20;
    static constexpr std::size_t Capacity = FlushSize + MostRoom;

    int fd_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

// Appends `text` to `out` in UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string &out, QStringView text);
