#pragma once

#include <QString>

#include <cstdint>

// Raises FilmsError for a failed file call on `name`, worded as the window words its code:
// "films.dat: I/O error 112.". `doing` ("making its journal") goes between them when given.
[[noreturn]] void ThrowFileFailure(const QString &name, std::int32_t code,
                                   const QString &doing = QString());

// Raises it when `code` is not 0.
inline void CheckFileCall(const QString &name, std::int32_t code, const QString &doing = QString())
{
    if (code != 0)
        ThrowFileFailure(name, code, doing);
}
