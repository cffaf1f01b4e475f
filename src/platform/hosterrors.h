#pragma once

#include <cstdint>

// Result codes of the host's file calls. They keep the numbering of the desktop system the
// program's files come from, so that messages and stored expectations stay the same.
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
