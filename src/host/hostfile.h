#pragma once

#include "fileaccess.h"

#include <QString>

#include <cstdint>

// Host file calls over POSIX, with the desktop's result codes (host/hosterrors.h) and its
// sharing rules (host/sharingrules.h) between the opens of this process (host/sharingtable.h) and
// between processes (host/sharelocks.h).
// Every call returns 0 on success or a nonzero result code.
namespace host {

enum class Disposition {
    OpenExisting,  // fail with FileNotFound when missing
    CreateAlways,  // create, or empty an existing file
    CreateNew,     // create, or fail with FileExists when present
};

// A host file handle: a plain value, closed only by CloseFile. The null handle stands for a
// closed file and for a standard input the process does not have or cannot read: every call on
// it fails with InvalidHandle.
class File {
public:
    File() = default;
    bool IsNull() const { return fd_ < 0; }
    // How many descriptors the handle keeps open: its own, and one of the file's folder that holds
    // the sharing locks of a regular file.
    int DescriptorCount() const { return (fd_ < 0 ? 0 : 1) + (lockHolder_ < 0 ? 0 : 1); }
    // Whether the handle is a regular file opened by name, which can be read ahead.
    bool IsRegularFile() const { return regular_; }

private:
    friend std::int32_t OpenFile(const QString &, Access, Share, Disposition, File &);
    friend std::int32_t OpenStandardInput(File &);
    friend std::int32_t ReadFile(File &, void *, std::uint32_t, std::uint32_t &);
    friend std::int32_t ReadAhead(File &, void *, std::uint32_t, std::uint32_t &);
    friend void SkipRead(File &, std::uint32_t);
    friend std::int32_t WriteFile(File &, const void *, std::uint32_t, std::uint32_t &);
    friend std::int32_t SeekFile(File &, std::int64_t);
    friend std::int32_t TruncateFile(File &, std::int64_t);
    friend std::int32_t FilePosition(const File &, std::int64_t &);
    friend std::int32_t FileSize(const File &, std::int64_t &);
    friend std::int32_t CloseFile(File &);
    friend std::int32_t WriteFileAt(File &, std::int64_t, const void *, std::uint32_t);
    friend std::int32_t ReadFileAt(const File &, std::int64_t, void *, std::uint32_t,
                                   std::uint32_t &);
    friend std::int32_t SyncFile(File &);
    friend std::int32_t TryHoldForWriting(File &);
    friend std::int32_t HeldForWriting(const File &, bool &);
    friend FileIdentity IdentityOf(const File &);
    friend std::int32_t OpenAnonymousFile(const QString &, File &);
    friend std::int32_t LinkAnonymousFile(File &, const QString &);

    // Brings the descriptor's offset up to the position, which SkipRead moved alone.
    [[nodiscard]] std::int32_t CatchUpOffset();

