#include "gridcopy.h"

#include "memoryroom.h"

#include <QClipboard>
#include <QGuiApplication>
#include <new>

namespace grid::internal {

namespace {

bool IsLineBreaking(QChar character)
{
    return character == u'\t' || character == u'\r' || character == u'\n';
}

// What the grid's one-line drawing shows in place of these characters.
void AppendAsShown(QString &text, const QString &cell)
{
    const qsizetype start = text.size();
    text += cell;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (IsLineBreaking(text.at(i)))
            text[i] = u' ';
    }
}

// A unit below U+0080 is one byte, below U+0800 two, a surrogate half two (a pair makes four),
// any other three.
std::int64_t Utf8Bytes(const QString &text)
{
    std::int64_t bytes = 0;
    for (const QChar unit : text)
        bytes += unit.unicode() < 0x80 ? 1 : unit.unicode() < 0x800 || unit.isSurrogate() ? 2 : 3;
    return bytes;
}

bool Go(const CopyStep &step) { return !step || step(); }

// Each cell's text is made and let go in both passes: as a listing does, the memory left is
// looked at every so many rows, where an allocator that holds on to what is let go (a sanitizer's)
// could otherwise take the process past its limit.
constexpr int RowsPerRoomCheck = 65536;

void CheckRoomAt(int row, const QRect &cells)
{
    if ((row - cells.top()) % RowsPerRoomCheck == RowsPerRoomCheck - 1)
        host::CheckMemoryRoom();
}

}  // namespace

std::optional<CopySize> MeasureRectangle(const QRect &cells, const CellTextAt &textAt,
                                         const CopyStep &step)
{
    CopySize size;
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        // The line break before each row but the first and the tab before each cell but the
        // first, one byte each.
        const std::int64_t separators = (row > cells.top() ? 1 : 0) + cells.width() - 1;
        size.Units += separators;
        size.Utf8Bytes += separators;
        for (int col = cells.left(); col <= cells.right(); ++col) {
            const QString text = textAt(col, row);
            size.Units += text.size();
            size.Utf8Bytes += Utf8Bytes(text);
        }
        CheckRoomAt(row, cells);
        if (!Go(step))
            return std::nullopt;
    }
    return size;
}

bool HasRoomFor(const CopySize &size)
{
    const auto needed = std::uint64_t(size.Units) * sizeof(char16_t) + std::uint64_t(size.Utf8Bytes)
                        + host::MemoryToGoOn;
    return needed <= host::MemoryRoom();
}

std::optional<QString> RectangleText(const QRect &cells, const CellTextAt &textAt,
                                     const CopyStep &step)
{
    const std::optional<CopySize> size = MeasureRectangle(cells, textAt, step);
    if (!size)
        return std::nullopt;
    if (!HasRoomFor(*size))
        throw std::bad_alloc();
    QString text;
    text.reserve(qsizetype(size->Units));
    for (int row = cells.top(); row <= cells.bottom(); ++row) {
        if (row > cells.top())
            text += u'\n';
        for (int col = cells.left(); col <= cells.right(); ++col) {
            if (col > cells.left())
                text += u'\t';
            AppendAsShown(text, textAt(col, row));
        }
        CheckRoomAt(row, cells);
        if (!Go(step))
            return std::nullopt;
    }
    return text;
}

bool CopyRectangle(const QRect &cells, const CellTextAt &textAt, const CopyStep &step)
{
    const std::optional<QString> text = RectangleText(cells, textAt, step);
    if (!text)
        return false;
    // Shared with the clipboard's data, not copied: the text is kept once.
    QGuiApplication::clipboard()->setText(*text);
    return true;
}

}  // namespace grid::internal
