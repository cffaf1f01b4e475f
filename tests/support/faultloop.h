#pragma once

#include "everycallinturn.h"
#include "faultinjector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

// What a fault loop needs to know of the command it fails. Two outcomes that compare equal are
// the same ending: a run with faults equal to the run without went on as if nothing failed.
template <typename Outcome>
struct FaultLoopCommand {
    // Puts in place what the command starts from; before every run.
    std::function<void()> Prepare;
    // Runs the command once. Its file calls are the ones counted and failed.
    std::function<void()> Run;
    // What the run left that the checks look at, read once the calls pass again.
    std::function<Outcome()> Read;
    // What the outcome tells the user of a failure, for the log; empty when it tells of none.
    std::function<std::string(const Outcome &)> Told;
    // Whether the outcome reports a failure of this result code.
    std::function<bool(const Outcome &, std::int32_t code)> Reports;
    // Checks what a run with faults, `got`, left beside the run without, `clean`: the files as
    // they were (or the whole change), no descriptor and no sharing entry left behind.
    std::function<void(const Outcome &got, const Outcome &clean)> ExpectLeftAsBefore;
};

// The command with the faults of each run failed, and the judgement of every run: it ended as
// the run without failures did, or it reported the code a failure maps to; it ended so only where
// MayEndAsClean lets it; and it left what the command says must be as before.
template <typename Outcome>
class CommandUnderFaults {
public:
    CommandUnderFaults(FaultInjector &injector, FaultLoopCommand<Outcome> command)
        : injector_(injector), command_(std::move(command))
    {
    }

    // Prepares, runs the command once with `faults`, and reads what it left.
    Outcome RunOnce(const std::vector<Fault> &faults)
    {
        command_.Prepare();
        injector_.Start(faults);
        command_.Run();
        injector_.Stop();
        return command_.Read();
    }

    // The calls of the last run, in order.
    const std::vector<SystemCall> &Trace() const { return injector_.Trace(); }

    // The run without failures, once to let the libraries settle and once to be recorded; then
    // every call of it failed in turn, each run checked. Prints what was tried under `name`.
    void FailEveryCallInTurn(const std::string &name)
    {
        RunOnce({});
        const Outcome clean = RunOnce({});
        const std::vector<SystemCall> calls = Trace();
        if (calls.empty()) {
            ADD_FAILURE() << "the command made no file call";
            return;
        }
        const FaultLoopCount count = ::FailEveryCallInTurn(
            calls,
            [&](const std::vector<Fault> &faults, bool &wentOn) {
                return RunChecked(faults, clean, wentOn);
            },
            [] { return testing::Test::HasFailure(); });
        std::cout << "[ faults   ] " << name << ": " << count.Points << " injection points, "
                  << count.Runs << " runs" << std::endl;
    }

private:
    std::vector<SystemCall> RunChecked(const std::vector<Fault> &faults, const Outcome &clean,
                                       bool &wentOn)
    {
        const Outcome got = RunOnce(faults);
        wentOn = got == clean;
        std::vector<SystemCall> trace = Trace();
        SCOPED_TRACE(Describe(faults, trace));

        bool reported = false;
        for (const Fault &fault : faults) {
            if (fault.Index >= trace.size() || fault.Error == ShortTransfer)
                continue;
            for (const std::int32_t code : CodesFor(trace[fault.Index], fault.Error))
                reported = reported || command_.Reports(got, code);
        }
        const std::string told = command_.Told(got);
        EXPECT_TRUE(wentOn || reported) << (told.empty() ? "no failure told" : told);
        // Succeeding as if nothing failed is right only where the failure was met another way.
        if (wentOn && command_.Told(clean).empty()) {
            for (const Fault &fault : faults)
                EXPECT_TRUE(MayEndAsClean(trace, fault))
                    << "the failure of call " << fault.Index << " was swallowed";
        }
        command_.ExpectLeftAsBefore(got, clean);
        return trace;
    }

    FaultInjector &injector_;
    FaultLoopCommand<Outcome> command_;
};
