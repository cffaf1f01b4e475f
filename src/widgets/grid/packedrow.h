#pragma once

#include "blockarena.h"

#include <QString>
#include <QStringView>

#include <cstddef>

namespace grid::internal {

// The written cells of one grid row in a single block of an arena: a header, then one entry per
// written cell in the order written, each a column and a length followed by the text. A text of
// ASCII and characters from one block of 128 (Cyrillic, Greek, Latin-1, ...) takes a byte per
// character, any other two. A cell written after all the row's columns goes on at the end, in
// place when the block is the last one of the arena, so that filling a row column by column
// copies each text once. An unwritten row holds no block. A row that outgrows its block in any
// other way moves to a larger one and leaves the old one to the arena; a row never gives back
// room, so rows written again and again take new blocks only while they grow.
class PackedRow {
public:
    // Empty for a cell never written.
    QString Text(int col) const;
    // An empty text frees the cell's entry.
    void SetText(int col, QStringView text, BlockArena &arena);
    // Whether a text was ever written to the row.
    bool EverWritten() const { return block_ != nullptr; }

private:
    std::byte *block_ = nullptr;
};

}  // namespace grid::internal
