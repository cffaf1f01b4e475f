#include "sessionsignals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

int WakeWrite = -1;

// Only what is safe in a signal handler: one byte into the pipe, which wakes the event loop. A full
// pipe already holds a wake-up.
void WakeEventLoop(int)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(WakeWrite, &byte, 1);
    errno = savedErrno;
}

}  // namespace

void CloseOnSessionSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    WakeWrite = ends[1];
    const int wakeRead = ends[0];
    auto *notifier = new QSocketNotifier(wakeRead, QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [wakeRead] {
        char bytes[64];
        while (read(wakeRead, bytes, sizeof bytes) > 0) {
        }
        QApplication::closeAllWindows();
    });

    struct sigaction action {};
    action.sa_handler = WakeEventLoop;
    sigemptyset(&action.sa_mask);
    // Reads and writes the signal interrupts go on where they were.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}
