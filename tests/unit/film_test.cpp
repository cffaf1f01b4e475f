/*
 * Pins down the texts a TFilm record gives for its table cells. The tests build a record from raw
 * bytes, since each text field is a length byte followed by Windows-1251 bytes, and read it back
 * through FilmCellText or CountedText. Durations pass through GeneralNumberText, which is checked
 * against literal texts, while its digit source, EighteenDigits, is compared with std::to_chars.
 * The decimal separator is state shared by the whole process, so the fixtures that depend on it
 * set it to a point before and after each test, and the locale test changes it in child processes.
 */
#include "film.h"
#include "qtprinters.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "exceptions.h"

#include "russiancodepage.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// The records below are written in Windows-1251, whatever the machine's own locale.
[[maybe_unused]] testing::Environment *const RussianCodePageEnvironment =
    testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

// Viewing the record as unsigned char is allowed by the aliasing rules, and it lets tests reach
// length bytes and padding by offset.
unsigned char *RawBytes(TFilm &film) { return reinterpret_cast<unsigned char *>(&film); }

// Writes a length byte and the bytes after it, from the field's offset on.
void PutCounted(TFilm &film, std::size_t offset, std::uint8_t count, std::string_view bytes)
{
    // The count is stored as given and need not match the number of bytes copied, which is not
    // checked against the field's size either.
    RawBytes(film)[offset] = count;
    std::memcpy(RawBytes(film) + offset + 1, bytes.data(), bytes.size());
}

// Titles and genres may have up to 20 bytes and countries up to 15. A longer one would spill into
// the next field.
TFilm MakeFilm(std::string_view title, std::string_view genre, std::string_view country,
               std::uint8_t year, double duration)
{
    TFilm film;
    // The fill must come before the fields are written. A reader that ignored a length byte would
    // then show 0xAA bytes in its text instead of passing by luck on zeros.
    std::memset(&film, 0xAA, sizeof film);  // junk in the tails and the gap
    PutCounted(film, offsetof(TFilm, Title), static_cast<std::uint8_t>(title.size()), title);
    PutCounted(film, offsetof(TFilm, Genre), static_cast<std::uint8_t>(genre.size()), genre);
    PutCounted(film, offsetof(TFilm, Country), static_cast<std::uint8_t>(country.size()), country);
    film.Year = year;
    film.Duration = duration;
    return film;
}

std::array<QString, FilmColumnCount> CellTexts(const TFilm &film)
{
    std::array<QString, FilmColumnCount> texts;
    for (int column = 0; column < FilmColumnCount; ++column)
        texts[static_cast<std::size_t>(column)] = FilmCellText(film, column);
    return texts;
}

// Number texts depend on the separator, which every test here starts from ".".
class DecimalSeparatorReset : public testing::Test {
protected:
    void SetUp() override { SetDecimalSeparator(QLatin1Char('.')); }
    void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }
};

using FilmCellTextTest = DecimalSeparatorReset;

