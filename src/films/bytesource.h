#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <string_view>

#include <sys/types.h>

// Where an import's text comes from, read in blocks, so that a source of any size takes only the
// reader's buffer.
class ByteSource {
public:
    ByteSource() = default;
    ByteSource(const ByteSource &) = delete;
    ByteSource &operator=(const ByteSource &) = delete;
    virtual ~ByteSource() = default;

    // Up to `room` bytes into `buffer`; 0 only at the end of the data. Raises FilmsError naming
    // the source on a failure.
    virtual std::size_t Read(char *buffer, std::size_t room) = 0;
};

// A text already in memory.
class TextSource : public ByteSource {
public:
    explicit TextSource(std::string_view text) : rest_(text) {}

    std::size_t Read(char *buffer, std::size_t room) override;

private:
    std::string_view rest_;
};

// A source opened by name, or the standard input for "" and "-".
class DescriptorSource : public ByteSource {
public:
    // Raises FilmsError "<name>: <why>." when it cannot be opened, or is a directory.
    static std::unique_ptr<DescriptorSource> Open(const QString &name);
    ~DescriptorSource() override;

    std::size_t Read(char *buffer, std::size_t room) override;

    // The name messages use: the name given, or "standard input".
    const QString &Name() const { return name_; }
    // What is read, so that a caller can refuse a source that is the file it writes.
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

private:
    DescriptorSource(int fd, bool owned, QString name, dev_t device, ino_t inode);

    [[noreturn]] void Fail(int error, const char *doing) const;

    int fd_;
    bool owned_;
    bool regular_ = false;  // a regular file never waits
    QString name_;
    dev_t device_;
    ino_t inode_;
};
