/*
 * Opens a file through the host from an OpenMode's fields, and closes only non-null handles.
 */
#include "openmodes.h"

#include "hosterrors.h"

std::int32_t OpenAs(const QString &name, const OpenMode &mode, host::File &file)
{
    return host::OpenFile(name, mode.AccessAsked, mode.SharingAllowed, mode.Creation, file);
}

std::int32_t CloseIfOpen(host::File &file)
{
    return file.IsNull() ? host::NoError : host::CloseFile(file);
}