// The second record fills its fields completely: 20 title bytes, 15 country bytes and the largest
// year, 255. The third has zero counts, and the fourth shows that a negative zero loses its sign.
TEST_F(FilmCellTextTest, RecordsGiveTheirRowTexts)
{
    const struct {
        TFilm Film;
        std::array<QString, FilmColumnCount> Texts;
    } cases[] = {
        {MakeFilm("\xC2\xF0\xE5\xEC\xFF \xE2\xE5\xE4\xFC\xEC", "\xF3\xE6\xE0\xF1\xFB",
                  "\xD1\xD1\xD1\xD0", 90, 77.5),
         {QStringLiteral("Время ведьм"), QStringLiteral("ужасы"), QStringLiteral("СССР"),
          QStringLiteral("90"), QStringLiteral("77.5")}},
        {MakeFilm("\xCC\xEE\xF1\xEA\xE2\xE0 \xF1\xEB\xE5\xE7\xE0\xEC \xED\xE5 \xE2\xE5\xF0",
                  "\xE4\xF0\xE0\xEC\xE0", "\xD4\xF0\xE0\xED\xF6\xE8\xFF Country", 255, 150),
         {QStringLiteral("Москва слезам не вер"), QStringLiteral("драма"),
          QStringLiteral("Франция Country"), QStringLiteral("255"), QStringLiteral("150")}},
        {MakeFilm("", "", "", 0, 0.0), {"", "", "", "0", "0"}},
        {MakeFilm("A", "B", "C", 7, -0.0), {"A", "B", "C", "7", "0"}},
        {MakeFilm("Tab\tNew\nline", "x", "y", 1, 1e-5), {"Tab\tNew\nline", "x", "y", "1", "1E-5"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Texts[0].toStdString());
        EXPECT_EQ(CellTexts(c.Film), c.Texts);
    }
}

// The text and year columns must still work when the duration cannot be formatted, so the
// exception belongs to column 4 alone.
TEST_F(FilmCellTextTest, SignallingNanFailsOnlyTheDurationColumn)
{
    TFilm film = MakeFilm("Title", "Genre", "Country", 99, 0);
    // An exponent of all ones, a clear top mantissa bit and a non-zero rest make a signalling NaN.
    // It is written as bits because an ordinary literal cannot express it.
    film.Duration = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
    EXPECT_EQ(FilmCellText(film, 0), QStringLiteral("Title"));
    EXPECT_EQ(FilmCellText(film, 3), QStringLiteral("99"));
    try {
        FilmCellText(film, 4);
        // Reached only if the call above returned, so a missing exception fails the test rather
        // than passing silently.
        FAIL() << "no exception";
    } catch (const EInvalidOp &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid floating point operation"));
    }
}

// Counts larger than the field run on through the record, never past its end.
class CountedTextTest : public testing::Test {
protected:
    static_assert(sizeof(TFilm) == 72);

    void SetUp() override
    {
        // Letters are below 0x80, so they read the same in Windows-1251 and in the Latin-1 that
        // RecordText uses. They also differ from the '#' filler, which makes an overrun visible in
        // the result.
        constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
        for (std::size_t i = 0; i < sizeof(TFilm); ++i)
            Bytes()[i] = static_cast<unsigned char>(Letters[i % Letters.size()]);
        guarded_.After.fill('#');
    }

    TFilm &Film() { return guarded_.Film; }
    unsigned char *Bytes() { return RawBytes(guarded_.Film); }

    // The record's own bytes from `first` to `last`, as the text they stand for.
    QString RecordText(std::size_t first, std::size_t last)
    {
        // Both ends are included, hence the added one: first 1 and last 3 give three characters,
        // "bcd" with the letters from SetUp.
        return QString::fromLatin1(reinterpret_cast<const char *>(Bytes() + first),
                                   static_cast<qsizetype>(last) - static_cast<qsizetype>(first)
                                       + 1);
    }

private:
    // The filler starts at byte 72, directly after the record. The longest reach tested, count 255
    // from offset 42, would end at byte 297, still inside these 256 bytes, so a reader that failed
    // to stop would pick up '#' characters.
    struct {
        TFilm Film;
        std::array<unsigned char, 256> After;  // what lies beyond the record
    } guarded_;
};

TEST_F(CountedTextTest, CountsWithinTheField)
{
    Bytes()[0] = 0;
    // A null QString equals an empty one, so this accepts either.
    EXPECT_EQ(CountedText(Film(), 0), QString());
    Bytes()[0] = 3;
    EXPECT_EQ(CountedText(Film(), 0), RecordText(1, 3));
    Bytes()[0] = 20;
    EXPECT_EQ(CountedText(Film(), 0), RecordText(1, 20));
    Bytes()[42] = 15;
    EXPECT_EQ(CountedText(Film(), 42), RecordText(43, 57));
}

TEST_F(CountedTextTest, ZeroBytesStayInTheText)
{
    // The sv suffix keeps the zero bytes, giving a length of 5. A plain C string would end at the
    // first one.
    PutCounted(Film(), 21, 5, "\0A\0\xC6\0"sv);
    EXPECT_EQ(CountedText(Film(), 21), QString(QChar(0)) + u'A' + QChar(0) + u'Ж' + QChar(0));
}

TEST_F(CountedTextTest, CountsPastTheFieldReadTheFollowingFields)
{
    Bytes()[0] = 30;
    Bytes()[21] = 20;
    // Bytes 1 to 20 are the title, byte 21 is the genre's own length byte, which appears as
    // character 20, and bytes 22 to 30 are the start of the genre.
    EXPECT_EQ(CountedText(Film(), 0), RecordText(1, 20) + QChar(20) + RecordText(22, 30));

    // The country's 15 bytes end at 57, so a count of 17 takes in the year at 58 and the padding
    // byte at 59. Their values 0xC0 and 0xFF are the Windows-1251 letters expected at the end.
    Bytes()[42] = 17;
    Film().Year = 0xC0;
    Bytes()[59] = 0xFF;
    EXPECT_EQ(CountedText(Film(), 42), RecordText(43, 57) + QStringLiteral("Ая"));
}

TEST_F(CountedTextTest, CountsPastTheRecordStopAtItsLastByte)
{
    // Each offset is tried with the count that just reaches byte 71 and with larger ones. From 21
    // the text starts at 22, so 50 fits exactly and 51 must be cut by one.
    const struct {
        std::size_t Offset;
        std::uint8_t Count;
        std::size_t Last;
    } cases[] = {
        {0, 71, 71},  {0, 72, 71},  {0, 200, 71}, {0, 255, 71},  {21, 50, 71},
        {21, 51, 71}, {42, 29, 71}, {42, 30, 71}, {42, 255, 71},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Offset) + " " + std::to_string(c.Count));
        Bytes()[c.Offset] = c.Count;
        EXPECT_EQ(CountedText(Film(), c.Offset), RecordText(c.Offset + 1, c.Last));
        // Clears the count so it cannot turn up as text in a later case with a lower offset. A
        // leftover 255 would decode differently in Windows-1251 and in Latin-1.
        Bytes()[c.Offset] = 0;
    }
}

