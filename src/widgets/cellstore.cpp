#include "widgets/cellstore.h"

#include <algorithm>

namespace {

// How far past the vector's end a row may lie and still extend it.
constexpr std::size_t NearGap = 4096;

}  // namespace

QStringView CellStore::View(int col, int row) const
{
    if (col < 0 || row < 0)
        return {};
    if (std::size_t(row) < rows_.size())
        return rows_[std::size_t(row)].Text(col);
    const auto far = farRows_.find(row);
    return far == farRows_.end() ? QStringView() : far->second.Text(col);
}

void CellStore::SetText(int col, int row, QStringView text)
{
    if (col < 0 || row < 0)
        return;
    if (std::size_t(row) < rows_.size()) {
        rows_[std::size_t(row)].SetText(col, text);
        return;
    }
    auto far = farRows_.find(row);
    if (text.isEmpty()) {
        // Nothing to store; drop the cell if the row kept it.
        if (far != farRows_.end()) {
            far->second.SetText(col, text);
            if (far->second.IsEmpty())
                farRows_.erase(far);
        }
        return;
    }
    RowForWriting(row)->SetText(col, text);
}

PackedRow *CellStore::RowForWriting(int row)
{
    const std::size_t index = std::size_t(row);
    if (index - rows_.size() > std::max(rows_.size(), NearGap))
        return &farRows_[row];
    rows_.resize(index + 1);
    // Rows the vector now covers move over from the side map.
    while (!farRows_.empty() && std::size_t(farRows_.begin()->first) <= index) {
        rows_[std::size_t(farRows_.begin()->first)] = std::move(farRows_.begin()->second);
        farRows_.erase(farRows_.begin());
    }
    return &rows_[index];
}
