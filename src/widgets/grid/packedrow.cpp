#include "packedrow.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace grid::internal {

namespace {

// The header: the bytes the entries take, one more than the highest column written, and the
// bytes of entries the block has room for. A row keeps its room when its texts shrink, so that
// listing files of shorter and longer texts in turn over the same rows takes no new blocks.
constexpr std::size_t HeaderSize = 12;

// An entry starts with its column in a byte and, in the next, its form in the top two bits
// and its length in the other six. A column or a length too large for them makes the first byte
// the long mark, and a 32-bit column, a 32-bit length and the form follow. A windowed text then
// has the number of its block of 128 characters; a narrow or windowed text a byte per character,
// below 0x80 the character itself, from 0x80 on its place in the block; a wide text its UTF-16
// characters.
constexpr std::uint8_t LongMark = 0xFF;
constexpr std::size_t ShortLengthLimit = 0x40;

enum class Form : std::uint8_t { Narrow, Windowed, Wide };

template <typename T>
T Load(const std::byte *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
void Store(std::byte *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

struct Header {
    std::uint32_t Used;
    std::uint32_t ColLimit;
    std::uint32_t Room;
};

Header ReadHeader(const std::byte *block)
{
    return {Load<std::uint32_t>(block), Load<std::uint32_t>(block + 4),
            Load<std::uint32_t>(block + 8)};
}

void WriteHeader(std::byte *block, const Header &header)
{
    Store(block, header.Used);
    Store(block + 4, header.ColLimit);
    Store(block + 8, header.Room);
}

// The room a block gets for `used` bytes of entries: all the arena gives it.
std::uint32_t RoomFor(std::size_t used)
{
    return std::uint32_t(BlockArena::Usable(HeaderSize + used) - HeaderSize);
}

// How a text is stored, and for a windowed one in which block of 128 characters.
struct Encoding {
    Form Kind;
    std::uint8_t Window;
};

// Branch-free over the characters, eight at a time where it can: titles switch between letters
// and spaces or digits, which a branch per character would mispredict.
Encoding EncodingOf(QStringView text)
{
    constexpr std::size_t Lanes = 8;
    const char16_t *units = text.utf16();
    const auto count = std::size_t(text.size());
    const std::size_t whole = count / Lanes * Lanes;
    char16_t all = 0;
    for (std::size_t i = 0; i < whole; i += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane)
            all |= units[i + lane];
    }
    for (std::size_t i = whole; i < count; ++i)
        all |= units[i];
    if (all < 0x80)
        return {Form::Narrow, 0};
    std::size_t first = 0;
    while (units[first] < 0x80)
        ++first;
    // A character belongs when it is ASCII or lies in the first one's block of 128.
    const char16_t window = units[first] >> 7;
    char16_t strays = window > 0xFF ? 1 : 0;
    const auto stray = [window](char16_t unit) {
        return char16_t(unit >= 0x80 && (unit >> 7) != window);
    };
    for (std::size_t i = 0; i < whole; i += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane)
            strays |= stray(units[i + lane]);
    }
    for (std::size_t i = whole; i < count; ++i)
        strays |= stray(units[i]);
    if (strays != 0)
        return {Form::Wide, 0};
    return {Form::Windowed, std::uint8_t(window)};
}

bool IsLong(std::uint32_t col, std::size_t length)
{
    return col >= LongMark || length >= ShortLengthLimit;
}

std::size_t EntrySize(int col, std::size_t length, Encoding encoding)
{
    const std::size_t fields = IsLong(std::uint32_t(col), length) ? 10 : 2;
    switch (encoding.Kind) {
    case Form::Narrow:
        return fields + length;
    case Form::Windowed:
        return fields + 1 + length;
    case Form::Wide:
        break;
    }
    return fields + 2 * length;
}

struct Entry {
    int Col;
    std::size_t Length;
    Encoding Encoded;
    const std::byte *Characters;
    std::size_t Size;  // bytes, the characters' included
};

Entry ReadEntry(const std::byte *at)
{
    std::uint32_t col = Load<std::uint8_t>(at);
    const std::byte *next = at + 1;
    std::size_t length = 0;
    Form kind = Form::Narrow;
    if (col == LongMark) {
        col = Load<std::uint32_t>(next);
        length = Load<std::uint32_t>(next + 4);
        kind = Form(Load<std::uint8_t>(next + 8));
        next += 9;
    } else {
        const auto info = Load<std::uint8_t>(next++);
        length = info & (ShortLengthLimit - 1);
        kind = Form(info >> 6);
    }
    Encoding encoding{kind, 0};
    if (kind == Form::Windowed)
        encoding.Window = Load<std::uint8_t>(next++);
    const std::byte *end = next + (kind == Form::Wide ? 2 * length : length);
    return {int(col), length, encoding, next, std::size_t(end - at)};
}

void WriteEntry(std::byte *at, int col, QStringView text, Encoding encoding)
{
    const auto length = std::uint32_t(text.size());
    if (IsLong(std::uint32_t(col), length)) {
        Store(at, LongMark);
        Store(at + 1, std::uint32_t(col));
        Store(at + 5, length);
        Store(at + 9, std::uint8_t(encoding.Kind));
        at += 10;
    } else {
        Store(at, std::uint8_t(col));
        Store(at + 1, std::uint8_t(std::uint8_t(encoding.Kind) << 6 | length));
        at += 2;
    }
    if (encoding.Kind == Form::Wide) {
        std::memcpy(at, text.utf16(), std::size_t(length) * 2);
        return;
    }
    if (encoding.Kind == Form::Windowed)
        Store(at++, encoding.Window);
    auto *bytes = reinterpret_cast<std::uint8_t *>(at);
    const char16_t *units = text.utf16();
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = std::uint8_t((units[i] & 0x7F) | (units[i] >= 0x80 ? 0x80 : 0));
}

QString EntryText(const Entry &entry)
{
    QString text(qsizetype(entry.Length), Qt::Uninitialized);
    if (entry.Encoded.Kind == Form::Wide) {
        std::memcpy(text.data(), entry.Characters, entry.Length * 2);
        return text;
    }
    const auto window = char16_t(entry.Encoded.Window << 7);
    QChar *out = text.data();
    for (std::size_t i = 0; i < entry.Length; ++i) {
        const auto byte = Load<std::uint8_t>(entry.Characters + i);
        out[i] = QChar(byte < 0x80 ? char16_t(byte) : char16_t(window | (byte & 0x7F)));
    }
    return text;
}

// A block with `room` bytes for entries.
std::byte *NewBlock(BlockArena &arena, std::uint32_t room)
{
    return arena.Allocate(HeaderSize + room);
}

// The room of a row that outgrows `room` and moves: half as much again, so that a row growing
// step by step moves only a few times and leaves the arena at most about twice its final size.
std::uint32_t GrownRoom(std::uint32_t room, std::size_t used)
{
    return std::max(RoomFor(used), RoomFor(room + room / 2));
}

// The entry of `col` among the entries of a block, or null.
const std::byte *FindEntry(const std::byte *block, const Header &header, int col)
{
    if (std::uint32_t(col) >= header.ColLimit)
        return nullptr;
    const std::byte *entries = block + HeaderSize;
    for (const std::byte *at = entries; at < entries + header.Used;) {
        const Entry entry = ReadEntry(at);
        if (entry.Col == col)
            return at;
        at += entry.Size;
    }
    return nullptr;
}

}  // namespace

