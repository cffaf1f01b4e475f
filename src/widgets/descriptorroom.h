#pragma once

namespace host {
class DescriptorReserve;
}

// Room in the descriptor table for the window system, so that a program that has used up its
// descriptors still shows the box that says so ("Too many open files.") and goes on.

// Call before the application object connects to the display. Qt's X11 backing store receives a
// descriptor from the X server with each shared-memory image it makes, for a new or resized
// window; one the process has no room for breaks the X connection, and the program ends or hangs.
// Images go through the X connection itself instead.
void PaintWithoutPassedDescriptors();

// Call once the main window stands: holds the reserve that the error box lets go of while it
// shows, for the fonts, icons and theme files it may still have to load.
void ReserveDescriptorsForErrorBox();

// That reserve; empty until ReserveDescriptorsForErrorBox.
host::DescriptorReserve &ErrorBoxDescriptors();
