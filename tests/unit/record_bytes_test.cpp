// Records with any bytes at all: cell texts stay inside the record and never crash.
#include "film.h"
#include "filmrecord.h"

#include "codepage.h"
#include "decimalseparator.h"
#include "exceptions.h"

#include "russiancodepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <limits>
#include <memory>
#include <random>
#include <string>

namespace {

// Expected texts assume one character per byte and "." in numbers, whatever the locale.
[[maybe_unused]] testing::Environment *const RussianCodePageEnvironment =
    testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

using RecordImage = std::array<unsigned char, sizeof(TFilm)>;

// A record alone in a heap block of exactly its size, so that a sanitizer sees any byte read
// past its end.
std::unique_ptr<TFilm> OnHeap(const RecordImage &image)
{
    auto film = std::make_unique<TFilm>();
    std::memcpy(film.get(), image.data(), image.size());
    return film;
}

// Fillings for the bytes around the length byte under test; none makes Duration a signalling NaN.
struct Filling {
    const char *What;
    unsigned char (*Byte)(std::size_t index);
};
const Filling Fillings[] = {
    {"zeros", [](std::size_t) -> unsigned char { return 0x00; }},
    {"all bits set", [](std::size_t) -> unsigned char { return 0xFF; }},
    {"ascending", [](std::size_t i) { return static_cast<unsigned char>(i); }},
    {"descending", [](std::size_t i) { return static_cast<unsigned char>(0xFF - i); }},
    // 0x98 is the one byte code page 1251 leaves undefined.
    {"undefined character", [](std::size_t) -> unsigned char { return 0x98; }},
};

struct TextField {
    const char *Name;
    std::size_t Offset;
    std::size_t Column;
};
constexpr TextField TextFields[] = {{"Title", 0, 0}, {"Genre", 21, 1}, {"Country", 42, 2}};

// The longest number text: a sign, 15 digits, a separator, "E", "-" and three exponent digits.
constexpr qsizetype LongestNumberText = 22;

bool IsNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'E';
}

// The duration column's text, or what went wrong instead.
struct DurationOutcome {
    QString Text;
    bool InvalidOp = false;
};

DurationOutcome DurationColumn(std::uint64_t bits)
{
    RecordImage image{};
    std::memcpy(image.data() + offsetof(TFilm, Duration), &bits, sizeof bits);
    const auto film = OnHeap(image);
    try {
        return {CellText(*film, 4), false};
    } catch (const EInvalidOp &) {
        return {QString(), true};
    }
}

// A signalling NaN, bit by bit: every exponent bit set, the quiet bit (the fraction's top bit)
// clear and some other fraction bit set.
bool IsSignallingNanPattern(std::uint64_t bits)
{
    constexpr std::uint64_t Exponent = 0x7FF0000000000000;
    constexpr std::uint64_t QuietBit = 0x0008000000000000;
    constexpr std::uint64_t Fraction = 0x000FFFFFFFFFFFFF;
    return (bits & Exponent) == Exponent && (bits & QuietBit) == 0 && (bits & Fraction) != 0;
}

// EInvalidOp when `invalidOp`, a well-formed number text otherwise.
void ExpectDurationOutcome(std::uint64_t bits, bool invalidOp)
{
    const DurationOutcome outcome = DurationColumn(bits);
    if (invalidOp) {
        EXPECT_TRUE(outcome.InvalidOp) << "no EInvalidOp, text " << outcome.Text.toStdString();
        return;
    }
    ASSERT_FALSE(outcome.InvalidOp);
    EXPECT_FALSE(outcome.Text.isEmpty());
    EXPECT_LE(outcome.Text.size(), LongestNumberText) << outcome.Text.toStdString();
    if (outcome.Text == u"NAN" || outcome.Text == u"INF" || outcome.Text == u"-INF")
        return;
    EXPECT_TRUE(std::all_of(outcome.Text.begin(), outcome.Text.end(), IsNumberCharacter))
        << outcome.Text.toStdString();
}

