#pragma once

#include "host/hostfile.h"

#include <sys/types.h>

#include <cstddef>
#include <unordered_map>

// The sharing rules between the opens of this process, keyed by file identity, so that two
// names of one file (hard links) share one entry. POSIX does not enforce sharing; this table
// gives the opens of this process the desktop's rules.
namespace host {

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity &id) const noexcept;
};

// The opens that are open, one thread only.
class SharingTable {
public:
    // Enters a new open unless it conflicts with an open of the same file: an existing open does
    // not let others have the access asked, or holds an access that `share` does not let others
    // have. Returns false on a conflict and enters nothing.
    bool TryEnter(const FileIdentity &id, Access access, Share share);

    // Removes one open entered with the same arguments.
    void Leave(const FileIdentity &id, Access access, Share share);

    bool IsOpen(const FileIdentity &id) const;

private:
    // How many opens of one file there are, how many write, and how many refuse others writing.
    struct Usage {
        int Opens = 0;
        int Writers = 0;
        int WriteRefused = 0;
    };

    std::unordered_map<FileIdentity, Usage, FileIdentityHash> usage_;
};

// The table of the whole process.
SharingTable &ProcessSharingTable();

}  // namespace host