QString PackedRow::Text(int col) const
{
    const std::byte *at = block_ ? FindEntry(block_, ReadHeader(block_), col) : nullptr;
    return at ? EntryText(ReadEntry(at)) : QString();
}

void PackedRow::SetText(int col, QStringView text, BlockArena &arena)
{
    const Encoding encoding = EncodingOf(text);
    const std::size_t added =
        text.isEmpty() ? 0 : EntrySize(col, std::size_t(text.size()), encoding);
    Header header = block_ ? ReadHeader(block_) : Header{0, 0, 0};
    const std::byte *old = block_ ? FindEntry(block_, header, col) : nullptr;

    if (!old) {
        // A new cell goes on at the end: in the room left, in room the arena adds when the block
        // is its last one, or in a new block.
        if (added == 0)
            return;
        const std::size_t used = header.Used + added;
        if (!block_) {
            header.Room = RoomFor(used);
            block_ = NewBlock(arena, header.Room);
        } else if (used > header.Room) {
            if (arena.Extend(block_, HeaderSize + header.Room, HeaderSize + used)) {
                header.Room = RoomFor(used);
            } else {
                header.Room = GrownRoom(header.Room, used);
                std::byte *moved = NewBlock(arena, header.Room);
                std::memcpy(moved + HeaderSize, block_ + HeaderSize, header.Used);
                block_ = moved;  // the old block stays with the arena
            }
        }
        WriteEntry(block_ + HeaderSize + header.Used, col, text, encoding);
        WriteHeader(block_, {std::uint32_t(used), std::max(header.ColLimit, std::uint32_t(col) + 1),
                             header.Room});
        return;
    }

    // A cell written before: the entries are built again without it, and the new text goes last.
    const std::byte *entries = block_ + HeaderSize;
    QVarLengthArray<std::byte, 256> rebuilt;
    std::uint32_t colLimit = 0;
    for (const std::byte *at = entries; at < entries + header.Used;) {
        const Entry entry = ReadEntry(at);
        if (at != old) {
            rebuilt.append(at, qsizetype(entry.Size));
            colLimit = std::max(colLimit, std::uint32_t(entry.Col) + 1);
        }
        at += entry.Size;
    }
    if (added > 0) {
        const qsizetype end = rebuilt.size();
        rebuilt.resize(end + qsizetype(added));
        WriteEntry(rebuilt.data() + end, col, text, encoding);
        colLimit = std::max(colLimit, std::uint32_t(col) + 1);
    }
    const auto used = std::size_t(rebuilt.size());
    if (used > header.Room) {
        header.Room = GrownRoom(header.Room, used);
        block_ = NewBlock(arena, header.Room);  // the old block stays with the arena
    }
    WriteHeader(block_, {std::uint32_t(used), colLimit, header.Room});
    std::memcpy(block_ + HeaderSize, rebuilt.constData(), used);
}

}  // namespace grid::internal
