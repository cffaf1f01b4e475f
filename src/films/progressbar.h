#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// A progress bar on the standard error, for long runs: drawn only when the standard error is a
// terminal and the standard output is not that same terminal, only once the work has taken half a
// second, and at most ten times a second. Wiped when the work ends, however it ends, so that
// messages after it start on a clean line.
class ProgressBar {
public:
    // `what` names the work ("listing"); `total` is the number of steps, 0 when unknown.
    ProgressBar(std::string what, std::int64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Cheap enough to call per record: the clock is read every few thousand steps.
    void Step(std::int64_t done)
    {
        if (enabled_ && --untilClock_ <= 0)
            Draw(done);
    }
    // Wipes the bar off the line.
    void Clear();
    // Whether the bar is drawn where the standard error is.
    static bool Shown();
    // Wipes whatever bar is on the terminal; safe in a signal's handler and before _exit.
    static void WipeForExit();
    // SIGINT, SIGHUP and SIGTERM wipe the bar before they end the program as they would have.
    // For the commands that write nothing, which need no safe point to stop at.
    static void WipeOnSignals();

private:
    void Draw(std::int64_t done);

    std::string what_;
    std::int64_t total_;
    bool enabled_;
    bool drawn_ = false;
    int untilClock_ = 1;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point nextDraw_;
};
