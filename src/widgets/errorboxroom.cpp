#include "errorboxroom.h"

#include "descriptorreserve.h"
#include "memoryreserve.h"

#include <cstddef>

namespace {

// Showing the box opens files one or two at a time (a font face, an icon theme's index and
// cache, the time zone), each closed again at once.
constexpr int ErrorBoxDescriptorCount = 4;

// The box, its window and the image it is painted in: under 4 MiB on X11, under 1 MiB offscreen.
constexpr std::size_t ErrorBoxMemorySize = std::size_t(16) * 1024 * 1024;

}  // namespace

void ReserveRoomForErrorBox()
{
    ErrorBoxDescriptors().Take();
    ErrorBoxMemory().Take();
}

void RunInErrorBoxRoom(const std::function<void()> &work)
{
    ErrorBoxMemory().RunReleased([&] { ErrorBoxDescriptors().RunReleased(work); });
}

host::DescriptorReserve &ErrorBoxDescriptors()
{
    static host::DescriptorReserve reserve(ErrorBoxDescriptorCount);
    return reserve;
}

host::MemoryReserve &ErrorBoxMemory()
{
    static host::MemoryReserve reserve(ErrorBoxMemorySize);
    return reserve;
}
