/*
 * Throws FilmsError with both the worded message and the bare code.
 */
#include "filefailure.h"

#include "failurewords.h"
#include "filmserror.h"

void ThrowFileFailure(const QString &name, std::int32_t code, const QString &doing)
{
    throw FilmsError(FailureMessage(name, doing, code), code);
}
