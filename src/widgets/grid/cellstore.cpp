#include "cellstore.h"

#include <memory>

namespace grid::internal {

QString CellStore::Text(int col, int row) const
{
    if (col < 0 || row < 0)
        return {};
    const std::size_t page = std::size_t(row / PageRows);
    if (page >= pages_.size() || !pages_[page])
        return {};
    return pages_[page][row % PageRows].Text(col);
}

void CellStore::SetText(int col, int row, QStringView text)
{
    if (col < 0 || row < 0)
        return;
    const std::size_t page = std::size_t(row / PageRows);
    if (page >= pages_.size() || !pages_[page]) {
        if (text.isEmpty())
            return;  // nothing to store, nothing to drop
        if (page >= pages_.size())
            pages_.resize(page + 1);
        auto *pageRows = reinterpret_cast<PackedRow *>(
            arena_.Allocate(PageRows * sizeof(PackedRow), alignof(PackedRow)));
        std::uninitialized_default_construct_n(pageRows, PageRows);
        pages_[page] = pageRows;
    }
    pages_[page][row % PageRows].SetText(col, text, arena_);
}

}  // namespace grid::internal
