#pragma once

#include <QString>

#include <cstdint>

// Raises FilmsError for a failed file call on `name`, in words and with the window's text for its
// code: "films.dat: the disk is full (I/O error 112.)". `doing` ("making its journal") goes
// between the name and the words when given (see failurewords.h).
[[noreturn]] void ThrowFileFailure(const QString &name, std::int32_t code,
                                   const QString &doing = QString());

// Raises it when `code` is not 0.
inline void CheckFileCall(const QString &name, std::int32_t code, const QString &doing = QString())
{
    if (code != 0)
        ThrowFileFailure(name, code, doing);
}
