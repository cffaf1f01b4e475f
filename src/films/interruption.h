#pragma once

#include <exception>

// Ctrl+C, a closed terminal, a kill and a reader of the output gone (SIGINT, SIGHUP, SIGTERM,
// SIGPIPE) do not end the program where they land: they are noted, and the work stops at its next
// safe point, where a write is rolled back before the program ends with 128 + the signal's number.

// Notes the four signals from here on. Their handler only records the first of them; it does not
// restart a waiting call, which then returns EINTR for the caller to stop at.
void CatchInterruptions();

// The first noted signal, or 0.
int InterruptingSignal();

// What stops the work at a safe point.
class Interruption : public std::exception {
public:
    explicit Interruption(int signal) : Signal(signal) {}
    const char *what() const noexcept override { return "interrupted"; }

    int Signal;
};

// Raises Interruption once a signal has been noted.
inline void StopIfInterrupted()
{
    if (const int signal = InterruptingSignal())
        throw Interruption(signal);
}
