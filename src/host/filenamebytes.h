#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// File names are bytes, and not every byte string is UTF-8. So that a name the user gave always
// names that file, a byte that is not part of a well-formed UTF-8 character stands in a QString
// as the lone low surrogate U+DC00 + byte (U+DC80..U+DCFF), as Python's "surrogateescape" does.
// Valid UTF-8 keeps exactly the QString that QFile::decodeName gives it.
namespace host {

// The name that the bytes of a file name stand for: valid UTF-8 decoded, every byte of an
// invalid sequence as U+DC00 + byte.
QString FileNameFromBytes(QByteArrayView bytes);

// The bytes of the file that a name names, or nullopt when it names none: a name holding U+0000,
// a lone surrogate other than an escaped byte, or escaped bytes that spell UTF-8 (the name of
// that text's file is the text itself).
[[nodiscard]] std::optional<QByteArray> FileNameBytes(QStringView name);

// The byte 0x80..0xFF that name[at] stands for, if it is an escaped byte: U+DC80..U+DCFF that
// is not the second half of a surrogate pair.
std::optional<std::uint8_t> EscapedByteAt(QStringView name, qsizetype at);

}  // namespace host
