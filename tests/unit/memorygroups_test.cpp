// The room a process's memory control groups leave it: prepared hierarchies of either version,
// and a real group of the test's own where the machine allows one.
#include "childprocess.h"
#include "memorygroup.h"
#include "memorygroups.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stands for no limit at all: the table expects it where no limit applies, and so does the test
// with unreadable sources.
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t MiB = 1024 * 1024;

// One prepared case. Files that a case leaves out do not exist when the room is asked for, so a
// case also shows what a missing file does: the first one has no usage file at all.
struct Hierarchy {
    const char *Label;
    const char *Membership;  // /proc/self/cgroup
    const char *Mounts;      // /proc/self/mountinfo, with @ for the prepared folder
    // Path below the prepared folder, then the file's whole text.
    std::vector<std::pair<const char *, const char *>> Files;
    // Expected room in bytes.
    std::uint64_t Room;
};

// The fourth field is the part of the hierarchy that is mounted, the fifth where it is mounted.
// With / mounted at @/unified, the group /user/app is found in @/unified/user/app.
const char *const V2Mount = "41 31 0:38 / @/unified rw,relatime - cgroup2 cgroup2 rw\n";
// The cpu mount comes first, so taking the first cgroup mount, whatever its controller, would give
// the wrong folder.
const char *const V1Mounts = "32 31 0:29 / @/cpu rw,relatime - cgroup cgroup rw,cpu\n"
                             "35 31 0:32 / @/memory rw,relatime - cgroup cgroup rw,memory\n";

// The expected room is the smallest, over the group and those above it, of limit less usage plus
// inactive file cache, and never below zero. File cache: 1000 - 900 + 600 = 700. Version 1: the
// parent gives 1000 - 300 + 100 = 800, with total_inactive_file counted and not the 10 of
// inactive_file. For box2, cutting the prefix /lxc/box without regard to the slash would leave
// 2/app and lead to unified2/app, whose limit of 10 must not count. The doubled backslash puts
// \040 into the file, as mountinfo writes a space.
const Hierarchy Hierarchies[] = {
    {"no limit anywhere",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "max\n"}, {"unified/user/memory.max", "max\n"}},
     Unlimited},
    {"the process's own group",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "1000\n"}, {"unified/user/app/memory.current", "400\n"}},
     600},
    {"a group above it has less left",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "max\n"},
      {"unified/user/app/memory.current", "10\n"},
      {"unified/user/memory.max", "500\n"},
      {"unified/user/memory.current", "450\n"}},
     50},
    {"memory.high below memory.max",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "1000\n"},
      {"unified/user/app/memory.high", "700\n"},
      {"unified/user/app/memory.current", "200\n"}},
     500},
    {"file cache the kernel can take back is room",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "1000\n"},
      {"unified/user/app/memory.current", "900\n"},
      {"unified/user/app/memory.stat", "anon 300\nfile 600\nactive_file 0\ninactive_file 600\n"}},
     700},
    {"usage past the limit leaves nothing",
     "0::/user/app\n",
     V2Mount,
     {{"unified/user/app/memory.max", "100\n"}, {"unified/user/app/memory.current", "200\n"}},
     0},
    {"a part of the hierarchy mounted, as in a container",
     "0::/lxc/box/app\n",
     "41 31 0:38 /lxc/box @/unified rw - cgroup2 cgroup2 rw\n",
     {{"unified/app/memory.max", "1000\n"}, {"unified/app/memory.current", "100\n"}},
     900},
    {"a group beside the mounted part, its name longer by a letter",
     "0::/lxc/box2/app\n",
     "41 31 0:38 /lxc/box @/unified rw - cgroup2 cgroup2 rw\n",
     {{"unified2/app/memory.max", "10\n"}, {"unified2/app/memory.current", "0\n"}},
     Unlimited},
    {"a mount point with a space",
     "0::/app\n",
     "41 31 0:38 / @/uni\\040fied rw - cgroup2 cgroup2 rw\n",
     {{"uni fied/app/memory.max", "1000\n"}, {"uni fied/app/memory.current", "1\n"}},
     999},
    {"version 1 memory controller",
     "4:memory:/box/app\n1:cpu:/box\n0::/\n",
     V1Mounts,
     {{"memory/box/app/memory.limit_in_bytes", "9223372036854771712\n"},
      {"memory/box/app/memory.usage_in_bytes", "300\n"},
      {"memory/box/memory.limit_in_bytes", "1000\n"},
      {"memory/box/memory.usage_in_bytes", "300\n"},
      {"memory/box/memory.stat", "cache 200\ninactive_file 10\ntotal_inactive_file 100\n"},
      {"cpu/box/memory.limit_in_bytes", "1\n"}},
     800},
    {"version 1 hierarchies of other controllers",
     "1:cpu:/box\n",
     V1Mounts,
     {{"cpu/box/memory.limit_in_bytes", "1\n"}, {"cpu/box/memory.usage_in_bytes", "0\n"}},
     Unlimited},
};

