#pragma once

#include <QStringView>

#include <string>
#include <string_view>

// Buffered UTF-8 output to a descriptor (the standard output). A failed write raises FilmsError
// with the file layer's code for it.
class TextOutput {
public:
    explicit TextOutput(int fd) : fd_(fd) {}
    ~TextOutput();
    TextOutput(const TextOutput &) = delete;
    TextOutput &operator=(const TextOutput &) = delete;

    void Write(std::string_view bytes);
    void Write(QStringView text);
    void Flush();

private:
    void FlushIfFull();

    int fd_;
    std::string buffer_;
};

// Appends `text` to `out` in UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::string &out, QStringView text);
