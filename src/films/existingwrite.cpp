/*
 * Opens a record file for writing and turns the file-not-found failure alone into a null pointer;
 * other failures reach the caller unchanged.
 */
#include "existingwrite.h"

#include "filmserror.h"
#include "hosterrors.h"

std::unique_ptr<RecordFileWrite> TakeForWritingIfThere(const QString &file,
                                                       std::chrono::milliseconds wait)
{
    try {
        return std::make_unique<RecordFileWrite>(file, wait);
    } catch (const FilmsError &error) {
        if (error.Code == host::FileNotFound)
            return nullptr;
        throw;
    }
}
