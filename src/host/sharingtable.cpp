#include "host/sharingtable.h"

#include <functional>

namespace host {
namespace {

bool Writes(Access access) { return access != Access::Read; }
// Every share lets others read, so reading never conflicts; only ReadWrite lets them write.
bool LetsOthersWrite(Share share) { return share == Share::ReadWrite; }

}  // namespace

std::size_t FileIdentityHash::operator()(const FileIdentity &id) const noexcept
{
    const std::size_t device = std::hash<dev_t>{}(id.Device);
    return std::hash<ino_t>{}(id.Inode) ^ (device + 0x9e3779b97f4a7c15ULL + (device << 6));
}

bool SharingTable::TryEnter(const FileIdentity &id, Access access, Share share)
{
    if (const auto found = usage_.find(id); found != usage_.end()) {
        const Usage &usage = found->second;
        if ((Writes(access) && usage.WriteRefused > 0)
            || (!LetsOthersWrite(share) && usage.Writers > 0))
            return false;
    }
    Usage &usage = usage_[id];
    ++usage.Opens;
    usage.Writers += Writes(access) ? 1 : 0;
    usage.WriteRefused += LetsOthersWrite(share) ? 0 : 1;
    return true;
}

void SharingTable::Leave(const FileIdentity &id, Access access, Share share)
{
    const auto found = usage_.find(id);
    if (found == usage_.end())
        return;
    Usage &usage = found->second;
    --usage.Opens;
    usage.Writers -= Writes(access) ? 1 : 0;
    usage.WriteRefused -= LetsOthersWrite(share) ? 0 : 1;
    if (usage.Opens == 0)
        usage_.erase(found);
}

bool SharingTable::IsOpen(const FileIdentity &id) const { return usage_.contains(id); }

SharingTable &ProcessSharingTable()
{
    static SharingTable table;
    return table;
}

}  // namespace host