    int fd_ = -1;
    // The position of the next read or write: asking for it costs no system call. The
    // descriptor's own offset lags behind it only after SkipRead, and is brought up to it before
    // the next read or write.
    std::int64_t position_ = 0;
    bool offsetBehind_ = false;
    bool regular_ = false;
    // Whether the open is entered in the sharing table (the standard input is not).
    bool shared_ = false;
    // A descriptor of the file's folder that holds the open's sharing locks (host/sharelocks.h),
    // or -1.
    int lockHolder_ = -1;
    FileIdentity identity_;
    Access access_ = Access::Read;
    Share share_ = Share::Read;
};

// Opens a file by name (relative names against the current directory) at position 0, with a
// descriptor above the standard streams. Never blocks. A file without any write permission bit
// is read-only: opening it for writing fails with AccessDenied, also for root. In a folder this
// process may search but not read, the sharing marks are held on the file itself
// (host/sharelocks.h). On failure the handle is null and a file the call created is gone again.
[[nodiscard]] std::int32_t OpenFile(const QString &name, Access access, Share share,
                                    Disposition disposition, File &file);

// Opens the standard input as a record file, at position 0. When the standard input is missing,
// not a regular file or not open for reading, the handle is null and the first call on it fails
// with InvalidHandle; it fails itself only when the host cannot give a descriptor for it.
// Closing the handle leaves the standard input itself open.
[[nodiscard]] std::int32_t OpenStandardInput(File &file);

// Reads `count` bytes, fewer only at the end of the file; `got` is 0 at the end. A pipe or device
// that gives nothing for a few seconds fails the read with Timeout.
[[nodiscard]] std::int32_t ReadFile(File &file, void *buffer, std::uint32_t count,
                                    std::uint32_t &got);
// Reads up to `count` bytes from the position on without moving it, fewer only at the end of the
// file; for a regular file only (IsRegularFile), which never waits.
[[nodiscard]] std::int32_t ReadAhead(File &file, void *buffer, std::uint32_t count,
                                     std::uint32_t &got);
// Moves the position on by `count` bytes that ReadAhead brought, without a system call.
inline void SkipRead(File &file, std::uint32_t count)
{
    file.position_ += count;
    file.offsetBehind_ = true;
}

// Writes all `count` bytes or none: when an error stops it, a file is cut back to where the write
// began. `written` counts the bytes that stayed, which only a pipe or device cannot take back.
// A pipe or device that takes nothing for a few seconds fails the write with Timeout.
[[nodiscard]] std::int32_t WriteFile(File &file, const void *buffer, std::uint32_t count,
                                     std::uint32_t &written);
// Moves to a byte position from the start; past the end is allowed, below 0 is NegativeSeek.
[[nodiscard]] std::int32_t SeekFile(File &file, std::int64_t position);
[[nodiscard]] std::int32_t FilePosition(const File &file, std::int64_t &position);
[[nodiscard]] std::int32_t FileSize(const File &file, std::int64_t &size);

// Cuts the file back (or extends it) to `size` bytes and moves the position there; for a regular
// file only.
[[nodiscard]] std::int32_t TruncateFile(File &file, std::int64_t size);

// Writes all `count` bytes at byte `offset` of a regular file, leaving the position alone. Unlike
// WriteFile it takes nothing back when it fails: what it writes over is not its to restore, so a
// caller that writes over bytes keeps them elsewhere first.
[[nodiscard]] std::int32_t WriteFileAt(File &file, std::int64_t offset, const void *buffer,
                                       std::uint32_t count);
// Reads up to `count` bytes at byte `offset` of a regular file, fewer only at its end; leaves the
// position alone.
[[nodiscard]] std::int32_t ReadFileAt(const File &file, std::int64_t offset, void *buffer,
                                      std::uint32_t count, std::uint32_t &got);

// Puts what was written to the file on the disk (its data, and its size when that changed).
[[nodiscard]] std::int32_t SyncFile(File &file);

// A hold on a file for writing it alone, among the opens that ask for one (in this process or
// another): granted at once or refused with SharingViolation while another open holds it. It lasts
// until the file is closed, and goes with the process however it ends. It is apart from the
// sharing rules: opens that do not ask for it are neither refused nor held up by it.
[[nodiscard]] std::int32_t TryHoldForWriting(File &file);
// Whether another open holds the file for writing.
[[nodiscard]] std::int32_t HeldForWriting(const File &file, bool &held);

// The device and inode of an open file (zeros for the standard input).
FileIdentity IdentityOf(const File &file);

// Makes a new, empty regular file without a name in the folder that `name` would be in, open for
// reading and writing: nothing of it is left, however the process ends, unless LinkAnonymousFile
// names it. UnsupportedFileSystem where the file system makes no such files.
[[nodiscard]] std::int32_t OpenAnonymousFile(const QString &name, File &file);
// Gives an anonymous file the name `name`, in the folder it was made in; FileExists when the name
// is taken. The file stays open.
[[nodiscard]] std::int32_t LinkAnonymousFile(File &file, const QString &name);

// Whether a folder holds an entry of that name (a link counts as itself): false when it or a
// folder on its way is missing, the code when it cannot be looked at.
[[nodiscard]] std::int32_t EntryExists(const QString &name, bool &exists);

// Puts the entries of the folder that holds `name` on the disk: a name made or removed there
// survives a power cut once this returns.
[[nodiscard]] std::int32_t SyncFolderOf(const QString &name);

// Closes the file and leaves the handle null, even when the close reports a failure.
[[nodiscard]] std::int32_t CloseFile(File &file);

// Called about ten times a second while a read or write waits for a pipe or device, so that the
// program can show that it is busy; null for none. Not called for regular files, which do not wait.
void SetWaitTick(void (*tick)());

// Deletes a file by name; fails with SharingViolation while any open of it is open, in this
// process or another, and with AccessDenied for a read-only file or one in a folder this process
// may not write.
[[nodiscard]] std::int32_t DeleteFile(const QString &name);

}  // namespace host
