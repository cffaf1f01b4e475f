#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, keeping each benchmark's time per iteration so that ratios can follow it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // Seconds per iteration of a benchmark by its full name, such as "Window/1000000".
    double Seconds(const std::string &name) const;

    // Prints "label: a / b = ratio (target)", marking a missed target.
    void PrintRatio(const char *label, const std::string &numerator, const std::string &denominator,
                    double target) const;

private:
    std::map<std::string, double> seconds_;
};
