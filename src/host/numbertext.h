#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// Integer and floating-point numbers as text, as the desktop's runtime library writes them. Number
// texts use the decimal separator current at the call (decimalseparator.h).

// Room for the longest text either function below writes, such as "-d.ddddddddddddddE-324".
inline constexpr int NumberTextRoom = 32;

// Writes the decimal text of `value` into `out` and returns its length.
int PutInteger(int value, QChar *out);

// Writes `value` in the general format into `out` and returns its length: up to 15 significant
// digits, fixed or scientific form, with `separator` before any fraction. Raises EInvalidOp for a
// signalling NaN.
int PutGeneralNumber(double value, QChar *out, QChar separator);
int PutGeneralNumber(double value, QChar *out);  // with the current separator

// The same as a string.
QString GeneralNumberText(double value);

// Whether a double is a signalling NaN: exponent all ones, fraction not zero, top fraction bit
// clear. Converting one to text is an invalid operation.
bool IsSignallingNan(double value);

// The first 18 significant decimal digits of a positive finite number, correctly rounded (ties
// to even) as an integer from 10^17 to 10^18 - 1, and the decimal exponent of the first digit:
// 1.5 gives 150000000000000000 and 0. Exact arithmetic for the usual magnitudes, the library's
// conversion for the others.
struct DecimalDigits {
    static constexpr int Count = 18;
    std::uint64_t Digits;
    int Exponent;
};
DecimalDigits EighteenDigits(double magnitude);
