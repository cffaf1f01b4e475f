/*
 * Stores a row's non-empty cells in one immutable block: reading scans its entries, and writing
 * builds a whole new block from views into the old one. Cells must reach the packing step in
 * ascending column order, which the writer ensures by copying the entries before the column, then
 * the new text, then those after it. Clearing the last cell leaves no block at all.
 */
#include "widgets/packedrow.h"

#include <QVarLengthArray>

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t WideFlag = 0x8000'0000u;
constexpr std::uint32_t NarrowLimit = 0xFFFF;

struct Cell {
    int Col;
    QStringView Text;
};

// Copies bytes rather than casting the pointer, since the block is a plain byte array holding
// fields of either width.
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

// Read access to a block's entries and texts.
class BlockReader {
public:
    explicit BlockReader(const std::byte *block)
    {
        if (!block)
            return;
        const auto header = Load<std::uint32_t>(block);
        count_ = header & ~WideFlag;
        field_ = header & WideFlag ? 4 : 2;
        entries_ = block + sizeof header;
        // The header and the entries take a multiple of four bytes, so the texts start at an
        // offset fit for 16-bit characters.
        chars_ = reinterpret_cast<const char16_t *>(entries_ + count_ * 2 * field_);
    }

    std::size_t Count() const { return count_; }
    int Col(std::size_t i) const { return int(Field(2 * i)); }
    QStringView Text(std::size_t i) const
    {
        // Only ends are stored; a text begins where the one before it ended. With "ab" in column 1
        // and "xyz" in column 4 the fields are 1, 2, 4, 5, so the second text runs from 2 to 5.
        const std::uint32_t begin = i == 0 ? 0 : Field(2 * i - 1);
        return QStringView(chars_ + begin, Field(2 * i + 1) - begin);
    }

private:
    std::uint32_t Field(std::size_t k) const
    {
        return field_ == 4 ? Load<std::uint32_t>(entries_ + 4 * k)
                           : Load<std::uint16_t>(entries_ + 2 * k);
    }

    std::size_t count_ = 0;
    std::size_t field_ = 2;
    const std::byte *entries_ = nullptr;
    const char16_t *chars_ = nullptr;
};

std::unique_ptr<std::byte[]> Pack(const QVarLengthArray<Cell, 8> &cells)
{
    if (cells.isEmpty())
        return nullptr;
    std::size_t chars = 0;
    for (const Cell &cell : cells)
        chars += std::size_t(cell.Text.size());
    // The last cell has the highest column and the total length is the highest end offset, so
    // checking these two covers every field. One value above 65535 widens all entries.
    const bool wide = chars > NarrowLimit || std::uint32_t(cells.back().Col) > NarrowLimit;
    const std::size_t field = wide ? 4 : 2;
    const std::size_t entriesSize = std::size_t(cells.size()) * 2 * field;
    auto block = std::make_unique_for_overwrite<std::byte[]>(4 + entriesSize + chars * 2);

    Store(block.get(), std::uint32_t(cells.size()) | (wide ? WideFlag : 0));
    std::byte *entry = block.get() + 4;
    std::byte *text = entry + entriesSize;
    std::uint32_t end = 0;
    for (const Cell &cell : cells) {
        end += std::uint32_t(cell.Text.size());
        if (wide) {
            Store(entry, std::uint32_t(cell.Col));
            Store(entry + 4, end);
        } else {
            Store(entry, std::uint16_t(cell.Col));
            Store(entry + 2, std::uint16_t(end));
        }
        entry += 2 * field;
        std::memcpy(text, cell.Text.utf16(), std::size_t(cell.Text.size()) * 2);
        text += cell.Text.size() * 2;
    }
    return block;
}

}  // namespace

QStringView PackedRow::Text(int col) const
{
    const BlockReader reader(block_.get());
    for (std::size_t i = 0; i < reader.Count(); ++i) {
        if (reader.Col(i) == col)
            return reader.Text(i);
    }
    return {};
}

void PackedRow::SetText(int col, QStringView text)
{
    const BlockReader reader(block_.get());
    QVarLengthArray<Cell, 8> cells;
    std::size_t i = 0;
    for (; i < reader.Count() && reader.Col(i) < col; ++i)
        cells.append({reader.Col(i), reader.Text(i)});
    if (!text.isEmpty())
        cells.append({col, text});
    // Skips the old entry of this column, which the new text replaces or, if empty, removes.
    if (i < reader.Count() && reader.Col(i) == col)
        ++i;
    for (; i < reader.Count(); ++i)
        cells.append({reader.Col(i), reader.Text(i)});
    // The new block is complete before the old one goes: `text` may point into it.
    block_ = Pack(cells);
}
