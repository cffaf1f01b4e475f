#pragma once

#include "hostfile.h"

#include <QString>

#include <cstdint>

// A rollback journal: what a write to a record file needs to put the file back as it was, kept
// beside it ("films.dat-journal") while the write goes on. It holds the file's device and inode,
// its size before the write, and its bytes from the first one the write changes up to an end,
// followed by a SHA-256 of all of it. It is on the disk, and so is its name, before the file's
// first byte changes, and it is removed once the write is on the disk: a journal that is there
// and whole means a write was cut short, and putting its bytes back and the size undoes it, at
// any point of the write and again after a cut-short putting back. A journal that is not whole
// was cut short itself, before the file was touched.

// The journal's name for the record file `file`.
QString JournalNameOf(const QString &file);

// Whether there is a journal at `journal` (or something else under its name); raises
// FilmsError when that cannot be looked at, since a write cut short may be there.
bool JournalExists(const QString &journal);

// Writes the journal for a write into `file` (open for reading and writing, held for writing) that
// changes bytes from `from` on: it keeps the file's size `size` and its bytes from `from` to
// `keepTo`. Raises FilmsError naming the journal when it cannot, leaving none behind.
void WriteJournal(const QString &journal, host::File &file, std::int64_t size, std::int64_t from,
                  std::int64_t keepTo);

// Removes the journal once the write it kept is on the disk, and syncs its folder.
void RemoveJournal(const QString &journal);

enum class JournalUse {
    PutBack,        // it was whole: the file is as it was before the write
    NotWhole,       // cut short before the file was touched: only the journal was removed
    OfAnotherFile,  // kept for a file no longer under that name: only the journal was removed
};

// Puts the record file `name` (`file`: open for reading and writing, held for writing) back from
// the journal, syncs it and removes the journal. Raises FilmsError when it cannot; the journal
// then stays for the next try.
JournalUse PutBackFromJournal(const QString &journal, const QString &name, host::File &file);
