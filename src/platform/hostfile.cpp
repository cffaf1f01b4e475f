/*
 * Answers each call with a fixed result code and touches neither the handle nor the output
 * parameters. A caller must therefore look at the code before it reads a count, position or size.
 */
#include "platform/hostfile.h"

#include "platform/hosterrors.h"

namespace host {

std::int32_t OpenFile(const QString &, Access, Share, Disposition, File &) { return GeneralFailure; }
// Succeeds with the handle unchanged, so a default File stays null and the first read on it
// reports InvalidHandle.
std::int32_t OpenStandardInput(File &) { return NoError; }
std::int32_t ReadFile(const File &, void *, std::uint32_t, std::uint32_t &) { return InvalidHandle; }
std::int32_t WriteFile(const File &, const void *, std::uint32_t, std::uint32_t &) { return InvalidHandle; }
std::int32_t SeekFile(const File &, std::int64_t) { return InvalidHandle; }
std::int32_t FilePosition(const File &, std::int64_t &) { return InvalidHandle; }
std::int32_t FileSize(const File &, std::int64_t &) { return InvalidHandle; }
std::int32_t CloseFile(File &) { return NoError; }
std::int32_t DeleteFile(const QString &) { return GeneralFailure; }

}  // namespace host
