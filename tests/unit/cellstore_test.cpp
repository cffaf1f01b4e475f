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

namespace {

// Records of 1,000 bytes, so that a page holds a couple of thousand rows; the columns read as the
// record's first two bytes and the format's mark: "B:7.3:1".
class MarkedRow : public GridRowFormat {
public:
    explicit MarkedRow(char mark) : mark_(mark) {}
    std::size_t RecordSize() const override { return 1000; }
    int ColumnCount() const override { return 3; }
    QString Text(const std::byte *record, int col) const override
    {
        return QStringLiteral("%1:%2.%3:%4")
            .arg(QLatin1Char(mark_))
            .arg(int(record[0]))
            .arg(int(record[999]))
            .arg(col);
    }

private:
    char mark_;
};

struct Record1000 {
    std::byte Bytes[1000];
};

}  // namespace

// A listing sets rows one after another, over many pages; between them come texts written at,
// below and above the next row, records of another format, rows set again and rows skipped. Each
// cell reads back what was set last, from record or text, whether set through the typed copy or
// by size.
TEST(CellStore, RowsSetOneAfterAnotherReadAsSetAcrossPagesAndTexts)
{
    std::mt19937 random(20270102);
    CellStore store;
    const MarkedRow formatA('A');
    const MarkedRow formatB('B');
    const int a = store.AddFormat(std::make_unique<MarkedRow>('A'));
    const int b = store.AddFormat(std::make_unique<MarkedRow>('B'));
    std::map<std::pair<int, int>, QString> expected;  // by row, then column
    Record1000 record{};
    const auto setRecord = [&](int row, int format, bool typed) {
        record.Bytes[0] = std::byte(row % 251);
        record.Bytes[999] = std::byte(row % 7);
        if (typed)
            store.SetRecord<sizeof record>(row, format, &record);
        else
            store.SetRecord(row, format, &record);
        for (int col = 0; col < 3; ++col)
            expected[{row, col}] = (format == a ? formatA : formatB).Text(record.Bytes, col);
    };
    const auto check = [&] {
        for (const auto &[cell, text] : expected)
            ASSERT_EQ(store.Text(cell.second, cell.first), text)
                << "row " << cell.first << ", col " << cell.second;
    };
    // A listing alone first, over a few pages.
    int row = 1;
    for (; row <= 7'000; ++row)
        setRecord(row, a, row % 2 == 0);
    check();
    for (int step = 0; step < 12'000; ++step) {
        const int choice = std::uniform_int_distribution<int>(0, 99)(random);
        if (choice < 85) {
            setRecord(row++, a, choice % 2 == 0);
        } else if (choice < 90) {
            // A text at the row just set, at the next one or a little beyond, in or past the
            // record's columns.
            const int at = row - 1 + std::uniform_int_distribution<int>(0, 3)(random);
            const int col = std::uniform_int_distribution<int>(0, 4)(random);
            const QString text = QStringLiteral("t%1").arg(step);
            store.SetText(col, at, text);
            expected[{at, col}] = text;
        } else if (choice < 94) {
            setRecord(row++, b, choice % 2 == 0);
        } else if (choice < 97) {
            row = std::max(1, row - std::uniform_int_distribution<int>(1, 3000)(random));
        } else {
            row += std::uniform_int_distribution<int>(1, 2500)(random);
        }
    }
    check();
    EXPECT_EQ(store.Text(0, 0), QString()) << "a row never set";
}

// A record set out of order into a page's last row leaves no way on into the page's end: the row
// after it, the next page's first, reads as set, and so does every row of both pages.
TEST(CellStore, ARecordSetIntoAPagesLastRowThenTheNextReadAsSet)
{
    constexpr int RowsPerPage = int((2 * 1024 * 1024) / (sizeof(std::uint16_t) + 1000));
    const MarkedRow format('A');
    for (const int last : {RowsPerPage - 1, 2 * RowsPerPage - 1}) {
        SCOPED_TRACE(last);
        CellStore store;
        const int a = store.AddFormat(std::make_unique<MarkedRow>('A'));
        Record1000 first{};
        first.Bytes[0] = std::byte(1);
        Record1000 next{};
        next.Bytes[0] = std::byte(2);
        store.SetRecord<sizeof first>(last, a, &first);
        store.SetRecord<sizeof next>(last + 1, a, &next);
        store.SetRecord<sizeof next>(last + 2, a, &next);
        EXPECT_EQ(store.Text(0, last), format.Text(first.Bytes, 0));
        EXPECT_EQ(store.Text(0, last + 1), format.Text(next.Bytes, 0));
        EXPECT_EQ(store.Text(0, last + 2), format.Text(next.Bytes, 0));
        EXPECT_EQ(store.Text(0, last - 1), QString());
    }
}
