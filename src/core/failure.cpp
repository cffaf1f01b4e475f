/*
 * Turns the result code of a failed slot operation into an exception that carries the code and a
 * message for it; RaisePendingIoCode throws what MakeInOutError builds.
 */
#include "failure.h"

#include <utility>

EInOutError::EInOutError(QString message, std::int32_t errorCode)
    : Exception(std::move(message)), ErrorCode(errorCode)
{
}

QString InOutErrorMessage(std::int32_t code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Path not found");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    case 101:
        return QStringLiteral("Disk full");
    case 106:
        return QStringLiteral("Invalid numeric input");
    default:
        // A code without its own text still shows its number: 103 gives "I/O error 103".
        return QStringLiteral("I/O error %1").arg(code);
    }
}

EInOutError MakeInOutError(std::int32_t code) { return EInOutError(InOutErrorMessage(code), code); }
