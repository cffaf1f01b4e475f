#pragma once

#include "fileaccess.h"

#include <cstdint>

// The sharing rules as one table. An open stands for the marks it holds while it is open: what it
// does with the file and what it denies others. It may start only while no other open holds a mark
// against it: the denial of what it does, or a use it denies. The opens of this process
// (host/sharingtable.h) and those of other processes (host/sharelocks.h) are both held to this
// table, so both give the same answer for every pair of opens.
namespace host {

enum class ShareMark : std::uint8_t {
    Reading,
    Writing,
    Deleting,
    DeniesReading,
    DeniesWriting,
    DeniesDeleting,
};
inline constexpr int ShareMarkCount = 6;

// A set of marks, one bit per mark.
using ShareMarks = std::uint8_t;

constexpr ShareMarks MarkBit(ShareMark mark) { return ShareMarks(1u << unsigned(mark)); }

constexpr bool HasMark(ShareMarks marks, ShareMark mark) { return (marks & MarkBit(mark)) != 0; }

namespace marks {
inline constexpr ShareMarks Reading = MarkBit(ShareMark::Reading);
inline constexpr ShareMarks Writing = MarkBit(ShareMark::Writing);
inline constexpr ShareMarks Deleting = MarkBit(ShareMark::Deleting);
inline constexpr ShareMarks DeniesReading = MarkBit(ShareMark::DeniesReading);
inline constexpr ShareMarks DeniesWriting = MarkBit(ShareMark::DeniesWriting);
inline constexpr ShareMarks DeniesDeleting = MarkBit(ShareMark::DeniesDeleting);
}  // namespace marks

static_assert(int(Access::Read) == 0 && int(Access::Write) == 1 && int(Access::ReadWrite) == 2);
static_assert(int(Share::Read) == 0 && int(Share::ReadWrite) == 1);

// What an open holds, by access (rows) and by what it lets others do (columns). Every share lets
// others read and none lets them delete.
// clang-format off
inline constexpr ShareMarks OpenHolds[3][2] = {
    //               Share::Read                                       Share::ReadWrite
    /* Read */      {marks::Reading | marks::DeniesWriting | marks::DeniesDeleting,
                     marks::Reading | marks::DeniesDeleting},
    /* Write */     {marks::Writing | marks::DeniesWriting | marks::DeniesDeleting,
                     marks::Writing | marks::DeniesDeleting},
    /* ReadWrite */ {marks::Reading | marks::Writing | marks::DeniesWriting | marks::DeniesDeleting,
                     marks::Reading | marks::Writing | marks::DeniesDeleting},
};
// clang-format on

// A delete stands for deleting and denies nothing.
inline constexpr ShareMarks DeleteHolds = marks::Deleting;

struct ShareRule {
    ShareMarks Holds;       // held while the open is open
    ShareMarks MustBeFree;  // held by no other open when it starts
};

// The marks that stand against `held`: the denial of each use, and the use each denial refuses.
// Each denial lies three marks after its use.
constexpr ShareMarks Opposing(ShareMarks held)
{
    constexpr unsigned Uses = marks::Reading | marks::Writing | marks::Deleting;
    constexpr unsigned Shift = 3;
    static_assert(marks::DeniesReading == marks::Reading << Shift
                  && marks::DeniesWriting == marks::Writing << Shift
                  && marks::DeniesDeleting == marks::Deleting << Shift);
    return ShareMarks(((held & Uses) << Shift) | ((held >> Shift) & Uses));
}

constexpr ShareRule RuleFor(Access access, Share share)
{
    const ShareMarks holds = OpenHolds[int(access)][int(share)];
    return {holds, Opposing(holds)};
}

constexpr ShareRule DeleteRule() { return {DeleteHolds, Opposing(DeleteHolds)}; }

// Whether `later` may not start while `earlier` is open.
constexpr bool Conflicts(const ShareRule &earlier, const ShareRule &later)
{
    return (later.MustBeFree & earlier.Holds) != 0;
}

// Which of two opens came first never changes the answer.
constexpr bool RulesAreSymmetric()
{
    for (int a = 0; a < 3 * 2; ++a) {
        for (int b = 0; b < 3 * 2; ++b) {
            const ShareRule first = RuleFor(Access(a / 2), Share(a % 2));
            const ShareRule second = RuleFor(Access(b / 2), Share(b % 2));
            if (Conflicts(first, second) != Conflicts(second, first)
                || Conflicts(first, DeleteRule()) != Conflicts(DeleteRule(), first))
                return false;
        }
    }
    return true;
}
static_assert(RulesAreSymmetric());

}  // namespace host
