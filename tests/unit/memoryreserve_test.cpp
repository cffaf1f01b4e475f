// The memory reserve: the address space it holds, the room it makes under the process's limits
// while work runs, and what it takes back. Each check runs in a child of its own, whose limits it
// lowers.
#include "memoryreserve.h"

#include "childprocess.h"
#include "memorylimits.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstddef>
#include <string>

namespace {

// 8388608 bytes, a whole number of pages, so the growth of the address space can be compared with
// it exactly.
constexpr std::size_t ReserveSize = 8 * 1024 * 1024;

struct LimitCase {
    const char *Name;
    int Resource;
};

class MemoryReserveUnderLimit : public testing::TestWithParam<LimitCase> {};

}  // namespace

TEST(MemoryReserveTest, HoldsItsSizeOfAddressSpaceUntilItGoes)
{
    // The child's text is compared with the empty string, so a check that fails has to leave some
    // text in the report.
    EXPECT_EQ(RunInChild([]() -> std::string {
                  Report report;
                  // Read before the reserve exists, so that later differences count just what the
                  // reserve has added.
                  const std::int64_t before = AddressSpace();
                  {
                      host::MemoryReserve reserve(ReserveSize);
                      report.Check("held before taking", std::int64_t(reserve.Held()), 0);
                      report.Check("taken", std::int64_t(reserve.Take()), ReserveSize);
                      report.Check("address space", AddressSpace() - before, ReserveSize);
                      report.Check("taking again", std::int64_t(reserve.Take()), ReserveSize);
                      report.Check("no more address space", AddressSpace() - before, ReserveSize);
                  }
                  report.Check("given back at the end", AddressSpace(), before);
                  host::MemoryReserve untaken(ReserveSize);
                  untaken.RunReleased([] {});
                  report.Check("a run takes no reserve never taken", std::int64_t(untaken.Held()),
                               0);
                  return report.Text();
              }),
              "");
}

TEST_P(MemoryReserveUnderLimit, WorkRunsWithTheRoomWhichIsTakenBackAfter)
{
    const int resource = GetParam().Resource;
    EXPECT_EQ(RunInChild([resource]() -> std::string {
                  host::MemoryReserve reserve(ReserveSize);
                  // Taken before the limit is lowered: with 4 MiB left, taking 8 MiB would be
                  // refused.
                  reserve.Take();
                  // Half the reserve's size left: the reserve is the only way to a mapping of
                  // its size.
                  if (!LimitRoom(resource, ReserveSize / 2))
                      return "cannot lower the limit";
                  Report report;
                  report.Check("mappable before", CanMap(ReserveSize), false);
                  bool mappable = false;
                  // Starts at a value that the check for 0 rejects, so work that never ran cannot
                  // pass for work that saw an empty reserve.
                  std::int64_t heldDuringWork = -1;
                  // Letting go of the reserve turns 4 MiB of room into 12 MiB, enough for a trial
                  // mapping of 8 MiB. That mapping has to be gone again when the work returns, or
                  // the reserve could not be taken back.
                  reserve.RunReleased([&] {
                      heldDuringWork = std::int64_t(reserve.Held());
                      mappable = CanMap(ReserveSize);
                  });
                  report.Check("held during the work", heldDuringWork, 0);
                  report.Check("mappable during the work", mappable);
                  report.Check("held after", std::int64_t(reserve.Held()), ReserveSize);
                  report.Check("mappable after", CanMap(ReserveSize), false);

                  // Work that keeps the room leaves the reserve empty for as long as it does.
                  void *kept = MAP_FAILED;
                  // The kept mapping leaves 4 of the 12 MiB, too little for the reserve, so the
                  // run has to end with nothing held.
                  reserve.RunReleased([&] {
                      kept = ::mmap(nullptr, ReserveSize, PROT_READ | PROT_WRITE,
                                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                  });
                  report.Check("kept", kept != MAP_FAILED);
                  report.Check("held after keeping it", std::int64_t(reserve.Held()), 0);
                  if (kept != MAP_FAILED)
                      ::munmap(kept, ReserveSize);
                  // With the mapping gone there are 12 MiB again, and even empty work must end
                  // with the reserve retaken. A reserve once taken and lost is thus retried,
                  // unlike the one never taken in the test above.
                  reserve.RunReleased([] {});
                  report.Check("taken back after a later run once there is room",
                               std::int64_t(reserve.Held()), ReserveSize);
                  return report.Text();
              }),
              "");
}

// On Linux RLIMIT_DATA counts private writable mappings, not address space in general, so the
// reserve must be of a kind that both limits count.
INSTANTIATE_TEST_SUITE_P(Limits, MemoryReserveUnderLimit,
                         testing::Values(LimitCase{"AddressSpace", RLIMIT_AS},
                                         LimitCase{"Data", RLIMIT_DATA}),
                         [](const testing::TestParamInfo<LimitCase> &info) {
                             return std::string(info.param.Name);
                         });
