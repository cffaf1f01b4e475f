/*
 * Turns the raw bytes of a film record into the texts of its table cells, and moves a record slot
 * past its last record. FilmCellText chooses the route by column: counted texts are decoded with
 * the ANSI code page, the year comes from a table made once, and the duration goes through
 * GeneralNumberText. That function settles infinities, NaNs and zero from the bit pattern or value
 * first, because RoundedDigits needs a finite magnitude above zero.
 */
#include "film.h"

#include "host/codepage.h"
#include "host/decimalseparator.h"
#include "host/exceptions.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr int GeneralDigits = 15;

// The fields of an IEEE 754 double.
constexpr std::uint64_t ExponentMask = std::uint64_t{0x7FF} << 52;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t QuietBit = std::uint64_t{1} << 51;

// A magnitude reduced to at most 15 significant digits: 0.d1…dk × 10^exponent, dk not zero.
struct SignificantDigits {
    // 12.5 is held as digits 125 with Count 3 and Exponent 2. Places from Count on hold '0'.
    std::array<char, GeneralDigits> Digits;
    int Count;
    int Exponent;
};

// Rounds to 18 digits first (the library's exact, correctly rounded conversion), then to 15 by
// the 16th digit, so a value just below a halfway point can still round up.
SignificantDigits RoundedDigits(double magnitude)
{
    constexpr int ConvertedDigits = 18;
    // "d.ddddddddddddddddde±x"
    std::array<char, 32> text;
    const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                   std::chars_format::scientific, ConvertedDigits - 1)
                         .ptr;
    std::array<char, ConvertedDigits> converted;
    converted[0] = text[0];
    std::copy_n(text.begin() + 2, ConvertedDigits - 1, converted.begin() + 1);
    // The leading digit, the point and 17 more digits fill indexes 0 to 18, so 'e' is at 19 and
    // the sign at 20.
    const char *exponentSign = text.data() + ConvertedDigits + 2;
    int scientificExponent = 0;
    // std::from_chars rejects a leading '+', so parsing starts after the sign, which is applied
    // separately.
    std::from_chars(exponentSign + 1, end, scientificExponent);
    if (*exponentSign == '-')
        scientificExponent = -scientificExponent;

    SignificantDigits result{};
    std::copy_n(converted.begin(), GeneralDigits, result.Digits.begin());
    result.Count = GeneralDigits;
    // Moving the point before the first digit raises the exponent by one: 1.25e1 becomes 0.125e2.
    result.Exponent = scientificExponent + 1;
    if (converted[GeneralDigits] >= '5') {
        int i = GeneralDigits - 1;
        // Carries through trailing nines. The double nearest 0.9999999999999999 converts to
        // fifteen nines and then an 8, so all of them turn to '0', and the branch below makes it
        // the single digit 1 with Exponent raised from 0 to 1.
        while (i >= 0 && result.Digits[i] == '9')
            result.Digits[i--] = '0';
        if (i >= 0) {
            ++result.Digits[i];
        } else {
            result.Digits[0] = '1';
            result.Count = 1;
            ++result.Exponent;
        }
    }
    while (result.Count > 1 && result.Digits[result.Count - 1] == '0')
        --result.Count;
    return result;
}

// A number text built in place; the longest is 22 characters, such as "-d.ddddddddddddddE-324".
class NumberText {
public:
    void Put(char c) { chars_[size_++] = QLatin1Char(c); }
    void Put(QChar c) { chars_[size_++] = c; }
    void Put(const char *from, int count)
    {
        for (int i = 0; i < count; ++i)
            Put(from[i]);
    }
    void PutNumber(int value)
    {
        std::array<char, 12> decimal;
        const auto end = std::to_chars(decimal.data(), decimal.data() + decimal.size(), value).ptr;
        Put(decimal.data(), static_cast<int>(end - decimal.data()));
    }
    QString Text() const { return QString(chars_.data(), size_); }

private:
    std::array<QChar, 32> chars_;
    int size_ = 0;
};

