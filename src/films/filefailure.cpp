#include "filefailure.h"

#include "failure.h"
#include "filmserror.h"

void ThrowFileFailure(const QString &name, std::int32_t code, const QString &doing)
{
    QString message = name + QStringLiteral(": ");
    if (!doing.isEmpty())
        message += doing + QStringLiteral(": ");
    throw FilmsError(message + ErrorBoxText(InOutErrorMessage(code)), code);
}
