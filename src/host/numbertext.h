#pragma once

#include <QChar>
#include <QString>

#include <bit>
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

// The fields of an IEEE 754 double.
namespace doublebits {
inline constexpr std::uint64_t ExponentMask = std::uint64_t{0x7FF} << 52;
inline constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 52) - 1;
inline constexpr std::uint64_t QuietBit = std::uint64_t{1} << 51;
}  // namespace doublebits

// Whether a double is a signalling NaN: exponent all ones, fraction not zero, top fraction bit
// clear. Converting one to text is an invalid operation. Inline: a listing asks it of every record.
constexpr bool IsSignallingNan(double value)
{
    using namespace doublebits;
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & ExponentMask) == ExponentMask && (bits & FractionMask) != 0
           && (bits & QuietBit) == 0;
}
