#include "tracksizes.h"

#include <algorithm>

namespace grid::internal {

namespace {

using Custom = std::pair<int, int>;

// The first entry at or after a track index.
template <typename Entries>
auto FindIndex(Entries &custom, int index)
{
    return std::lower_bound(custom.begin(), custom.end(), index,
                            [](const Custom &entry, int i) { return entry.first < i; });
}

}  // namespace

TrackSizes::TrackSizes(int count, int defaultSize)
    : count_(count), defaultSize_(defaultSize), extra_{0}
{
}

void TrackSizes::DropSizesFrom(int index)
{
    const auto removed = FindIndex(custom_, index);
    if (removed != custom_.end()) {
        custom_.erase(removed, custom_.end());
        if (!extraStale_)
            extra_.resize(custom_.size() + 1);
    }
}

int TrackSizes::Size(int index) const
{
    if (custom_.empty())
        return defaultSize_;
    const auto it = FindIndex(custom_, index);
    return it != custom_.end() && it->first == index ? it->second : defaultSize_;
}

void TrackSizes::SetSize(int index, int size)
{
    const auto it = FindIndex(custom_, index);
    const bool stored = it != custom_.end() && it->first == index;
    // An entry equal to the default is removed, so an empty list always means uniform tracks.
    if (size == defaultSize_) {
        if (stored)
            custom_.erase(it);
    } else if (stored) {
        it->second = size;
    } else {
        custom_.insert(it, {index, size});
    }
    extraStale_ = true;
}

const std::vector<qint64> &TrackSizes::ExtraBefore() const
{
    if (extraStale_) {
        extra_.assign(1, 0);
        for (const Custom &entry : custom_)
            extra_.push_back(extra_.back() + entry.second - defaultSize_);
        extraStale_ = false;
    }
    return extra_;
}

qint64 TrackSizes::Start(int index) const
{
    const qint64 uniform = qint64(index) * (defaultSize_ + 1);
    if (custom_.empty())
        return uniform;
    // With default size 20 and track 2 set to 50, Start(3) is 3 * 21 = 63 plus the excess 30 of
    // the one entry before it, 93.
    const auto before = FindIndex(custom_, index) - custom_.begin();
    return uniform + ExtraBefore()[before];
}

int TrackSizes::LastFitting(int first, qint64 extent) const
{
    int last = first - 1;
    qint64 used = 0;
    for (int i = first; i < count_; ++i) {
        used += Size(i);
        if (used > extent)
            break;
        last = i;
        // The line counts only once another track follows: two tracks of 20 fit into 41 pixels,
        // not 42.
        used += 1;
    }
    return last;
}

int TrackSizes::FirstFitting(int last, int lowest, qint64 extent) const
{
    int first = last;
    qint64 used = Size(last);
    while (first > lowest) {
        const qint64 more = used + 1 + Size(first - 1);
        if (more > extent)
            break;
        used = more;
        --first;
    }
    return first;
}

std::vector<VisibleTrack> TrackSizes::Visible(int fixedCount, int first, int extent) const
{
    std::vector<VisibleTrack> visible;
    int at = 0;
    const auto take = [&](int i) {
        const int size = Size(i);
        visible.push_back({i, at, size});
        // The last track taken may reach past the extent.
        at += size + 1;
    };
    for (int i = 0; i < fixedCount && i < count_ && at < extent; ++i)
        take(i);
    for (int i = first; i < count_ && at < extent; ++i)
        take(i);
    return visible;
}

}  // namespace grid::internal
