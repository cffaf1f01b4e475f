#pragma once

#include <cstdint>

// Result codes of the host's file calls. They keep the numbering of the desktop system the
// program's files come from, so that messages and stored expectations stay the same.
//
// How POSIX errors map onto them (CodeFromErrno), with why where the match is not plain:
//
//   ENOENT                                   2  FileNotFound (3 when a directory on the way
//                                               is missing or has been removed, decided by the
//                                               caller from the path)
//   ENOTDIR                                  3  PathNotFound
//   EMFILE, ENFILE                           4  TooManyOpenFiles
//   EACCES, EPERM, EISDIR, EROFS, ETXTBSY    5  AccessDenied
//   EBADF                                    6  InvalidHandle: the descriptor does not allow the
//                                               call, as a standard input open only for writing
//                                               does not allow reading
//   ENOMEM                                   8  NotEnoughMemory: the kernel had no memory for
//                                               the call
//   EAGAIN (EWOULDBLOCK)                    32  SharingViolation: an open that would wait meets
//                                               another process's lease on the file (reads and
//                                               writes wait for the file themselves, see below)
//   EEXIST                                  80  FileExists: the file appeared while it was being
//                                               created
//   ENOSPC, EDQUOT                         112  DiskFull
//   EILSEQ                                 123  InvalidName
//   ESPIPE                                 132  SeekOnDevice: a position asked of a pipe, FIFO or
//                                               socket, which has none
//   ENAMETOOLONG                           206  FileNameTooLong
//   EFBIG, EOVERFLOW                       223  FileTooLarge: past the size limit of the process
//                                               or of the file system, or a size the call cannot
//                                               express
//   EPIPE                                  232  PipeClosing: a write into a pipe or FIFO whose
//                                               reader has gone, which the desktop reports so
//   ENXIO                                  233  PipeNotConnected: no process at the other end, as
//                                               a FIFO opened for writing that nobody reads
//   EIO                                   1117  IoDevice
//   ELOOP                                 1921  CannotResolveName: symbolic links that lead round
//                                               in a circle, or too many of them
//   anything else (also 0)                  31  GeneralFailure
//
// Codes the file layer gives without an errno: 6 for a standard input the process does not have
// or cannot read, 32 for a sharing conflict, 5 for a file without any write permission bit
// opened for writing or deleted (the desktop's read-only attribute, which binds root too), 123
// for a name holding U+0000 or a character the file system's encoding cannot represent, 131 for a
// negative seek, 50 for a file system that makes no anonymous files, 534 for a record count
// beyond 32 bits, and 1460 when a pipe or device has taken
// or given nothing within the time a read or write may wait.
namespace host {

inline constexpr std::int32_t NoError = 0;
inline constexpr std::int32_t FileNotFound = 2;
inline constexpr std::int32_t PathNotFound = 3;
inline constexpr std::int32_t TooManyOpenFiles = 4;
inline constexpr std::int32_t AccessDenied = 5;
inline constexpr std::int32_t InvalidHandle = 6;
inline constexpr std::int32_t NotEnoughMemory = 8;
inline constexpr std::int32_t SharingViolation = 32;
inline constexpr std::int32_t NotSupported = 50;
inline constexpr std::int32_t FileExists = 80;
inline constexpr std::int32_t DiskFull = 112;
inline constexpr std::int32_t InvalidName = 123;
inline constexpr std::int32_t NegativeSeek = 131;
inline constexpr std::int32_t SeekOnDevice = 132;
inline constexpr std::int32_t FileNameTooLong = 206;
inline constexpr std::int32_t FileTooLarge = 223;
inline constexpr std::int32_t PipeClosing = 232;
inline constexpr std::int32_t PipeNotConnected = 233;
inline constexpr std::int32_t ArithmeticOverflow = 534;
inline constexpr std::int32_t IoDevice = 1117;
inline constexpr std::int32_t Timeout = 1460;
inline constexpr std::int32_t CannotResolveName = 1921;
inline constexpr std::int32_t GeneralFailure = 31;

// Maps a POSIX errno value to one of the codes above; never returns NoError.
[[nodiscard]] std::int32_t CodeFromErrno(int error);

}  // namespace host
