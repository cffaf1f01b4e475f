#include "progressbar.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <initializer_list>
#include <utility>

namespace {

// Whether a bar is on the terminal now: read by a signal's handler, so a plain flag.
volatile std::sig_atomic_t BarOnScreen = 0;

constexpr char Wipe[] = "\r\x1b[K";

void WipeAndEnd(int signal)
{
    ProgressBar::WipeForExit();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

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

bool ProgressBar::Shown()
{
    if (::isatty(STDERR_FILENO) != 1)
        return false;
    // Lines written to the same terminal would start after the bar.
    struct stat output {};
    struct stat error {};
    return ::isatty(STDOUT_FILENO) != 1 || ::fstat(STDOUT_FILENO, &output) != 0
           || ::fstat(STDERR_FILENO, &error) != 0 || output.st_rdev != error.st_rdev;
}

void ProgressBar::WipeForExit()
{
    if (BarOnScreen == 0)
        return;
    BarOnScreen = 0;
    // write alone: this runs in a signal's handler too.
    [[maybe_unused]] const ssize_t wrote = ::write(STDERR_FILENO, Wipe, sizeof Wipe - 1);
}

void ProgressBar::WipeOnSignals()
{
    struct sigaction action {};
    action.sa_handler = WipeAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGINT, SIGHUP, SIGTERM})
        ::sigaction(signal, &action, nullptr);
}

// nextDraw_ is computed from start_, so start_ must stay declared before it.
ProgressBar::ProgressBar(std::string what, std::int64_t total)
    : what_(std::move(what)), total_(total), enabled_(Shown()),
      start_(std::chrono::steady_clock::now()), nextDraw_(start_ + Delay)
{
}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Draw(std::int64_t done)
{
    untilClock_ = StepsPerClock;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextDraw_)
        return;
    nextDraw_ = now + Interval;
    std::string line = "\r" + what_ + " ";
    if (total_ > 0) {
        const std::int64_t shown = std::min(done, total_);
        const auto filled = static_cast<int>(shown * BarWidth / total_);
        line += "[" + std::string(static_cast<std::size_t>(filled), '#')
                + std::string(static_cast<std::size_t>(BarWidth - filled), '-') + "] "
                + std::to_string(shown * 100 / total_) + "% ";
    }
    line += std::to_string(done) + (total_ > 0 ? "/" + std::to_string(total_) : std::string());
    line += "\x1b[K";
    // Marked before it is written: a signal between the two would leave a bar nobody wipes.
    BarOnScreen = 1;
    drawn_ = true;
    WriteError(line);
}

void ProgressBar::Clear()
{
    if (!drawn_)
        return;
    drawn_ = false;
    if (BarOnScreen != 0) {
        BarOnScreen = 0;
        WriteError(Wipe);
    }
}
