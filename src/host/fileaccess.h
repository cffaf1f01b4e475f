#pragma once

#include <sys/types.h>

// What an open asks of a file and how a file is known whatever its name: the words the file
// calls (host/hostfile.h), the sharing rules (host/sharingrules.h), the sharing table
// (host/sharingtable.h) and the sharing locks (host/sharelocks.h) have in common.
namespace host {

enum class Access { Read, Write, ReadWrite };

// What other opens of the same file may do while this one is open.
enum class Share { Read, ReadWrite };

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;

    bool operator==(const FileIdentity &) const = default;
};

}  // namespace host
