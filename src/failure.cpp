#include "failure.h"

#include <utility>

EInOutError::EInOutError(QString message, std::int32_t errorCode)
    : Exception(std::move(message)), ErrorCode(errorCode) {}

// TODO: message table
QString InOutErrorMessage(std::int32_t code) { return QStringLiteral("I/O error %1").arg(code); }

EInOutError MakeInOutError(std::int32_t code) { return EInOutError(InOutErrorMessage(code), code); }

QString ErrorBoxText(const QString &message) { return message; }

QString ApplicationTitleFromPath(const QString &executablePath) { return executablePath; }
