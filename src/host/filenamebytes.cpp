#include "filenamebytes.h"

#include <algorithm>

// The file system's encoding is UTF-8 here whatever the locale, as it is for QFile: on Linux
// Qt 6's QFile::encodeName and decodeName are toLocal8Bit and fromLocal8Bit, and its local 8-bit
// converter is UTF-8 on every system but Windows (QLocal8Bit in qstringconverter_p.h is QUtf8
// there), with no normalisation outside Darwin. decodeName makes each invalid byte U+FFFD, though,
// which loses the byte: hence the escapes.
namespace host {
namespace {

constexpr char16_t EscapeBase = 0xDC00;
constexpr char16_t FirstEscape = EscapeBase + 0x80;
constexpr char16_t LastEscape = EscapeBase + 0xFF;
constexpr qsizetype LongestCharacter = 4;

// The length of the well-formed UTF-8 character the bytes begin with, or 0 when they begin with
// none. UTF-8 is prefix-free, so the shortest prefix that is valid UTF-8 is that character; Qt's
// check refuses overlong forms, surrogates and code points above U+10FFFF.
qsizetype CharacterLength(QByteArrayView bytes)
{
    const qsizetype longest = std::min(LongestCharacter, bytes.size());
    for (qsizetype length = 1; length <= longest; ++length) {
        if (bytes.first(length).isValidUtf8())
            return length;
    }
    return 0;
}

}  // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (const qsizetype length = CharacterLength(bytes.sliced(at))) {
            at += length;
            continue;
        }
        name += QString::fromUtf8(bytes.sliced(runStart, at - runStart));
        name += QChar(char16_t(EscapeBase + std::uint8_t(bytes[at])));
        runStart = ++at;
    }
    name += QString::fromUtf8(bytes.sliced(runStart));
    return name;
}

std::optional<QByteArray> FileNameBytes(QStringView name)
{
    if (name.contains(QChar(u'\0')))
        return std::nullopt;
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (const std::optional<std::uint8_t> byte = EscapedByteAt(name, at)) {
            bytes += name.sliced(runStart, at - runStart).toUtf8();
            bytes += char(*byte);
            runStart = at + 1;
        }
    }
    bytes += name.sliced(runStart).toUtf8();
    // Any other lone surrogate came out as U+FFFD, and escaped bytes that spell UTF-8 read back
    // as that text: either way the bytes name some other file than the one asked for.
    if (FileNameFromBytes(bytes) != name)
        return std::nullopt;
    return bytes;
}

std::optional<std::uint8_t> EscapedByteAt(QStringView name, qsizetype at)
{
    const char16_t unit = name[at].unicode();
    if (unit < FirstEscape || unit > LastEscape)
        return std::nullopt;
    if (at > 0 && name[at - 1].isHighSurrogate())
        return std::nullopt;
    return std::uint8_t(unit - EscapeBase);
}

}  // namespace host
