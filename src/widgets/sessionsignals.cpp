#include "sessionsignals.h"

#include <QApplication>
#include <QTimer>

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t CloseRequested = 0;

// Only what is safe in a signal handler.
void NoteCloseRequest(int) { CloseRequested = 1; }

// How often the event loop looks for a request: a wake-up pipe would cost two descriptors for
// the whole run, which a process started with few has not to spare (GLib ends one that cannot make
// its own wake-ups), while a look a few times a second costs nothing.
constexpr int LookIntervalMs = 200;

}  // namespace

void CloseOnSessionSignals()
{
    auto *look = new QTimer(qApp);
    look->setInterval(LookIntervalMs);
    QObject::connect(look, &QTimer::timeout, qApp, [] {
        if (CloseRequested == 0)
            return;
        CloseRequested = 0;
        QApplication::closeAllWindows();
    });
    look->start();

    struct sigaction action {};
    action.sa_handler = NoteCloseRequest;
    sigemptyset(&action.sa_mask);
    // Reads and writes the signal interrupts go on where they were.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}
