#pragma once

#include "fileaccess.h"
#include "sharingrules.h"

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <unordered_map>

// The sharing rules (host/sharingrules.h) between the opens of this process, keyed by file
// identity, so that two names of one file (hard links) share one entry. It answers for every
// file, also where the file system keeps no locks for the rules between processes.
namespace host {

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity &id) const noexcept;
};

// The opens that are open, one thread only.
class SharingTable {
public:
    // Enters a new open unless an open of the same file holds a mark against it. Returns false on
    // a conflict and enters nothing.
    [[nodiscard]] bool TryEnter(const FileIdentity &id, Access access, Share share);

    // Removes one open entered with the same arguments.
    void Leave(const FileIdentity &id, Access access, Share share);

    // Whether any open of the file stands against a delete.
    bool IsOpen(const FileIdentity &id) const;

private:
    // How many opens of one file hold each mark.
    using Holders = std::array<int, ShareMarkCount>;

    bool Admits(const FileIdentity &id, const ShareRule &rule) const;

    std::unordered_map<FileIdentity, Holders, FileIdentityHash> holders_;
};

// The table of the whole process.
SharingTable &ProcessSharingTable();

}  // namespace host
