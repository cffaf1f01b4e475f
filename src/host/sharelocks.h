#pragma once

#include "fileaccess.h"

#include <sys/stat.h>

#include <cstdint>

// The sharing rules (host/sharingrules.h) between processes. Each mark is one byte at the top of
// the offset range, far past any data, and an open holds a shared open file description lock
// (F_OFD_SETLK) on the byte of each mark it holds; the locks go with the descriptor, so a process
// that ends in any way leaves none behind. An open first takes its own locks and only then asks
// (F_OFD_GETLK, one call per mark that must be free) whether another open file description holds
// a mark against it: of two conflicting opens at the same moment at least one sees the other, so
// they are never both admitted (both may be refused).
//
// Where the file system keeps no such locks (the lock calls fail with anything but a conflict,
// ENOLCK included), nothing is held and only this process's table applies: a file is never refused
// for that. A lock call that a signal interrupts is made again. A host short of descriptors or
// memory for the checks fails the open or delete with TooManyOpenFiles or NotEnoughMemory, as the
// desktop does when it cannot keep its sharing; an fstat or stat of the file that fails fails it
// with the code of its failure.
namespace host {

// Takes the marks of an open of the regular file `path`, open on `fd`, and checks it against the
// opens of every other open file description of the file. Returns NoError, SharingViolation
// (also when the name no longer names the opened file: it was deleted meanwhile) or the code of a
// failure (see above). `holder` is a further descriptor that holds the marks, to be closed with
// the file, or -1.
std::int32_t LockForOpen(int fd, const char *path, Access access, Share share, int &holder);

// Checks a delete of the entry `path`, which lstat found as `entry`, against the opens of the file
// anywhere, and holds the delete's mark so that no open starts before the entry is gone. Returns
// NoError, SharingViolation or the code of a failure (see above); `holder` is a descriptor to
// close once the entry is deleted, or -1. A file that this process cannot open at all to ask is
// deleted unasked.
std::int32_t LockForDelete(const char *path, const struct stat &entry, int &holder);

}  // namespace host
