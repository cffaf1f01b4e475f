#pragma once

#include <cstdint>

// Result codes of the host's file calls. They keep the numbering of the desktop system the
// program's files come from, so that messages and stored expectations stay the same.
//
// How POSIX errors map onto them (CodeFromErrno):
//
//   ENOENT                                   2  FileNotFound (3 when a directory on the way
//                                               is missing, decided by the caller from the path)
//   ENOTDIR                                  3  PathNotFound
//   EMFILE, ENFILE                           4  TooManyOpenFiles
//   EACCES, EPERM, EISDIR, EROFS, ETXTBSY    5  AccessDenied
//   ENOSPC, EDQUOT                         112  DiskFull
//   EILSEQ                                 123  InvalidName
//   ENAMETOOLONG                           206  FileNameTooLong
//   EFBIG                                  223  FileTooLarge
//   EIO                                   1117  IoDevice
//   anything else (also 0)                  31  GeneralFailure
//
// Codes the file layer gives without an errno: 6 for a standard input the process does not have,
// 32 for a sharing conflict, 123 for a name holding U+0000 or a character the file system's
// encoding cannot represent, 131 for a negative seek, 534 for a record count beyond 32 bits.
namespace host {

inline constexpr std::int32_t NoError = 0;
inline constexpr std::int32_t FileNotFound = 2;
inline constexpr std::int32_t PathNotFound = 3;
inline constexpr std::int32_t TooManyOpenFiles = 4;
inline constexpr std::int32_t AccessDenied = 5;
inline constexpr std::int32_t InvalidHandle = 6;
inline constexpr std::int32_t SharingViolation = 32;
inline constexpr std::int32_t DiskFull = 112;
inline constexpr std::int32_t InvalidName = 123;
inline constexpr std::int32_t NegativeSeek = 131;
inline constexpr std::int32_t FileNameTooLong = 206;
inline constexpr std::int32_t FileTooLarge = 223;
inline constexpr std::int32_t ArithmeticOverflow = 534;
inline constexpr std::int32_t IoDevice = 1117;
inline constexpr std::int32_t GeneralFailure = 31;

// Maps a POSIX errno value to one of the codes above; never returns NoError.
std::int32_t CodeFromErrno(int error);

}  // namespace host