// Every year text made once: a cell then shares it instead of allocating its own.
QString YearText(std::uint8_t year)
{
    // Built on the first call; the language runs this initialisation once even when threads race.
    // A std::uint8_t index can't leave the 256 entries.
    static const auto texts = [] {
        std::array<QString, 256> all;
        for (std::size_t value = 0; value < all.size(); ++value)
            all[value] = QString::number(value);
        return all;
    }();
    return texts[year];
}

}  // namespace

QString CountedText(const TFilm &film, std::size_t offset)
{
    // Also keeps the subtraction below from wrapping around. At the last byte of the record the
    // text has a count but no room, so it is empty.
    if (offset >= sizeof(TFilm))
        return {};
    const auto *record = reinterpret_cast<const char *>(&film);
    // Through unsigned char a count of 200 stays 200 where plain char is signed.
    const std::size_t count = static_cast<unsigned char>(record[offset]);
    const std::size_t bytesToRecordEnd = sizeof(TFilm) - offset - 1;
    // The count is held to the record's end, not to the field's capacity, so an overlong count
    // takes in bytes of the fields that follow.
    return AnsiCodePage().Decode(record + offset + 1, std::min(count, bytesToRecordEnd));
}

bool IsSignallingNan(double value)
{
    // Works on the bits because a comparison can't tell the two kinds of NaN apart:
    // 0x7FF0000000000001 is signalling, 0x7FF8000000000000 is quiet.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return (bits & ExponentMask) == ExponentMask && (bits & FractionMask) != 0
           && (bits & QuietBit) == 0;
}

QString GeneralNumberText(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    if ((bits & ExponentMask) == ExponentMask) {
        if ((bits & FractionMask) == 0)
            return negative ? QStringLiteral("-INF") : QStringLiteral("INF");
        if (IsSignallingNan(value))
            throw EInvalidOp();
        return QStringLiteral("NAN");
    }
    // Negative zero compares equal too and loses its sign here.
    if (value == 0)
        return QStringLiteral("0");

    const SignificantDigits number = RoundedDigits(negative ? -value : value);
    const QChar separator = DecimalSeparator();
    const char *digits = number.Digits.data();
    const int count = number.Count;
    const int exponent = number.Exponent;
    NumberText text;
    if (negative)
        text.Put('-');
    // 0.000123 has exponent -3 and gives "0", the separator, three zeros and "123". One decimal
    // place smaller, 0.0000123 has exponent -4 and falls through to "1.23E-5", with the separator
    // in place of the point.
    if (exponent >= -3 && exponent <= 0) {
        text.Put('0');
        text.Put(separator);
        for (int i = 0; i < -exponent; ++i)
            text.Put('0');
        text.Put(digits, count);
    } else if (exponent >= 1 && exponent <= GeneralDigits) {
        // 1500 has digits 15 and exponent 4, so two zeros are filled in; 12.5 has exponent 2, so
        // its third digit goes behind the separator.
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
        // The first digit now stands before the separator, hence one less: 1e15 has exponent 16
        // and gives "1E15", with no plus sign.
        text.PutNumber(exponent - 1);
    }
    return text.Text();
}

QString FilmCellText(const TFilm &film, int column)
{
    switch (column) {
    case 0:
        return CountedText(film, offsetof(TFilm, Title));
    case 1:
        return CountedText(film, offsetof(TFilm, Genre));
    case 2:
        return CountedText(film, offsetof(TFilm, Country));
    case 3:
        return YearText(film.Year);
    case 4:
        return GeneralNumberText(film.Duration);
    default:
        return {};
    }
}

std::int32_t PositionAfterLastFilm(RecordSlot &slot, const QString &name)
{
    AssignName(slot, name);
    OpenUpdate(slot, sizeof(TFilm));
    // A check follows each step, so a failed open is raised before the count is asked for, and a
    // failed count is never used as a position.
    IoCheck();
    const std::int32_t records = RecordCount(slot);
    IoCheck();
    SeekRecord(slot, records);
    IoCheck();
    return records;
}
