// The grid's cell storage: every text comes back as written, whatever its characters, length,
// row or column, and rows filled with records read their texts from them until a text is written
// over them.
#include "grid/cellstore.h"
#include "grid/gridrowformat.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>
#include <utility>

using grid::internal::CellStore;

namespace {

// Texts of every storage form: ASCII, one block of 128 beside ASCII, characters from several
// blocks, a surrogate pair, and lengths from none to long.
QString SampleText(std::mt19937 &random)
{
    static const QString samples[] = {
        QStringLiteral("Ёжик в тумане"),    QStringLiteral("Amélie"), QStringLiteral("1975"),
        QStringLiteral("Ωmega ж"),          QStringLiteral("😀"),      QStringLiteral(" "),
        QStringLiteral("3,14159265358979"),
    };
    QString text;
    const int pieces = std::uniform_int_distribution<int>(0, 12)(random);
    for (int i = 0; i < pieces; ++i)
        text +=
            samples[std::uniform_int_distribution<std::size_t>(0, std::size(samples) - 1)(random)];
    return text;
}

}  // namespace

TEST(CellStore, EveryCellReadsBackAsLastWritten)
{
    std::mt19937 random(20261215);
    CellStore store;
    std::map<std::pair<int, int>, QString> expected;
    const int cols[] = {0, 1, 2, 3, 4, 254, 255, 1000};
    for (int write = 0; write < 20'000; ++write) {
        const int col =
            cols[std::uniform_int_distribution<std::size_t>(0, std::size(cols) - 1)(random)];
        // Mostly rows near one another, now and then one far beyond them.
        const int row = write % 97 == 0 ? 5'000'000 + write
                                        : std::uniform_int_distribution<int>(0, 300)(random);
        const QString text = SampleText(random);
        store.SetText(col, row, text);
        expected[{col, row}] = text;
    }
    for (const auto &[cell, text] : expected)
        ASSERT_EQ(store.Text(cell.first, cell.second), text)
            << "col " << cell.first << ", row " << cell.second;
    EXPECT_EQ(store.Text(7, 7), QString()) << "a cell never written";
    EXPECT_EQ(store.Text(-1, 0), QString());
    EXPECT_EQ(store.Text(0, -1), QString());
}

namespace {

// A record of `Size` bytes whose columns read as its first byte, column by column: "7:0", "7:1".
template <std::size_t Size>
class ByteRow : public GridRowFormat {
public:
    std::size_t RecordSize() const override { return Size; }
    int ColumnCount() const override { return 3; }
    QString Text(const std::byte *record, int col) const override
    {
        return QStringLiteral("%1:%2").arg(int(record[0])).arg(col);
    }
};

}  // namespace

TEST(CellStore, RecordsAndWrittenTextsReadInTheOrderWritten)
{
    CellStore store;
    const int format = store.AddFormat(std::make_unique<ByteRow<4>>());
    const std::byte seven[4] = {std::byte{7}};
    const std::byte nine[4] = {std::byte{9}};

    // Texts written before a record give way to it in its columns only.
    store.SetText(1, 5, QStringLiteral("before"));
    store.SetText(3, 5, QStringLiteral("beyond"));
    store.SetRecord(5, format, seven);
    EXPECT_EQ(store.Text(0, 5), QStringLiteral("7:0"));
    EXPECT_EQ(store.Text(1, 5), QStringLiteral("7:1"));
    EXPECT_EQ(store.Text(3, 5), QStringLiteral("beyond"));

    // A text written over a record's cell reads in its place, an empty one too; the rest of the
    // row still reads from the record.
    store.SetText(1, 5, QStringLiteral("after"));
    store.SetText(2, 5, QString());
    EXPECT_EQ(store.Text(1, 5), QStringLiteral("after"));
    EXPECT_EQ(store.Text(2, 5), QString());
    EXPECT_EQ(store.Text(0, 5), QStringLiteral("7:0"));

    // A record again over the row replaces the written cells.
    store.SetRecord(5, format, nine);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(store.Text(col, 5), QStringLiteral("9:%1").arg(col));

    // Rows on other pages, below and far beyond, and one never filled.
    store.SetRecord(100'000, format, nine);
    store.SetRecord(0, format, seven);
    EXPECT_EQ(store.Text(2, 100'000), QStringLiteral("9:2"));
    EXPECT_EQ(store.Text(0, 0), QStringLiteral("7:0"));
    EXPECT_EQ(store.Text(0, 99'999), QString());
    EXPECT_EQ(store.Text(0, 50'000'000), QString());

    // A record of another size than the pages keep is written as its texts.
    const int wide = store.AddFormat(std::make_unique<ByteRow<8>>());
    const std::byte three[8] = {std::byte{3}};
    store.SetRecord(6, wide, three);
    EXPECT_EQ(store.Text(2, 6), QStringLiteral("3:2"));
    store.SetRecord(-1, format, seven);
    EXPECT_EQ(store.Text(0, -1), QString());
}
