#pragma once

// The standard input, output and error as the program found them at start. One that was closed is
// opened on /dev/null before anything else can take its number (Qt's event descriptor would take
// 1, and an output meant for the terminal would go into it), and is remembered as closed, so that
// a command that needs it can say so.

struct StandardStreams {
    bool InputClosed = false;
    bool OutputClosed = false;
    bool ErrorClosed = false;
};

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null; returns which were. Called
// first thing in main, once.
StandardStreams OpenClosedStandardStreams();
