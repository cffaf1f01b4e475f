// A listing of a file bigger than the memory the process may take stops with "Out of memory."
// while enough is left to go on: the rows listed so far stay, and the program goes on.
#include "formfixture.h"

#include "childprocess.h"
#include "filmrecord.h"
#include "samplefilms.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr std::int64_t MiB = 1024 * 1024;

// The process's address space in bytes, from /proc/self/statm.
std::int64_t AddressSpace()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "re");
    long long pages = -1;
    if (statm) {
        if (std::fscanf(statm, "%lld", &pages) != 1)
            pages = -1;
        std::fclose(statm);
    }
    return pages * ::sysconf(_SC_PAGESIZE);
}

}  // namespace

using MemoryRoom = FormTest;

TEST_F(MemoryRoom, ListingBeyondTheAddressSpaceLimitStopsWithOutOfMemory)
{
    // Six million records of zeros, which would take about 450 MiB in the table.
    constexpr std::int64_t Records = 6'000'000;
    {
        QFile file(Path(QStringLiteral("big.dat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Records * std::int64_t(sizeof(TFilm))));
    }
    WriteBytes(QStringLiteral("small.dat"), RecordBytes({Witches().Record}));

    EXPECT_EQ(RunInChild([&] {
                  Report report;
                  // Room for about 200 MiB more than the process has now.
                  const rlimit limit{rlim_t(AddressSpace() + 200 * MiB),
                                     rlim_t(AddressSpace() + 200 * MiB)};
                  if (AddressSpace() <= 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
                      return std::string("cannot limit the address space");

                  form->Edit1->setText(QStringLiteral("big.dat"));
                  Click(form->Button7);
                  report.Check("one box", BoxTexts().size() == 1);
                  report.Check("out of memory",
                               !BoxTexts().empty() && BoxTexts()[0] == "Out of memory.");
                  const int listed = FilmCount;
                  report.Check("some rows listed", listed > 100'000);
                  report.Check("not all of them", listed < Records);
                  report.Check("rows", form->StringGrid1->RowCount(), listed + 1);
                  report.Check("last row's year",
                               form->StringGrid1->Cells(3, listed) == QStringLiteral("0"));
                  report.Check("last row's duration",
                               form->StringGrid1->Cells(4, listed) == QStringLiteral("0"));

                  // The program goes on: every cell up to the last listed row can be read; a
                  // further listing, with the memory still short, stops at its first record.
                  for (int row = 0; row <= listed; row += 997)
                      for (int col = 0; col < FilmColumnCount; ++col)
                          form->StringGrid1->Cells(col, row);
                  form->Edit1->setText(QStringLiteral("small.dat"));
                  Click(form->Button7);
                  report.Check("a second box", BoxTexts().size() == 2);
                  report.Check("count kept", FilmCount, listed);
                  report.Check("header written again",
                               form->StringGrid1->Cells(0, 0) == QStringLiteral("Название фильма"));
                  return report.Text();
              }),
              "");
}
