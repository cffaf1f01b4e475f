/*
 * Wipes the progress bar, then restores SIGPIPE's default action and raises it.
 */
#include "closedpipe.h"

#include "progressbar.h"

#include <signal.h>
#include <unistd.h>

void EndByClosedPipe()
{
    ProgressBar::WipeForExit();
    ::signal(SIGPIPE, SIG_DFL);
    // A blocked signal would stay pending and raise would return.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
    ::raise(SIGPIPE);
    ::_exit(128 + SIGPIPE);  // not reached: the signal ends the process
}
