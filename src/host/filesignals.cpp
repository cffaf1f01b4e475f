#include "filesignals.h"

#include <signal.h>

namespace host {

namespace {

// A signal the program handles itself ends nothing: the write still fails with its error.
void IgnoreUnlessHandled(int signal)
{
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL)
        return;
    ::signal(signal, SIG_IGN);
}

}  // namespace

void IgnoreFileSignals()
{
    IgnoreUnlessHandled(SIGPIPE);
    IgnoreUnlessHandled(SIGXFSZ);
}

}  // namespace host
