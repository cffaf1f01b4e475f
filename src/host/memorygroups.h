#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The memory limits of the control groups a process is in. Desktop sessions, containers and
// sandboxes run programs under such limits, and a process that goes past one is killed, with no
// chance to say why.
namespace host {

// Where a process's groups are read from: its own by default, a prepared folder in tests.
struct MemoryGroupSources {
    std::string Membership = "/proc/self/cgroup";
    std::string Mounts = "/proc/self/mountinfo";
};

enum class MemoryGroupVersion { V1, V2 };

// A memory control group's folder, and the mount point of the hierarchy it lies in.
struct MemoryGroup {
    MemoryGroupVersion Version;
    std::string Folder;
    std::string MountPoint;
};

// The groups the process is in that can hold memory limits: its version 2 group and its version
// 1 group of the memory controller, where those hierarchies are mounted.
std::vector<MemoryGroup> MemoryGroupsOf(const MemoryGroupSources &sources = {});

// The bytes the process may still take before one of its memory control groups, from its own up
// to the root, reaches its limit: the least over them of the limit less what the group uses, where
// file cache the kernel can take back (inactive_file) counts as room. Version 2 counts both
// memory.max and memory.high; version 1, memory.limit_in_bytes. The largest value when no group
// has a limit or none can be read.
std::uint64_t MemoryGroupsRoom(const MemoryGroupSources &sources = {});

}  // namespace host
