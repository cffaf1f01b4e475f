/*
 * Makes a child memory group under the first group able to pass a limit on, and records in `why_`
 * the step that failed. The constructor picks the parent, makes the folder and then writes the
 * limit, in that order; Enter works only if all three succeeded.
 */
#include "memorygroup.h"

#include "memorygroups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

bool WriteFile(const std::string &path, const std::string &text)
{
    // The flush makes the write happen here, so a value the kernel refuses shows in the stream's
    // state.
    std::ofstream file(path);
    file << text << std::flush;
    return bool(file);
}

}  // namespace

ChildMemoryGroup::ChildMemoryGroup(std::uint64_t limit)
{
    const auto groups = host::MemoryGroupsOf();
    std::string parent;
    host::MemoryGroupVersion version = host::MemoryGroupVersion::V1;
    for (const host::MemoryGroup &group : groups) {
        // A version 2 group hands limits to its children only where its memory controller is on.
        std::ifstream control(group.Folder + "/cgroup.subtree_control");
        // A file that can't be opened reads as an empty text, which rules out a version 2 group
        // but not a version 1 group.
        std::string controllers((std::istreambuf_iterator<char>(control)), {});
        if (group.Version == host::MemoryGroupVersion::V1
            || controllers.find("memory") != std::string::npos) {
            parent = group.Folder;
            version = group.Version;
            break;
        }
    }
    if (parent.empty()) {
        why_ = "no memory control group with a memory controller to make a child in";
        return;
    }
    const std::string folder = parent + "/videoteka-test-" + std::to_string(::getpid());
    if (::mkdir(folder.c_str(), 0755) != 0) {
        why_ = "cannot make " + folder + ": " + std::strerror(errno);
        return;
    }
    // Set only once the folder exists, so the destructor never removes one that was already there,
    // yet still removes this one when setting the limit fails.
    folder_ = folder;
    const std::string limitFile = version == host::MemoryGroupVersion::V1
                                      ? folder + "/memory.limit_in_bytes"
                                      : folder + "/memory.max";
    if (!WriteFile(limitFile, std::to_string(limit)))
        why_ = "cannot set the limit in " + limitFile;
}

ChildMemoryGroup::~ChildMemoryGroup()
{
    if (!folder_.empty())
        ::rmdir(folder_.c_str());
}

bool ChildMemoryGroup::Enter() const
{
    return IsMade() && WriteFile(folder_ + "/cgroup.procs", std::to_string(::getpid()));
}
