#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Writes `head` at the start of a new file and makes the file `size` bytes long; the rest is a
// hole that takes no disk space and reads as zero bytes (zero records: empty texts, year 0,
// duration 0). Returns an empty text, or why the file could not be made.
QString MakeSparseFile(const QString &path, const QByteArray &head, std::int64_t size);
