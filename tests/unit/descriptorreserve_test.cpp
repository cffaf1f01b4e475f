// The descriptor reserve: what it holds, the room it makes while work runs in a full descriptor
// table, and what it takes back. Each check runs in a child of its own, whose limits and standard
// streams it may change.
#include "descriptorreserve.h"

#include "childprocess.h"
#include "descriptortable.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// The size asked of each reserve. The test with a lowered limit also expects this many descriptors
// to stay free for the process.
constexpr int ReserveSize = 4;

// Asked of each number rather than read from /proc/self/fd, whose listing holds a descriptor of
// its own.
QSet<int> OpenDescriptors()
{
    QSet<int> fds;
    for (int fd = 0; fd < 4096; ++fd) {
        // F_GETFD changes nothing and fails for a number that is not open, so the probe opens no
        // descriptor itself.
        if (::fcntl(fd, F_GETFD) != -1)
            fds.insert(fd);
    }
    return fds;
}

}  // namespace

TEST(DescriptorReserveTest, HoldsItsSizeOnDevNullAboveTheStandardStreamsClosedOnExec)
{
    // The child returns its report as text, and an empty text means that each check held.
    EXPECT_EQ(RunInChild([]() -> std::string {
                  // A closed standard input must not be filled by the reserve.
                  ::close(STDIN_FILENO);
                  // Taken after the close, so 0 is not in the set: a reserve that filled standard
                  // input would show up below as a new descriptor that is not above the standard
                  // streams.
                  const QSet<int> before = OpenDescriptors();
                  host::DescriptorReserve reserve(ReserveSize);
                  Report report;
                  report.Check("taken", reserve.Take(), ReserveSize);
                  const QSet<int> held = OpenDescriptors() - before;
                  report.Check("new descriptors", held.size(), ReserveSize);
                  for (const int fd : held) {
                      report.Check("above the standard streams", fd > STDERR_FILENO);
                      report.Check("closed on exec", (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0);
                      report.Check("on /dev/null",
                                   QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd))
                                       == QStringLiteral("/dev/null"));
                  }
                  // Take answers with the number held, not the number added, so a second call
                  // gives 4 again while the set of open descriptors stays the same.
                  report.Check("taking again adds nothing", reserve.Take(), ReserveSize);
                  report.Check("more held", (OpenDescriptors() - before).size(), ReserveSize);
                  return report.Text();
              }),
              "");
}

TEST(DescriptorReserveTest, LeavesTheLastDescriptorsToTheProcess)
{
    EXPECT_EQ(RunInChild([]() -> std::string {
                  // Room for six more, all above the descriptors in use: the reserve takes two
                  // and leaves four.
                  const QSet<int> inUse = OpenDescriptors();
                  const int top = *std::max_element(inUse.begin(), inUse.end());
                  // Each open takes the lowest free number, so this fills the gaps below the
                  // highest one in use. Afterwards the numbers still free form one run from top +
                  // 1 upwards, and the limit can count them.
                  while (FirstFreeDescriptor() < top)
                      ::open("/dev/null", O_RDONLY);
                  rlimit limit{};
                  ::getrlimit(RLIMIT_NOFILE, &limit);
                  // The limit is one above the highest number allowed. With 8 as the first free
                  // number it becomes 14, which leaves 8 to 13, six descriptors: two for the
                  // reserve and four for the process.
                  limit.rlim_cur = rlim_t(FirstFreeDescriptor() + 6);
                  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                      return "cannot lower the limit";
                  host::DescriptorReserve reserve(ReserveSize);
                  return Report()
                      .Check("taken", reserve.Take(), 2)
                      .Check("left to the process", OpenableDescriptors(), ReserveSize)
                      .Text();
              }),
              "");
}

TEST(DescriptorReserveTest, WorkRunsWithRoomInAFullTableWhichIsFullAgainAfter)
{
    EXPECT_EQ(RunInChild([]() -> std::string {
                  // The reserve must take its descriptors before the table is filled, as it would
                  // find no room afterwards.
                  host::DescriptorReserve reserve(ReserveSize);
                  reserve.Take();
                  const FullDescriptorTable full;
                  if (!full.IsFull())
                      return "cannot lower the limit";
                  Report report;
                  report.Check("openable before", OpenableDescriptors(), 0);
                  // Starts at -1, a value no count gives, so work that never ran cannot pass for
                  // work that saw 0.
                  int openable = -1;
                  int heldDuringWork = -1;
                  reserve.RunReleased([&] {
                      heldDuringWork = reserve.Held();
                      openable = OpenableDescriptors();
                  });
                  report.Check("held during the work", heldDuringWork, 0);
                  report.Check("openable during the work", openable, ReserveSize);
                  report.Check("held after", reserve.Held(), ReserveSize);
                  report.Check("openable after", OpenableDescriptors(), 0);

                  // Work that keeps a descriptor leaves the reserve one short.
                  int kept = -1;
                  // Four descriptors are released and the work keeps one of them, so just three
                  // numbers are free for the reserve to take back. The table is full again all the
                  // same.
                  reserve.RunReleased([&] { kept = ::open("/dev/null", O_RDONLY | O_CLOEXEC); });
                  report.Check("kept", kept >= 0);
                  report.Check("held after keeping one", reserve.Held(), ReserveSize - 1);
                  report.Check("openable after keeping one", OpenableDescriptors(), 0);
                  return report.Text();
              }),
              "");
}

TEST(DescriptorReserveTest, OnlyTheOutermostRunTakesBackAlsoWhenWorkThrows)
{
    EXPECT_EQ(RunInChild([]() -> std::string {
                  host::DescriptorReserve reserve(ReserveSize);
                  reserve.Take();
                  Report report;
                  int heldAfterInner = -1;
                  // The inner run ends while the outer work still needs the room. Were the reserve
                  // to take its descriptors back then, heldAfterInner would be 4 and the rest of
                  // the outer work would find a full table.
                  reserve.RunReleased([&] {
                      reserve.RunReleased([] {});
                      heldAfterInner = reserve.Held();
                  });
                  report.Check("held after the inner run", heldAfterInner, 0);
                  report.Check("held after the outer run", reserve.Held(), ReserveSize);

                  bool passedOn = false;
                  try {
                      reserve.RunReleased([] { throw std::runtime_error("work failed"); });
                  } catch (const std::runtime_error &) {
                      passedOn = true;
                  }
                  report.Check("exception passed on", passedOn);
                  report.Check("held after the throw", reserve.Held(), ReserveSize);
                  int heldInNextRun = -1;
                  // If the throw left its run counted as still going on, this run would pass for
                  // an inner one and release nothing, so the work would see 4 held instead of 0.
                  reserve.RunReleased([&] { heldInNextRun = reserve.Held(); });
                  report.Check("released in the next run", heldInNextRun, 0);
                  return report.Text();
              }),
              "");
}
