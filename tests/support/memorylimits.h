#pragma once

#include <cstdint>

// The test process's memory as its limits count it, and limits set just above it. Set them in a
// child process (childprocess.h): nothing gives the room back.

// The address space and the data of the process in bytes, from /proc/self/statm; -1 when they
// cannot be read.
std::int64_t AddressSpace();
std::int64_t DataSize();

// Sets limit `resource` (RLIMIT_AS or RLIMIT_DATA) to `room` bytes above what the process has of
// it now. Says whether it could.
bool LimitRoom(int resource, std::int64_t room);

// Whether `size` bytes more can be mapped now; the mapping goes again at once.
bool CanMap(std::int64_t size);
