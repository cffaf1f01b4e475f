#pragma once

#include <QStringView>

#include <cstddef>
#include <memory>

// The written cells of one grid row in a single heap block: a header, a (column, end offset)
// entry per written cell sorted by column, then the texts back to back. Entries take 16 bits
// per field while the columns and the texts are small, 32 bits otherwise. An unwritten row
// holds no block.
class PackedRow {
public:
    bool IsEmpty() const { return !block_; }

    // Empty for a cell never written.
    QStringView Text(int col) const;
    // An empty text frees the cell's entry.
    void SetText(int col, QStringView text);

private:
    std::unique_ptr<std::byte[]> block_;
};
