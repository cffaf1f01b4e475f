#pragma once

#include "widgets/packedrow.h"

#include <QString>
#include <QStringView>

#include <map>
#include <vector>

// Cell texts keyed by row and column, apart from any grid's counts. Only written cells take
// storage: a row is one packed block, and rows are indexed by a vector that grows with the
// highest row written, so a run of rows costs about a pointer plus its texts. A row written
// far beyond all others is kept in a side map until the vector reaches it.
class CellStore {
public:
    // Empty for a cell never written, or with a negative index.
    QStringView View(int col, int row) const;
    QString Text(int col, int row) const { return View(col, row).toString(); }
    // Negative indices store nothing.
    void SetText(int col, int row, QStringView text);

private:
    PackedRow *RowForWriting(int row);

    std::vector<PackedRow> rows_;
    std::map<int, PackedRow> farRows_;  // every key is at least rows_.size()
};
