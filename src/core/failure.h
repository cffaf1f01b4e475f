#pragma once

#include "exceptions.h"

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
[[nodiscard]] EInOutError MakeInOutError(std::int32_t code);
