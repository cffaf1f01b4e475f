/*
 * Draws progress on one terminal line by rewriting that line in place. Step counts down to a Draw,
 * which reads the clock and writes only once nextDraw_ has come. Clear erases a bar that was
 * drawn, and the destructor calls it.
 */
#include "progressbar.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int StepsPerClock = 4096;
constexpr auto Delay = std::chrono::milliseconds(500);
constexpr auto Interval = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;

void WriteError(const std::string &text)
{
    // A write may take only part of the text; the next one goes on from there.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (wrote <= 0)
            return;  // a bar that cannot be drawn is no failure
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

bool ProgressBar::Shown() { return ::isatty(STDERR_FILENO) == 1; }

// nextDraw_ is computed from start_, so start_ must stay declared before it.
ProgressBar::ProgressBar(std::string what, std::int64_t total)
    : what_(std::move(what)), total_(total), enabled_(Shown()),
      start_(std::chrono::steady_clock::now()), nextDraw_(start_ + Delay)
{
}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Draw(std::int64_t done)
{
    // Reset before the early return, so a call that comes too soon also waits 4096 steps for the
    // next clock reading.
    untilClock_ = StepsPerClock;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextDraw_)
        return;
    nextDraw_ = now + Interval;
    std::string line = "\r" + what_ + " ";
    if (total_ > 0) {
        // Capped so that a count past the total cannot make the number of dashes negative. With 50
        // of 200, 50 * 30 / 200 gives 7 marks, and the percentage is 25.
        const std::int64_t shown = std::min(done, total_);
        const auto filled = static_cast<int>(shown * BarWidth / total_);
        line += "[" + std::string(static_cast<std::size_t>(filled), '#')
                + std::string(static_cast<std::size_t>(BarWidth - filled), '-') + "] "
                + std::to_string(shown * 100 / total_) + "% ";
    }
    line += std::to_string(done) + (total_ > 0 ? "/" + std::to_string(total_) : std::string());
    // Erases what is left of a longer line drawn before.
    line += "\x1b[K";
    WriteError(line);
    drawn_ = true;
}

void ProgressBar::Clear()
{
    if (!drawn_)
        return;
    WriteError("\r\x1b[K");
    drawn_ = false;
}
