#pragma once

#include <QString>

#include <cstdint>

// Host file calls over POSIX, with the desktop's result codes (platform/hosterrors.h) and its
// sharing rules between the opens of this process (platform/sharingtable.h).
// Every call returns 0 on success or a nonzero result code.
namespace host {

enum class Access { Read, Write, ReadWrite };

// What other opens of the same file may do while this one is open.
enum class Share { Read, ReadWrite };

enum class Disposition {
    OpenExisting,  // fail with FileNotFound when missing
    CreateAlways,  // create, or empty an existing file
};

// A host file handle. The null handle stands for a standard input the process does not have:
// every call on it fails with InvalidHandle.
class File {
public:
    File() = default;
    bool IsNull() const { return fd_ < 0; }

private:
    friend std::int32_t OpenFile(const QString &, Access, Share, Disposition, File &);
    friend std::int32_t OpenStandardInput(File &);
    friend std::int32_t ReadFile(const File &, void *, std::uint32_t, std::uint32_t &);
    friend std::int32_t WriteFile(const File &, const void *, std::uint32_t, std::uint32_t &);
    friend std::int32_t SeekFile(const File &, std::int64_t);
    friend std::int32_t FilePosition(const File &, std::int64_t &);
    friend std::int32_t FileSize(const File &, std::int64_t &);
    friend std::int32_t CloseFile(File &);

    int fd_ = -1;
    bool standardInput_ = false;
};

// Opens a file by name (relative names against the current directory). Never blocks.
std::int32_t OpenFile(const QString &name, Access access, Share share, Disposition disposition,
                      File &file);

// Opens the standard input as a record file. Never fails: when the standard input is missing or
// not a regular file, the handle is null and the first call on it fails with InvalidHandle.
std::int32_t OpenStandardInput(File &file);

std::int32_t ReadFile(const File &file, void *buffer, std::uint32_t count, std::uint32_t &got);
std::int32_t WriteFile(const File &file, const void *buffer, std::uint32_t count,
                       std::uint32_t &written);
std::int32_t SeekFile(const File &file, std::int64_t position);
std::int32_t FilePosition(const File &file, std::int64_t &position);
std::int32_t FileSize(const File &file, std::int64_t &size);

// Closes the file and leaves the handle null.
std::int32_t CloseFile(File &file);

// Deletes a file by name; fails with SharingViolation while any open of it is open.
std::int32_t DeleteFile(const QString &name);

}  // namespace host
