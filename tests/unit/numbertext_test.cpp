/*
 * Checks how a double becomes text: its digits, the choice between plain and exponent form, the
 * special values and the decimal separator. The tests walk lists of inputs row by row and trace
 * the row that fails. The separator is process-wide state, so a fixture resets it around the
 * number tests, while the rows with locale variables run in child processes.
 */
#include "numbertext.h"

#include "decimalseparator.h"
#include "exceptions.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <limits>
#include <string>
#include <vector>

namespace {

// Number texts depend on the separator, which every test here starts from ".".
class DecimalSeparatorReset : public testing::Test {
protected:
    // Set on both sides of a test, so neither an earlier test's separator nor this test's own
    // reaches the next one.
    void SetUp() override { SetDecimalSeparator(QLatin1Char('.')); }
    void TearDown() override { SetDecimalSeparator(QLatin1Char('.')); }
};

using GeneralNumberTextTest = DecimalSeparatorReset;

TEST_F(GeneralNumberTextTest, ValuesInGeneralFormat)
{
    // 865.6067342856295 shows the rounding in two steps: 18 digits leave a 5 in the 16th place,
    // which then carries 629 to 630, and the final zero is dropped.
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

TEST_F(GeneralNumberTextTest, SpecialBitPatterns)
{
    // Given as bits because a plain literal cannot spell a NaN's sign and payload. NaN and zero
    // lose their sign in the text, but infinity and the smallest subnormal keep theirs.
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
    // Every exponent bit set, the top fraction bit clear and some other fraction bit set, with
    // either sign: 0x7FF4000000000000 has just the fraction's second bit.
    for (const std::uint64_t bits : {0x7FF0000000000001ULL, 0x7FF4000000000000ULL,
                                     0xFFF7FFFFFFFFFFFFULL, 0xFFF0000000000001ULL}) {
        SCOPED_TRACE(bits);
        try {
            GeneralNumberText(std::bit_cast<double>(bits));
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOp &error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Invalid floating point operation"));
        }
    }
}

TEST_F(GeneralNumberTextTest, UsesTheSeparatorCurrentAtTheCall)
{
    // 1e16 has one digit and so no separator to replace, and U+066B shows that a separator outside
    // Latin-1 comes through whole.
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
    // Only a single character is taken: a comma with a space after it gives a point, just as an
    // empty setting does.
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
    SetDecimalSeparator(DecimalSeparatorFromSetting(QStringLiteral(",,")));
    EXPECT_EQ(GeneralNumberText(1.5), QStringLiteral("1.5"));
}

// The separator is read afresh from the locale variables at every call. Each case sets those
// variables and the separator for the whole process, so it runs in a process of its own.
TEST(ReadDecimalSeparatorTest, FollowsTheUsersNumberLocale)
{
    // This style runs the test binary afresh for each child, so a child does not start as a fork
    // of a process with other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // LC_ALL goes before LC_NUMERIC unless it is empty, so the second row follows ru_RU and gets a
    // comma, while C in the last row gives a point despite de_DE. Expected is a regular
    // expression, hence the escapes.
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
        // The child prints the separator before and after the reading, as in [.,] for de_DE. The
        // first is a point in every row, since setting the variables must change nothing until
        // ReadDecimalSeparator runs.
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
