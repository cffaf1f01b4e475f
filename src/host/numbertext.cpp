/*
 * Turns integers and doubles into UTF-16 text in a buffer the caller supplies, without a
 * terminator, and reports the length. A finite nonzero double is first written by std::to_chars
 * with 18 digits, then cut to at most 15 with its trailing zeros dropped, and finally laid out in
 * fixed or scientific form by its decimal exponent. Infinities, NaNs and zero are settled before
 * that path, which works only for positive finite magnitudes. Nothing checks the buffer's end, so
 * a caller must bring NumberTextRoom characters.
 */
#include "numbertext.h"

#include "decimalseparator.h"
#include "exceptions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>

namespace {

constexpr int GeneralDigits = 15;

using namespace doublebits;

// Entry i is 10^i. Twenty entries are the limit: 10^19 still fits in 64 unsigned bits, 10^20 would
// wrap.
constexpr auto PowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// The first 18 significant decimal digits of a positive finite number, correctly rounded (ties
// to even) as an integer from 10^17 to 10^18 - 1, and the decimal exponent of the first digit:
// 1.5 gives 150000000000000000 and 0.
struct DecimalDigits {
    static constexpr int Count = 18;
    std::uint64_t Digits;
    int Exponent;
};

DecimalDigits EighteenDigits(double magnitude)
{
    // "d.ddddddddddddddddde±x"
    std::array<char, 32> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, DecimalDigits::Count - 1)
                         .ptr;
    DecimalDigits result{0, 0};
    // Nineteen characters hold the 18 digits, with the point at index 1 skipped.
    for (int i = 0; i < DecimalDigits::Count + 1; ++i) {
        if (i != 1)
            result.Digits = result.Digits * 10 + std::uint64_t(text[std::size_t(i)] - '0');
    }
    // The 'e' stands at index 19 and the sign at 20. The number is parsed from after the sign
    // because std::from_chars accepts no '+'.
    const char *exponentSign = text.data() + DecimalDigits::Count + 2;
    std::from_chars(exponentSign + 1, end, result.Exponent);
    if (*exponentSign == '-')
        result.Exponent = -result.Exponent;
    return result;
}

// A magnitude reduced to at most 15 significant digits: 0.d1…dk × 10^exponent, dk not zero.
struct SignificantDigits {
    std::array<char, GeneralDigits> Digits;
    int Count;
    int Exponent;
};

// Rounds to 18 digits first, then to 15 by the 16th digit, so a value just below a halfway point
// can still round up.
SignificantDigits RoundedDigits(double magnitude)
{
    const DecimalDigits exact = EighteenDigits(magnitude);
    std::uint64_t digits = exact.Digits / 1000;
    // The point moves from after the first digit to before it: 1.5 has exponent 0 as 1.5 and 1 as
    // 0.15 × 10^1.
    int exponent = exact.Exponent + 1;
    if (exact.Digits % 1000 >= 500)
        ++digits;
    // A carry out of fifteen nines gives a 16-digit number: 999999999999999.875 rounds to 10^15,
    // becomes 10^14 with exponent 16, and is written 1E15.
    if (digits == PowersOfTen[GeneralDigits]) {
        digits = PowersOfTen[GeneralDigits - 1];
        ++exponent;
    }
    int count = GeneralDigits;
    // Ends only because digits is not zero here, so zero must never reach this function.
    while (digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    SignificantDigits result{};
    for (int i = count - 1; i >= 0; --i) {
        result.Digits[std::size_t(i)] = char('0' + digits % 10);
        digits /= 10;
    }
    result.Count = count;
    result.Exponent = exponent;
    return result;
}

// A number text built in place, in room for NumberTextRoom characters.
class NumberText {
public:
    explicit NumberText(QChar *chars) : chars_(chars) {}

    void Put(char c) { chars_[size_++] = QLatin1Char(c); }
    void Put(QChar c) { chars_[size_++] = c; }
    void Put(const char *from, int count)
    {
        for (int i = 0; i < count; ++i)
            Put(from[i]);
    }
    void PutNumber(int value) { size_ += PutInteger(value, chars_ + size_); }
    int Size() const { return size_; }

private:
    QChar *chars_;
    int size_ = 0;
};

// Writes the general number text of `value` into `text`; raises EInvalidOp for a signalling NaN.
void PutGeneralText(double value, QChar separator, NumberText &text)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    if ((bits & ExponentMask) == ExponentMask) {
        if ((bits & FractionMask) == 0) {
            text.Put(negative ? "-INF" : "INF", negative ? 4 : 3);
            return;
        }
        if (IsSignallingNan(value))
            throw EInvalidOp();
        text.Put("NAN", 3);
        return;
    }
    // Also true for negative zero, which therefore loses its sign.
    if (value == 0) {
        text.Put('0');
        return;
    }

    const SignificantDigits number = RoundedDigits(negative ? -value : value);
    const char *digits = number.Digits.data();
    const int count = number.Count;
    const int exponent = number.Exponent;
    if (negative)
        text.Put('-');
    // 0.00012 is 0.12 × 10^-3 and stays fixed; 0.00001 has exponent -4 and becomes 1E-5.
    if (exponent >= -3 && exponent <= 0) {
        text.Put('0');
        text.Put(separator);
        for (int i = 0; i < -exponent; ++i)
            text.Put('0');
        text.Put(digits, count);
    } else if (exponent >= 1 && exponent <= GeneralDigits) {
        // With digits 12, exponent 4 gives 1200, padded with zeros; with digits 125, exponent 2
        // gives 12, the separator and 5.
        text.Put(digits, std::min(count, exponent));
        for (int i = count; i < exponent; ++i)
            text.Put('0');
        if (count > exponent) {
            text.Put(separator);
            text.Put(digits + exponent, count - exponent);
        }
    } else {
        text.Put(digits[0]);
        if (count > 1) {
            text.Put(separator);
            text.Put(digits + 1, count - 1);
        }
        text.Put('E');
        // One less, since the scientific form has a digit before the separator. A positive
        // exponent gets no plus sign.
        text.PutNumber(exponent - 1);
    }
}

}  // namespace

int PutInteger(int value, QChar *out)
{
    // The longest int, -2147483648, takes 11 characters.
    std::array<char, 12> decimal;
    const auto end = std::to_chars(decimal.data(), decimal.data() + decimal.size(), value).ptr;
    const auto count = static_cast<int>(end - decimal.data());
    std::transform(decimal.data(), end, out, [](char c) { return QLatin1Char(c); });
    return count;
}

int PutGeneralNumber(double value, QChar *out, QChar separator)
{
    NumberText text(out);
    PutGeneralText(value, separator, text);
    return text.Size();
}

int PutGeneralNumber(double value, QChar *out)
{
    return PutGeneralNumber(value, out, DecimalSeparator());
}

QString GeneralNumberText(double value)
{
    std::array<QChar, NumberTextRoom> chars;
    // QString copies the characters, so the local array may go.
    return QString(chars.data(), PutGeneralNumber(value, chars.data()));
}
