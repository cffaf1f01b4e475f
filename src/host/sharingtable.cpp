/*
 * Counts, per file identity, how many opens hold each mark, and refuses an open whose rule needs a
 * mark that is already held. TryEnter tests the rule before it adds its marks, and Leave takes the
 * same marks off again, so both must get equal arguments. A file without an entry has no holders
 * and admits everything.
 */
#include "sharingtable.h"

#include <algorithm>
#include <functional>

namespace host {

std::size_t FileIdentityHash::operator()(const FileIdentity &id) const noexcept
{
    const std::size_t device = std::hash<dev_t>{}(id.Device);
    // Shifting and adding the device before the XOR makes equal inode numbers on different devices
    // hash apart as a rule.
    return std::hash<ino_t>{}(id.Inode) ^ (device + 0x9e3779b97f4a7c15ULL + (device << 6));
}

bool SharingTable::Admits(const FileIdentity &id, const ShareRule &rule) const
{
    const auto found = holders_.find(id);
    if (found == holders_.end())
        return true;
    for (int mark = 0; mark < ShareMarkCount; ++mark) {
        if (HasMark(rule.MustBeFree, ShareMark(mark)) && found->second[mark] > 0)
            return false;
    }
    return true;
}

bool SharingTable::TryEnter(const FileIdentity &id, Access access, Share share)
{
    const ShareRule rule = RuleFor(access, share);
    if (!Admits(id, rule))
        return false;
    // Creates an entry of zero counts for the first open of a file. This comes after the check, so
    // a refused open leaves no entry behind.
    Holders &holders = holders_[id];
    for (int mark = 0; mark < ShareMarkCount; ++mark)
        holders[mark] += HasMark(rule.Holds, ShareMark(mark)) ? 1 : 0;
    return true;
}

void SharingTable::Leave(const FileIdentity &id, Access access, Share share)
{
    const auto found = holders_.find(id);
    if (found == holders_.end())
        return;
    const ShareRule rule = RuleFor(access, share);
    Holders &holders = found->second;
    for (int mark = 0; mark < ShareMarkCount; ++mark)
        holders[mark] -= HasMark(rule.Holds, ShareMark(mark)) ? 1 : 0;
    // The last open to leave drops the entry, which keeps the map no larger than the set of open
    // files.
    if (std::all_of(holders.begin(), holders.end(), [](int count) { return count <= 0; }))
        holders_.erase(found);
}

bool SharingTable::IsOpen(const FileIdentity &id) const { return !Admits(id, DeleteRule()); }

SharingTable &ProcessSharingTable()
{
    static SharingTable table;
    return table;
}

}  // namespace host
