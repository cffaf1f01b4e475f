#pragma once

#include "blockarena.h"
#include "packedrow.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace grid::internal {

// Cell texts keyed by row and column, apart from any grid's counts. Only written cells take
// storage: a row is one packed block in the store's arena, found through pages of row slots
// that the arena holds too, so a run of rows costs a pointer plus its texts and a row count
// change touches nothing here.
class CellStore {
public:
    // Empty for a cell never written, or with a negative index.
    QString Text(int col, int row) const;
    // Negative indices store nothing.
    void SetText(int col, int row, QStringView text);

private:
    static constexpr int PageRows = 4096;

    BlockArena arena_;
    std::vector<PackedRow *> pages_;  // null for a page no row of which was written
};

}  // namespace grid::internal
