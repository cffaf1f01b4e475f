#pragma once

#include "faultinjector.h"

#include <cstddef>
#include <functional>
#include <vector>

// A run of the command under test with these faults, checked; gives the calls it made and, in
// `wentOn`, whether it ended as the run without failures did.
using CheckedRun =
    std::function<std::vector<SystemCall>(const std::vector<Fault> &faults, bool &wentOn)>;

struct FaultLoopCount {
    std::size_t Points = 0;  // calls failed
    std::size_t Runs = 0;
};

// Fails every call of the run without failures, `clean`, in turn. A run that reaches calls the
// clean run never makes fails those in turn too, with the failures FailuresAt gives: a read or
// write that would wait (poll), and every call after a folder the command may not read (EACCES
// it goes on from), whose sharing it keeps on the file instead. Stops once `failed` says a check
// failed, so that one fault does not bury the log.
FaultLoopCount FailEveryCallInTurn(const std::vector<SystemCall> &clean, const CheckedRun &run,
                                   const std::function<bool()> &failed);
