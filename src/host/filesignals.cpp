/*
 * Ignores two signals for the whole process; the setting survives exec.
 */
#include "filesignals.h"

#include <signal.h>

namespace host {

void IgnoreFileSignals()
{
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace host
