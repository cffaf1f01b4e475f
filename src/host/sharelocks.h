#pragma once

#include "fileaccess.h"

#include <sys/stat.h>

#include <cstdint>

// The sharing rules (host/sharingrules.h) between processes. They are kept in the folder that
// holds the file's entry (host/entryfolder.h), never on the file: whoever runs a process, it asks
// there without any right to read or write the file, and another program's locks on the file are
// not opens and never meet them. Each file has eight bytes of the folder's offset range, from its
// device and inode number, one byte per mark, and the marks of two different files never meet;
// an open holds a shared open file description lock (F_OFD_SETLK, F_RDLCK, which a folder open
// for reading can take) on the byte of each mark it holds, on a descriptor of the folder of its
// own. The locks go with the descriptor, so a process that ends in any way leaves none behind,
// and nothing is made in the folder. An open first takes its own locks and only then asks
// (F_OFD_GETLK, one call per mark that must be free) whether another open file description holds
// a mark against it: of two conflicting opens at the same moment at least one sees the other, so
// they are never both admitted (both may be refused).
//
// The folder is the one the entry lives in: an open follows the symbolic links of the last part
// of its name, a delete deletes the entry the name gives. Names of one file in two folders (hard
// links, bind mounts, or a file moved to another folder while open) are not seen from each other
// by another process, while the sharing table of one process (host/sharingtable.h) knows the file
// by any name.
//
// A folder this process may search but not read cannot be asked. There the marks are held on the
// file itself, at the last bytes of its range, on a descriptor of it open for reading of their
// own: processes that cannot read the folder see each other there, but not the processes that can,
// which ask in the folder; another program's lock over the whole file meets these marks; and a
// process that may not read the file either keeps only its own table.
//
// Where the file system keeps no such locks (the lock calls fail with anything but a conflict,
// ENOLCK included), nothing is held and only this process's table applies: a file is never refused
// for that. A lock call that a signal interrupts is made again. A host short of descriptors or
// memory for the folder fails the open or delete with TooManyOpenFiles or NotEnoughMemory, as the
// desktop does when it cannot keep its sharing; a look at the name or folder that fails fails it
// with the code of its failure.
namespace host {

// Takes the marks of an open of the regular file `opened`, opened by the name `path` as the
// descriptor `fd`, and checks it against the opens of every other open file description of the
// file. Returns NoError,
// SharingViolation (also when the name no longer leads to the opened file: it was deleted or
// replaced meanwhile) or the code of a failure (see above). `holder` is the descriptor that holds
// the marks, to be closed with the file, or -1.
[[nodiscard]] std::int32_t LockForOpen(const char *path, int fd, const FileIdentity &opened,
                                       Access access, Share share, int &holder);

// Checks a delete of the entry `path`, which lstat found as `entry`, against the opens of the file
// anywhere, and holds the delete's mark so that no open starts before the entry is gone. Returns
// NoError, SharingViolation or the code of a failure (see above); `holder` is a descriptor to
// close once the entry is deleted, or -1.
[[nodiscard]] std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder);

}  // namespace host
