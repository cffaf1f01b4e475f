// The grid's cell storage: every text comes back as written, whatever its characters, length or
// column, and rows written again and again do not keep taking memory.
#include "grid/blockarena.h"
#include "grid/cellstore.h"
#include "grid/packedrow.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>

using grid::internal::BlockArena;
using grid::internal::CellStore;
using grid::internal::PackedRow;

namespace {

// Texts of every storage form: ASCII, one block of 128 beside ASCII, characters from several
// blocks, a surrogate pair, and lengths on both sides of the short entry's limit.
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

TEST(CellStore, RowsListedAgainAndAgainStopTakingMemory)
{
    // Files of short and of long texts listed in turn over the same rows, as the window does.
    const QString shortRow[] = {QStringLiteral("Ну"), QStringLiteral("а"), QStringLiteral("б"),
                                QStringLiteral("1"), QStringLiteral("2")};
    const QString longRow[] = {QString(70, QChar(u'Ж')), QString(70, QChar(u'ж')),
                               QString(70, QChar(u'q')), QStringLiteral("255"),
                               QStringLiteral("-1,23456789012345E-300")};
    constexpr int Rows = 2'000;
    BlockArena arena;
    std::vector<PackedRow> rows(Rows);
    const auto list = [&](const QString(&texts)[5]) {
        for (PackedRow &row : rows) {
            for (int col = 0; col < 5; ++col)
                row.SetText(col, texts[col], arena);
        }
    };
    list(shortRow);
    list(longRow);
    list(shortRow);
    list(longRow);
    const std::size_t settled = arena.Reserved();
    for (int turn = 0; turn < 20; ++turn) {
        list(shortRow);
        list(longRow);
    }
    EXPECT_EQ(arena.Reserved(), settled);
    for (int col = 0; col < 5; ++col)
        EXPECT_EQ(rows[Rows - 1].Text(col), longRow[col]);
}
