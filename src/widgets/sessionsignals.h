#pragma once

// Makes SIGTERM, SIGHUP and SIGINT the session's request to close, as a session manager, a closed
// terminal or the end of a login send them: every window is asked to close, as the desktop's close
// request asks the main window, so that a listing or write stops first and the program ends with
// exit code 0. The signal only leaves a note, which the event loop takes up within a fifth of a
// second: while the program waits for input, after the current step of long work (which runs the
// loop while its progress window shows), or after a command that ends sooner.
void CloseOnSessionSignals();
