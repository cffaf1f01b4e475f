#pragma once

#include <QString>

// Cell texts keyed by row and column. Only written cells take storage.
class CellStore {
public:
    QString Text(int col, int row) const;
    void SetText(int col, int row, const QString &text);
};
