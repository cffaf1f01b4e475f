#include "interruption.h"

#include <csignal>
#include <initializer_list>

#include <signal.h>

namespace {

volatile std::sig_atomic_t Noted = 0;

void Note(int signal)
{
    if (Noted == 0)
        Noted = signal;
}

}  // namespace

void CatchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read waiting on a pipe returns at once
    for (const int signal : {SIGINT, SIGHUP, SIGTERM, SIGPIPE})
        ::sigaction(signal, &action, nullptr);
}

int InterruptingSignal() { return Noted; }
