#include "memorygroups.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace host {
namespace {

constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// The text of a small kernel file, or nothing when it cannot be read.
std::optional<std::string> ReadText(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "re");
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return std::nullopt;
    return text;
}

std::optional<std::uint64_t> Number(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A limit file: a number of bytes, or "max" (or unreadable) for none.
std::uint64_t Limit(const std::string &path)
{
    const std::optional<std::string> text = ReadText(path);
    if (!text)
        return Unlimited;
    return Number(*text).value_or(Unlimited);
}

// One key's value from memory.stat.
std::uint64_t StatValue(const std::string &path, std::string_view key)
{
    const std::optional<std::string> text = ReadText(path);
    if (!text)
        return 0;
    std::istringstream lines(*text);
    std::string name;
    std::uint64_t value = 0;
    while (lines >> name >> value)
        if (name == key)
            return value;
    return 0;
}

using Version = MemoryGroupVersion;

// Mount points in mountinfo escape spaces and the like as three octal digits.
std::string Unescaped(std::string_view field)
{
    std::string text;
    for (std::size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            int value = 0;
            const auto [end, error] =
                std::from_chars(field.data() + at + 1, field.data() + at + 4, value, 8);
            if (error == std::errc() && end == field.data() + at + 4) {
                text += char(value);
                at += 3;
                continue;
            }
        }
        text += field[at];
    }
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

bool HasItem(std::string_view list, std::string_view item)
{
    const std::vector<std::string_view> items = Split(list, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

struct Mount {
    Version Kind;
    std::string Root;  // the part of the hierarchy mounted
    std::string Point;
};

// The version 2 hierarchy and the version 1 hierarchy of the memory controller, as mounted.
std::vector<Mount> MemoryMounts(const std::string &mountinfo)
{
    std::vector<Mount> mounts;
    std::istringstream lines(mountinfo);
    std::string line;
    while (std::getline(lines, line)) {
        const std::vector<std::string_view> fields = Split(line, ' ');
        const auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4)
            continue;
        const std::string_view type = dash[1];
        const std::string_view options = dash[3];
        if (type == "cgroup2")
            mounts.push_back({Version::V2, Unescaped(fields[3]), Unescaped(fields[4])});
        else if (type == "cgroup" && HasItem(options, "memory"))
            mounts.push_back({Version::V1, Unescaped(fields[3]), Unescaped(fields[4])});
    }
    return mounts;
}

// The folders of the groups the process is in, from /proc/self/cgroup's lines
// "hierarchy:controllers:path": "0::path" for version 2, one naming memory for version 1.
std::vector<MemoryGroup> MemoryGroups(const std::string &membership,
                                      const std::vector<Mount> &mounts)
{
    std::vector<MemoryGroup> groups;
    std::istringstream lines(membership);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string_view controllers =
            std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        const Version kind =
            line.compare(0, first, "0") == 0 && controllers.empty() ? Version::V2 : Version::V1;
        if (kind == Version::V1 && !HasItem(controllers, "memory"))
            continue;
        for (const Mount &mount : mounts) {
            if (mount.Kind != kind)
                continue;
            // A mount shows its part of the hierarchy: the group must lie within it.
            std::string inside;
            if (mount.Root == "/")
                inside = path;
            else if (path == mount.Root || path.starts_with(mount.Root + '/'))
                inside = path.substr(mount.Root.size());
            else
                continue;
            while (inside.ends_with('/'))
                inside.pop_back();
            groups.push_back({kind, mount.Point + inside, mount.Point});
            break;
        }
    }
    return groups;
}

std::uint64_t Left(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

// What one group leaves, or Unlimited when it sets no limit.
std::uint64_t RoomIn(Version kind, const std::string &folder)
{
    std::uint64_t limit = Unlimited;
    std::string usage;
    if (kind == Version::V2) {
        limit = std::min(Limit(folder + "/memory.max"), Limit(folder + "/memory.high"));
        usage = folder + "/memory.current";
    } else {
        limit = Limit(folder + "/memory.limit_in_bytes");
        usage = folder + "/memory.usage_in_bytes";
    }
    if (limit == Unlimited)
        return Unlimited;
    const std::optional<std::string> usedText = ReadText(usage);
    const std::uint64_t used = usedText ? Number(*usedText).value_or(0) : 0;
    // Version 1 counts the group's own cache under inactive_file and its subtree's under
    // total_inactive_file, which is what its usage counts.
    const std::string stat = folder + "/memory.stat";
    const std::uint64_t cache = kind == Version::V2 ? StatValue(stat, "inactive_file")
                                                    : StatValue(stat, "total_inactive_file");
    return Left(limit, used - std::min(used, cache));
}

}  // namespace

std::vector<MemoryGroup> MemoryGroupsOf(const MemoryGroupSources &sources)
{
    const std::optional<std::string> membership = ReadText(sources.Membership);
    const std::optional<std::string> mountinfo = ReadText(sources.Mounts);
    if (!membership || !mountinfo)
        return {};
    return MemoryGroups(*membership, MemoryMounts(*mountinfo));
}

std::uint64_t MemoryGroupsRoom(const MemoryGroupSources &sources)
{
    std::uint64_t room = Unlimited;
    for (const MemoryGroup &group : MemoryGroupsOf(sources)) {
        // From the process's own group up to the hierarchy's root.
        std::string folder = group.Folder;
        for (;;) {
            room = std::min(room, RoomIn(group.Version, folder));
            if (folder.size() <= group.MountPoint.size())
                break;
            folder.erase(folder.rfind('/'));
        }
    }
    return room;
}

}  // namespace host
