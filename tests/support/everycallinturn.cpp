/*
 * Reruns a command once for each failure tried at a call of its clean trace, until a check fails,
 * and adds a second fault where the first led to a wait or onto another path. Faults name calls by
 * index, so a rerun must repeat the same calls up to its fault.
 */
#include "everycallinturn.h"

#include <algorithm>
#include <cerrno>

namespace {

// Whether a run failed at `index` went on by calls the run without failures never makes. A call
// made again after EINTR is the same path.
bool TookAnotherPath(const std::vector<SystemCall> &clean, const std::vector<SystemCall> &trace,
                     std::size_t index)
{
    const auto from = [](const std::vector<SystemCall> &calls, std::size_t at) {
        return std::vector<SystemCall>(calls.begin() + std::ptrdiff_t(std::min(at, calls.size())),
                                       calls.end());
    };
    const std::vector<SystemCall> after = from(trace, index + 1);
    // With open, read, close as the clean run and the open failed, a rest of read, close (passed
    // over) or open, read, close (made again) is the same path.
    return after != from(clean, index + 1) && after != from(clean, index);
}

}  // namespace

FaultLoopCount FailEveryCallInTurn(const std::vector<SystemCall> &clean, const CheckedRun &run,
                                   const std::function<bool()> &failed)
{
    FaultLoopCount count;
    count.Points = clean.size();
    const auto checked = [&](const std::vector<Fault> &faults, bool &wentOn) {
        ++count.Runs;
        return run(faults, wentOn);
    };
    for (std::size_t index = 0; index < clean.size() && !failed(); ++index) {
        for (const int failure : FailuresAt(clean[index], index)) {
            const std::vector<Fault> first{{index, failure}};
            bool wentOn = false;
            const std::vector<SystemCall> trace = checked(first, wentOn);
            const bool otherPath =
                wentOn && failure == EACCES && TookAnotherPath(clean, trace, index);
            // The second index counts in the trace of the run with the first fault, so both faults
            // are passed together. No third is added.
            for (std::size_t later = index + 1; later < trace.size(); ++later) {
                const bool poll = trace[later] == SystemCall::Poll;
                if (!poll && !otherPath)
                    continue;
                ++count.Points;
                const std::vector<int> failures = FailuresAt(trace[later], later);
                for (const int laterFailure : failures) {
                    std::vector<Fault> both = first;
                    both.push_back({later, laterFailure});
                    bool ignored = false;
                    checked(both, ignored);
                }
            }
        }
    }
    return count;
}
