#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>

// The console report, one line per benchmark: of a benchmark run several times, the run of least
// CPU time, the one the machine's other work disturbed least. Its times per iteration are kept
// so that ratios can follow the report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;

    // CPU seconds per iteration of a benchmark's fastest run, by its full name such as
    // "Window/1000000".
    double Seconds(const std::string &name) const;

    // Prints "label: a / b = ratio (target)", marking a missed target.
    void PrintRatio(const char *label, const std::string &numerator, const std::string &denominator,
                    double target) const;

private:
    std::map<std::string, double> seconds_;
};

// Runs the registered benchmarks with the command line's options, their runs shuffled among each
// other so that a busy moment of the machine does not fall on one benchmark alone, and reports
// them to `reporter`.
void RunInterleaved(int argc, char **argv, RatioReporter &reporter);
