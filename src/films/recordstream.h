#pragma once

#include "bytesource.h"
#include "hostfile.h"

#include <QString>

#include <memory>

// Where list and check read their records: a regular file through the host's file calls, with
// the window's sharing rules, or the standard input, a pipe, a FIFO or a device as a stream read
// to its end, whatever its size says.
struct RecordInput {
    // The name messages use: the name given, or "standard input" for "-".
    QString Name;
    // A regular file (or a regular standard input); null when the input is a stream.
    host::File File;
    std::unique_ptr<DescriptorSource> Stream;

    RecordInput() = default;
    RecordInput(const RecordInput &) = delete;
    RecordInput &operator=(const RecordInput &) = delete;
    ~RecordInput();
};

// Opens `file` ("-": the standard input) for reading records. Raises FilmsError "<name>: cannot
// open: <why> (...)" when it cannot.
void OpenRecordInput(const QString &file, RecordInput &input);

// Refuses a FILE to be written that is there and is no regular file (a FIFO, a device, a folder)
// before the write begins, so that nothing is journalled for what cannot be put back.
void RefuseIfNotRegular(const QString &file);

// Whole records from a stream, a block at a time: the records of the block, and what is left of a
// record cut at the block's end carried to the next.
class RecordBlocks {
public:
    // How much one read asks for: a whole number of pages, as the page cache holds the file.
    static constexpr std::size_t ReadSize = 65536;

    explicit RecordBlocks(std::size_t recordSize);

    // Reads on until the block holds a record or the data ends; returns the whole records held,
    // 0 at the end.
    // Raises the source's FilmsError when a read fails.
    std::size_t Fill(ByteSource &source);
    const unsigned char *Record(std::size_t index) const { return bytes_.get() + index * size_; }
    // Drops the whole records, keeping a partial one's bytes at the start.
    void Consume();
    // The bytes of a partial record left at the end of the data.
    std::size_t Left() const { return held_; }

private:
    std::size_t size_;
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t held_ = 0;
};
