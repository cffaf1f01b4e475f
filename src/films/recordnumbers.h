#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Record numbers as set and remove take them: decimal digits, from 1, checked against the file's
// whole records. A number refused raises FilmsError saying why and that nothing was written.

// "<file>: nothing was written."
QString NothingWritten(const QString &file);

// The number `part` of the argument `text` names, in a file of `count` records.
std::int64_t CheckedNumber(const QString &file, const QString &text, QStringView part,
                           std::int64_t count);

// Refuses the argument `text`: "\"<text>\" <why> (<file> holds <count> records); ..."
[[noreturn]] void RefuseNumber(const QString &file, const QString &text, std::int64_t count,
                               const QString &why);
