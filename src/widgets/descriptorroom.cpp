#include "descriptorroom.h"

#include "descriptorreserve.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// Showing the box opens files one or two at a time (a font face, an icon theme's index and
// cache, the time zone), each closed again at once.
constexpr int ErrorBoxDescriptorCount = 4;

}  // namespace

void PaintWithoutPassedDescriptors() { qputenv("QT_XCB_NO_MITSHM", QByteArrayLiteral("1")); }

void ReserveDescriptorsForErrorBox() { ErrorBoxDescriptors().Take(); }

host::DescriptorReserve &ErrorBoxDescriptors()
{
    static host::DescriptorReserve reserve(ErrorBoxDescriptorCount);
    return reserve;
}