TEST_F(CountedTextTest, YearIsTheBytesValue)
{
    // The year is a number, not a character, and it is unsigned, so 255 must not come out as -1.
    for (const int year : {0, 7, 10, 99, 100, 255}) {
        Film().Year = static_cast<std::uint8_t>(year);
        EXPECT_EQ(FilmCellText(Film(), 3), QString::number(year));
    }
}

using GeneralNumberTextTest = DecimalSeparatorReset;

// Values are rounded to 15 significant digits first, and the form is chosen from the result. So
// 999999999999999 stays plain while 999999999999999.9 becomes 1E15, and 0.00009999999999999999
// becomes 0.0001 although unrounded it lies in the exponent range. Trailing zeros are dropped.
TEST_F(GeneralNumberTextTest, ValuesInGeneralFormat)
{
    // Ties go away from zero: 1234567890123445 ends in 345 after rounding, where rounding to even
    // would leave 344. Rounding happens twice, to 18 digits and then to 15, so 865.6067342856295
    // goes up to 865.60673428563 although the stored double lies just below the halfway point.
    const struct {
        double Value;
        const char *Text;
    } cases[] = {
        {90, "90"},
        {120, "120"},
        {1.5, "1.5"},
        {0.1, "0.1"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {0.000099999, "9.9999E-5"},
        {1.5e-7, "1.5E-7"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1e16, "1E16"},
        {123456789012345678.0, "1.23456789012346E17"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-2.5, "-2.5"},
        {-0.0, "0"},
        {1e100, "1E100"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        // halfway at the 16th digit; just below halfway, up or down by the 18-digit rounding
        {1234567890123445, "1.23456789012345E15"},
        {865.6067342856295, "865.60673428563"},
        {820.6654260135565, "820.665426013556"},
        {877.5466548675405, "877.54665486754"},
        // subnormal and normal limits
        {2.2250738585072009e-308, "2.2250738585072E-308"},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308"},
        // a carry that changes the form or adds integer digits
        {0.00009999999999999999, "0.0001"},
        {99999.99999999999, "100000"},
        {123456789012345.6, "123456789012346"},
        {999999999999999.4, "999999999999999"},
        {1.0000000000000002, "1"},
        {0.001, "0.001"},
        {0.12345678901234568, "0.123456789012346"},
        {9.99999999999999e-5, "9.99999999999999E-5"},
        {1e21, "1E21"},
        {1e-10, "1E-10"},
        {-1.5e-7, "-1.5E-7"},
        {-1e16, "-1E16"},
        {-123.456, "-123.456"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232E308"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(GeneralNumberText(c.Value), QString::fromLatin1(c.Text));
    }
}

// The library's exact conversion to 18 significant digits, the measure for the fast one.
DecimalDigits LibraryEighteenDigits(double magnitude)
{
    // Large enough for the longest result: 18 digits, a point, the letter e, a sign and three
    // exponent digits make 24 characters.
    char text[32];
    // The magnitude must not be negative, because a minus sign would shift the fixed positions
    // used below. The precision counts digits after the point, hence one less than the total.
    const auto end = std::to_chars(text, text + sizeof text, magnitude,
                                   std::chars_format::scientific, DecimalDigits::Count - 1)
                         .ptr;
    // Skips the point at index 1. For 1.5 the text is 1.50000000000000000e+00, which gives the
    // digits 150000000000000000.
    const std::string digits = text[0] + std::string(text + 2, text + DecimalDigits::Count + 1);
    // The exponent starts after the letter e and keeps its sign. The text has no terminating zero,
    // so its end must come from the conversion.
    return {std::stoull(digits), std::stoi(std::string(text + DecimalDigits::Count + 2, end))};
}

TEST(EighteenDigitsTest, AgreeWithTheLibrarysExactConversion)
{
    // Values must be positive and finite. The list includes neighbours around powers of two, 2^53
    // - 1 with 2^53 and the last double below 2^64 with 2^64 itself, along with the limits of the
    // type.
    std::vector<double> values = {1,
                                  1.5,
                                  0.1,
                                  0.5,
                                  1e-5,
                                  0.00001000000000000001,
                                  9.999999999999999e-6,
                                  1e15,
                                  1e16,
                                  9007199254740991,
                                  9007199254740992,
                                  18446744073709549568.0,
                                  18446744073709551616.0,
                                  1e17,
                                  1e18,
                                  99999999999999999999.0,
                                  0.000099999,
                                  865.6067342856295,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min()};
    // Exact halves at the 19th digit, which round to the even neighbour: sixteen integer digits
    // and three binary places.
    for (std::uint64_t below = 1; below <= 64; ++below)
        values.push_back(double((std::uint64_t{1} << 53) - below) / 8);
    // Integers of 19 and 20 digits, rounded at the 18th.
    for (std::uint64_t step = 1; step <= 64; ++step) {
        // The sums are done in 64-bit integers and rounded once on conversion to double. The
        // unsigned suffix below is needed since 18 000 000 000 000 000 000 exceeds the signed
        // range.
        values.push_back(double(std::uint64_t{1'000'000'000'000'000'000} + step * 123'456'789));
        values.push_back(double(std::uint64_t{18'000'000'000'000'000'000u} - step * 987'654'321));
    }
    // Every binary exponent the fast path takes, and those around it, with random mantissas.
    std::uint64_t state = 0x9E3779B97F4A7C15;
    // A xorshift generator with a fixed seed, so a failure repeats on the next run. The state must
    // not be zero, or it would stay zero.
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    // Goes by 37 up to 889, which leads to 926, then one at a time up to 1151, then by 37 again.
    // Exponent fields 0 and 2047 are left out because they hold zero, subnormals, infinities and
    // NaNs.
    for (int biased = 1; biased < 2047; biased += biased < 900 || biased > 1150 ? 37 : 1) {
        for (int i = 0; i < 400; ++i) {
            // Keeps the low 52 bits, so the random part cannot disturb the exponent or set the
            // sign.
            const std::uint64_t mantissa = next() & ((std::uint64_t{1} << 52) - 1);
            values.push_back(std::bit_cast<double>(std::uint64_t(biased) << 52 | mantissa));
        }
    }
    // Decimal fractions as a user types them, and their neighbours.
    for (int i = 1; i < 20000; ++i) {
        const double typed = i / 1000.0;
        values.push_back(typed);
        // The neighbours are one representable step below and above, where a digit error in the
        // last places would show.
        values.push_back(std::nextafter(typed, 0.0));
        values.push_back(std::nextafter(typed, 1e300));
    }
    for (const double value : values) {
        // Hexadecimal notation shows the exact double, so a failing value can be reproduced.
        SCOPED_TRACE(testing::Message() << std::hexfloat << value);
        const DecimalDigits fast = EighteenDigits(value);
        const DecimalDigits library = LibraryEighteenDigits(value);
        // Stops at the first mismatch, as one faulty step could otherwise report thousands of
        // values.
        ASSERT_EQ(fast.Digits, library.Digits);
        ASSERT_EQ(fast.Exponent, library.Exponent);
    }
}

TEST_F(GeneralNumberTextTest, SpecialBitPatterns)
{
    // A set top mantissa bit makes a NaN quiet, and its sign and payload do not appear in the
    // text. Infinity keeps its sign, zero does not.
    const struct {
        std::uint64_t Bits;
        const char *Text;
    } cases[] = {
        {0x7FF8000000000000, "NAN"},
        {0xFFF8000000000000, "NAN"},
        {0x7FFFFFFFFFFFFFFF, "NAN"},
        {0xFFF8000000000001, "NAN"},
        {0x7FF0000000000000, "INF"},
        {0xFFF0000000000000, "-INF"},
        {0x8000000000000000, "0"},
        {0x0000000000000000, "0"},
        {0x8000000000000001, "-4.94065645841247E-324"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(GeneralNumberText(std::bit_cast<double>(c.Bits)), QString::fromLatin1(c.Text));
    }
}

TEST_F(GeneralNumberTextTest, SignallingNanRaisesInvalidOp)
{
    // These have the top mantissa bit clear and some lower bit set, with either sign. With no bit
    // set at all they would be infinities.
    for (const std::uint64_t bits : {0x7FF0000000000001ULL, 0x7FF4000000000000ULL,
                                     0xFFF7FFFFFFFFFFFFULL, 0xFFF0000000000001ULL}) {
        SCOPED_TRACE(bits);
        try {
            GeneralNumberText(std::bit_cast<double>(bits));
            // Unlike FAIL, this does not leave the test, so the remaining patterns are still
            // tried.
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOp &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid floating point operation"));
        }
    }
}

TEST_F(GeneralNumberTextTest, UsesTheSeparatorCurrentAtTheCall)
{
    // The separator appears only where there is a fraction, so 1E16 has none. U+066B shows that it
    // need not be a Latin-1 character.
    const struct {
        QChar Separator;
        double Value;
        QString Text;
    } cases[] = {
        {QLatin1Char(','), 1.5, QStringLiteral("1,5")},
        {QLatin1Char(','), 1.5e-7, QStringLiteral("1,5E-7")},
        {QLatin1Char(','), -0.0001, QStringLiteral("-0,0001")},
        {QLatin1Char(','), 1e16, QStringLiteral("1E16")},
        {QChar(0x066B), 2.25, QStringLiteral("2٫25")},
        {QLatin1Char('.'), 1.5, QStringLiteral("1.5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        SetDecimalSeparator(c.Separator);
        EXPECT_EQ(GeneralNumberText(c.Value), c.Text);
    }
}

TEST_F(GeneralNumberTextTest, SettingsOfOtherThanOneCharacterGiveAPoint)
{
    const struct {
        QString Setting;
        QChar Separator;
    } cases[] = {
        {QStringLiteral(","), QLatin1Char(',')},
        {QStringLiteral("٫"), QChar(0x066B)},
        {QStringLiteral(",,"), QLatin1Char('.')},
        {QStringLiteral(", "), QLatin1Char('.')},
        {QString(), QLatin1Char('.')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Setting.toStdString());
        EXPECT_EQ(DecimalSeparatorFromSetting(c.Setting), c.Separator);
    }
    // Follows the fallback through to a number text, as the loop checks only the returned
    // character.
    SetDecimalSeparator(DecimalSeparatorFromSetting(QStringLiteral(",,")));
    EXPECT_EQ(GeneralNumberText(1.5), QStringLiteral("1.5"));
}

// The separator is read afresh from the locale variables at every call. Each case sets those
// variables and the separator for the whole process, so it runs in a process of its own.
TEST(ReadDecimalSeparatorTest, FollowsTheUsersNumberLocale)
{
    // In this style the child starts the test program anew and runs this test up to the death
    // statement, instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expected is a pattern matched against the child's error output, so brackets and points are
    // escaped. The two characters inside are the separator before and after reading, and the first
    // shows that setting the variables alone changes nothing. LC_ALL wins over LC_NUMERIC unless
    // it is empty.
    const struct {
        const char *LcAll;
        const char *LcNumeric;
        const char *Expected;
    } cases[] = {
        {"de_DE.UTF-8", "en_US.UTF-8", "\\[\\.,\\]"},
        {"", "ru_RU.UTF-8", "\\[\\.,\\]"},
        {"en_US.UTF-8", "de_DE.UTF-8", "\\[\\.\\.\\]"},
        {"C", "de_DE.UTF-8", "\\[\\.\\.\\]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.LcAll);
        EXPECT_EXIT(
            {
                setenv("LC_ALL", c.LcAll, 1);
                setenv("LC_NUMERIC", c.LcNumeric, 1);
                const char before = DecimalSeparator().toLatin1();
                ReadDecimalSeparator();
                std::fprintf(stderr, "[%c%c]\n", before, DecimalSeparator().toLatin1());
                std::exit(0);
            },
            testing::ExitedWithCode(0), c.Expected);
    }
}

}  // namespace
