#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

namespace grid::internal {

// A track in view: its index, and its first pixel and size in viewport coordinates.
struct VisibleTrack {
    int Index;
    int Start;
    int Size;
};

// The widths of a grid's columns or the heights of its rows, each track followed by a 1-pixel
// grid line. Only sizes that differ from the default are stored, so a track's position stays
// O(1) while all tracks have the default size and changing the count never touches the others.
class TrackSizes {
public:
    TrackSizes(int count, int defaultSize);

    int Count() const { return count_; }
    // Added tracks take the default size; sizes of removed tracks are dropped.
    void SetCount(int count)
    {
        if (count < count_)
            DropSizesFrom(count);
        count_ = count;
    }

    int Size(int index) const;
    void SetSize(int index, int size);

    // Offset of a track's first pixel from track 0's, the lines of the tracks before included.
    qint64 Start(int index) const;

    // The last track from `first` on that fits whole into `extent` pixels (first - 1 if none).
    int LastFitting(int first, qint64 extent) const;
    // The lowest track, not below `lowest`, from which the tracks up to `last` fit whole into
    // `extent` pixels (`last` itself if nothing more fits).
    int FirstFitting(int last, int lowest, qint64 extent) const;

    // The tracks in view along `extent` pixels: the fixed ones from 0, then the others from
    // `first` on.
    std::vector<VisibleTrack> Visible(int fixedCount, int first, int extent) const;

private:
    void DropSizesFrom(int index);
    const std::vector<qint64> &ExtraBefore() const;

    int count_;
    int defaultSize_;
    std::vector<std::pair<int, int>> custom_;  // (index, size), sorted by index
    // extra_[k]: how much the first k custom tracks exceed the default size; rebuilt when stale.
    mutable std::vector<qint64> extra_;
    mutable bool extraStale_ = false;
};

}  // namespace grid::internal
