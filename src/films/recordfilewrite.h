#pragma once

#include "hostfile.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>

// How long a writer waits for another to finish with the file before it gives up.
inline constexpr std::chrono::milliseconds DefaultWriterWait{10000};

// A record file taken for writing: open for reading and writing with the window's sharing rules
// (others may read and write it, so a window keeps listing it), held for writing alone among
// videoteka-films commands, and put back first when a write before was cut short. Every change
// goes through Change, which journals it, so that the file ends up with the whole change or as it
// was, whatever stops it. Raises FilmsError when the file cannot be taken.
class RecordFileWrite {
public:
    // `name` must exist. Waits up to `wait` while another command holds it.
    RecordFileWrite(const QString &name, std::chrono::milliseconds wait);
    ~RecordFileWrite();
    RecordFileWrite(const RecordFileWrite &) = delete;
    RecordFileWrite &operator=(const RecordFileWrite &) = delete;

    const QString &Name() const { return name_; }
    host::File &File() { return file_; }
    std::int64_t Size() const { return size_; }

    // Runs `change`, which writes through File() at and after byte `from` (and may cut the file
    // or make it longer), with the file's bytes from `from` to `keepTo` and its size journalled
    // first. The change is on the disk when this returns. A failure or an interruption during it
    // puts the file back before it goes on; when even that fails, the journal stays and the
    // failure says so.
    void Change(std::int64_t from, std::int64_t keepTo, const std::function<void()> &change);

private:
    void Hold(std::chrono::milliseconds wait);

    QString name_;
    QString journal_;
    host::File file_;
    std::int64_t size_ = 0;
};

// For a command that only reads `name`: where a write to it was cut short and its writer is gone,
// puts the file back as it was, saying so on the standard error; a write still going on is left
// alone, and a file that cannot be put back is read as it is, with a word why. Returns whether it
// put the file back.
bool PutBackIfCutShort(const QString &name);
