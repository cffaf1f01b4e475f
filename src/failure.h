#pragma once

#include "platform/exceptions.h"

#include <QString>

#include <cstdint>

// A failed file operation, raised by IoCheck with the operation's result code.
class EInOutError : public Exception {
public:
    EInOutError(QString message, std::int32_t errorCode);

    std::int32_t ErrorCode;
};

// The message the I/O message table gives for a nonzero result code.
QString InOutErrorMessage(std::int32_t code);

// The exception IoCheck raises for a nonzero result code.
EInOutError MakeInOutError(std::int32_t code);

// The error box's text for an exception message: a "." is appended unless the message is empty
// or already ends in "." or a character of lower code.
QString ErrorBoxText(const QString &message);

// The application title for an executable path: its file name cut before the first ".",
// with every character but the first in lower case.
QString ApplicationTitleFromPath(const QString &executablePath);
