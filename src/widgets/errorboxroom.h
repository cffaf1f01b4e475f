#pragma once

#include <functional>

namespace host {
class DescriptorReserve;
class MemoryReserve;
}  // namespace host

// Room for the error box, so that a program that has used up its descriptors or its memory still
// shows the box that says so ("Too many open files.", "Out of memory.") and goes on.

// Call once the main window stands: holds the reserves that the error box lets go of while it
// shows. Descriptors, for the fonts, icons and theme files it may still have to load; memory, for
// the box itself, which Qt could not make without: much of Qt ends the program when an
// allocation fails.
void ReserveRoomForErrorBox();

// Runs `work` with both reserves let go of, then takes them back as far as there is room.
void RunInErrorBoxRoom(const std::function<void()> &work);

// The reserves; empty until ReserveRoomForErrorBox.
host::DescriptorReserve &ErrorBoxDescriptors();
host::MemoryReserve &ErrorBoxMemory();