TEST(MemoryGroupsRoom, CountsEveryLimitUpToTheRoot)
{
    for (const Hierarchy &hierarchy : Hierarchies) {
        SCOPED_TRACE(hierarchy.Label);
        ScratchFolder folder;
        const std::string root = folder.FolderPath().toStdString();
        std::string mounts = hierarchy.Mounts;
        // A loop, since V1Mounts holds two of the marks.
        for (std::size_t at; (at = mounts.find('@')) != std::string::npos;)
            mounts.replace(at, 1, root);
        folder.WriteBytes(QStringLiteral("cgroup"), hierarchy.Membership);
        folder.WriteBytes(QStringLiteral("mountinfo"), QByteArray::fromStdString(mounts));
        for (const auto &[path, text] : hierarchy.Files) {
            const QString name = QString::fromUtf8(path);
            // The folders must be there before the file is written: unified/user/app for
            // unified/user/app/memory.max.
            ASSERT_TRUE(QDir(folder.FolderPath()).mkpath(QFileInfo(name).path()));
            folder.WriteBytes(name, text);
        }
        const host::MemoryGroupSources sources{root + "/cgroup", root + "/mountinfo"};
        EXPECT_EQ(host::MemoryGroupsRoom(sources), hierarchy.Room);
    }
}

// Sources that cannot be opened give the same answer as a hierarchy without limits, not zero and
// not a failure.
TEST(MemoryGroupsRoom, UnreadableSourcesSetNoLimit)
{
    EXPECT_EQ(host::MemoryGroupsRoom({"/nonexistent/cgroup", "/nonexistent/mountinfo"}), Unlimited);
}

TEST(MemoryGroupsRoom, RealGroupOfTheTestsOwn)
{
    const ChildMemoryGroup group(256 * MiB);
    if (!group.IsMade())
        GTEST_SKIP() << "no memory control group of the test's own: " << group.Why();
    // The child enters the group, so the limit does not fall on the test process itself. The
    // child's text must be empty: a failed entry returns a message instead.
    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  if (!group.Enter())
                      return std::string("cannot enter the group");
                  const std::uint64_t before = host::MemoryGroupsRoom();
                  report.Check("at most the limit", before <= 256 * MiB);
                  // Also makes sure that the 64 MiB taken below fit well within the limit.
                  report.Check("most of it left", before > 192 * MiB);
                  // Memory touched is charged to the group at once.
                  constexpr std::size_t Taken = 64 * MiB;
                  // Left uninitialised on purpose: the writes below are what touches the pages.
                  // The pointer keeps the block allocated until the second reading.
                  const std::unique_ptr<char[]> memory(new char[Taken]);
                  // Volatile, or the compiler could drop writes that nothing reads.
                  volatile char *const pages = memory.get();
                  // One byte in every 4096 is enough to touch each page, 16384 writes in all.
                  for (std::size_t at = 0; at < Taken; at += 4096)
                      pages[at] = 1;
                  // With 250 MiB before, 122 to 187 MiB may be left after. The check adds to both
                  // sides rather than subtracting, as unsigned values would wrap below zero.
                  const std::uint64_t after = host::MemoryGroupsRoom();
                  // At least what was taken, and not twice as much (the sanitizers' shadow memory
                  // comes on top).
                  report.Check("the memory taken is gone from the room",
                               after + Taken <= before + MiB && after + 2 * Taken >= before);
                  return report.Text();
              }),
              "");
}

}  // namespace
