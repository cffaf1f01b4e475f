#include "ratioreporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            seconds_[run.run_name.function_name + "/" + run.run_name.args] =
                run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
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
    if (bottom <= 0)
        return;
    const double ratio = Seconds(numerator) / bottom;
    std::printf("%-44s %8.2f   (target at most %.1f)%s\n", label, ratio, target,
                ratio <= target ? "" : "   MISSED");
}