TEST(RecordBytesTest, TextColumnsTakeNoBytesFromBeyondTheRecord)
{
    const CodePage cp1251(1251);
    for (const Filling &filling : Fillings) {
        SCOPED_TRACE(filling.What);
        RecordImage image;
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = filling.Byte(i);
        for (const TextField &field : TextFields) {
            for (int count = 0; count <= 255; ++count) {
                SCOPED_TRACE(std::string(field.Name) + " length " + std::to_string(count));
                image[field.Offset] = static_cast<unsigned char>(count);
                const auto film = OnHeap(image);
                const std::size_t available = sizeof(TFilm) - 1 - field.Offset;
                const std::size_t taken = std::min<std::size_t>(count, available);

                std::array<QString, FilmColumnCount> texts;
                for (int column = 0; column < FilmColumnCount; ++column)
                    texts[std::size_t(column)] = CellText(*film, column);

                const QString &text = texts[field.Column];
                ASSERT_LE(std::size_t(text.size()), taken);
                EXPECT_EQ(text,
                          cp1251.Decode(
                              reinterpret_cast<const char *>(film.get()) + field.Offset + 1, taken))
                    << "the bytes that follow the length byte, up to the record's end";
                EXPECT_EQ(texts[3], QString::number(image[offsetof(TFilm, Year)]));
                EXPECT_FALSE(texts[4].isEmpty());
            }
            image[field.Offset] = filling.Byte(field.Offset);
        }
    }
}

TEST(RecordBytesTest, EveryKindOfDurationHasATextOrIsAnInvalidOperation)
{
    const struct {
        const char *What;
        std::uint64_t Bits;
        bool InvalidOp;
    } cases[] = {
        {"+0", 0x0000000000000000, false},
        {"-0", 0x8000000000000000, false},
        {"smallest subnormal", 0x0000000000000001, false},
        {"smallest subnormal, negative", 0x8000000000000001, false},
        {"largest subnormal", 0x000FFFFFFFFFFFFF, false},
        {"largest subnormal, negative", 0x800FFFFFFFFFFFFF, false},
        {"smallest normal", 0x0010000000000000, false},
        {"1", 0x3FF0000000000000, false},
        {"-1", 0xBFF0000000000000, false},
        {"largest finite", 0x7FEFFFFFFFFFFFFF, false},
        {"largest finite, negative", 0xFFEFFFFFFFFFFFFF, false},
        {"+inf", 0x7FF0000000000000, false},
        {"-inf", 0xFFF0000000000000, false},
        {"quiet NaN", 0x7FF8000000000000, false},
        {"quiet NaN, negative", 0xFFF8000000000000, false},
        {"quiet NaN with payload", 0x7FF8000000000001, false},
        {"quiet NaN, negative, full payload", 0xFFFFFFFFFFFFFFFF, false},
        {"signalling NaN, lowest payload", 0x7FF0000000000001, true},
        {"signalling NaN, top payload bit", 0x7FF4000000000000, true},
        {"signalling NaN, full payload", 0x7FF7FFFFFFFFFFFF, true},
        {"signalling NaN, negative", 0xFFF0000000000001, true},
        {"signalling NaN, negative, full payload", 0xFFF7FFFFFFFFFFFF, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ExpectDurationOutcome(c.Bits, c.InvalidOp);
    }
}

// Bit patterns from a fixed seed, with the exponent spread evenly so that the far ends of the
// range and the NaNs come up as often as the middle.
TEST(RecordBytesTest, ArbitraryDurationBitsHaveATextOrAreAnInvalidOperation)
{
    std::mt19937_64 random(20240601);
    for (int i = 0; i < 200000; ++i) {
        const std::uint64_t exponent = std::uint64_t(i % 0x800) << 52;
        const std::uint64_t bits = (random() & ~0x7FF0000000000000) | exponent;
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        ExpectDurationOutcome(bits, IsSignallingNanPattern(bits));
        if (HasFailure())
            break;
    }
}

}  // namespace
