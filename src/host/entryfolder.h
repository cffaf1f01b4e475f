#pragma once

#include "fileaccess.h"

#include <sys/types.h>

#include <cstdint>
#include <string>

// The folder a file's entry lives in, where the sharing between processes is asked
// (host/sharelocks.h): every process that may read the folder can take locks there, whatever it
// may do with the file.
namespace host {

// A folder open for reading, the device it lies on, and the name of the entry in it.
struct EntryFolder {
    int Fd = -1;
    dev_t Device = 0;
    std::string Name;
};

// Opens the folder of the entry `path` names, above the standard streams: of that entry itself,
// or, with `followLinks`, of the entry the symbolic links in its last component lead to. Returns
// NoError or the code of the failure: AccessDenied for a folder this process may not read, and
// SharingViolation for links to follow that are gone or changed (the name of an opened file was
// deleted or replaced meanwhile).
[[nodiscard]] std::int32_t OpenEntryFolder(const char *path, bool followLinks, EntryFolder &folder);

// Whether the folder's entry is still `file`: NoError, SharingViolation when it is gone or is
// another file (it was deleted or replaced meanwhile), or the code of a failure to look.
[[nodiscard]] std::int32_t CheckEntry(const EntryFolder &folder, const FileIdentity &file);

}  // namespace host
