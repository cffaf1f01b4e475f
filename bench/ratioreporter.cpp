/*
 * Reduces the repetitions of a benchmark to the fastest error-free one, prints that and keeps its
 * seconds under a key of name and argument. Ratios look these keys up, so they can be printed only
 * after the runs.
 */
#include "ratioreporter.h"

#include <cstdio>
#include <vector>

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    const Run *fastest = nullptr;
    for (const Run &run : runs) {
        if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
            continue;
        if (!fastest || run.GetAdjustedCPUTime() < fastest->GetAdjustedCPUTime())
            fastest = &run;
    }
    if (!fastest) {
        // The statistics over the runs are left out; errors are shown as they are.
        std::vector<Run> failed;
        for (const Run &run : runs) {
            if (run.error_occurred)
                failed.push_back(run);
        }
        if (!failed.empty())
            ConsoleReporter::ReportRuns(failed);
        return;
    }
    // The key has no iteration or repetition suffix, as in "Window/1000000". The value is in
    // seconds whatever unit the report shows: 0.6 s over 3 iterations is kept as 0.2.
    seconds_[fastest->run_name.function_name + "/" + fastest->run_name.args] =
        fastest->cpu_accumulated_time / double(fastest->iterations);
    ConsoleReporter::ReportRuns({*fastest});
}

double RatioReporter::Seconds(const std::string &name) const
{
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? 0 : found->second;
}

void RatioReporter::PrintRatio(const char *label, const std::string &numerator,
                               const std::string &denominator, double target) const
{
    const double bottom = Seconds(denominator);
    // A benchmark that did not run, left out by a filter for instance, reads as 0 seconds and
    // cannot be divided by.
    if (bottom <= 0)
        return;
    const double ratio = Seconds(numerator) / bottom;
    std::printf("%-44s %8.2f   (target at most %.2f)%s\n", label, ratio, target,
                ratio <= target ? "" : "   MISSED");
}

void RunInterleaved(int argc, char **argv, RatioReporter &reporter)
{
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Right after the program name, ahead of the user's options, so that one of those, parsed
    // later, can override it.
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
