#pragma once

// Qt's raster painting splits large fills and image conversions among the threads of the global
// thread pool, which it makes when it first needs them and lets go after half a minute unused.
// Each new thread makes an event loop of its own, and GLib's takes descriptors: with the table full
// (the limit lowered under the program, the last descriptors taken by a file it opened) GLib ends
// the process. Call once, after the application object is made: starts every thread the pool may
// use (at most two) and keeps them for the life of the process, so that no paint ever makes one.
void StartPaintThreads();
