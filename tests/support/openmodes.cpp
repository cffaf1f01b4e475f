/*
 * Spreads an OpenMode over the separate arguments of host::OpenFile.
 */
#include "openmodes.h"

std::int32_t OpenAs(const QString &name, const OpenMode &mode, host::File &file)
{
    return host::OpenFile(name, mode.AccessAsked, mode.SharingAllowed, mode.Creation, file);
}
