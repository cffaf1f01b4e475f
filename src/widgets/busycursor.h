#pragma once

#include <QElapsedTimer>

// The busy cursor of a command that runs on the GUI thread. Each command runs inside a
// BusyCursorScope; work that can take long calls Poll() now and then. Once the innermost command
// has run for about 0.2 s, Poll() shows the busy cursor, which stays until that command ends. A
// command that ends sooner changes nothing on the screen.
class BusyCursorScope {
public:
    BusyCursorScope();
    ~BusyCursorScope();
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;

    static void Poll();

private:
    BusyCursorScope *outer_;
    QElapsedTimer clock_;
    bool shown_ = false;
};
