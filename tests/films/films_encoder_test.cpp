// The record encoder and the readers and writers of lines, with tables of cases: what becomes of
// each text, and what each bad text is told.
#include "bytesource.h"
#include "codepage.h"
#include "delimited.h"
#include "filmrecord.h"
#include "numbertext.h"
#include "recordencoder.h"
#include "russiancodepage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test. It must be
// registered before the tests are run, which this initializer at namespace scope ensures. The
// messages expected below name code page 1251, so they depend on what AnsiCodePage() gives.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

using Texts = std::array<std::string_view, FilmColumnCount>;

// Encodes with a comma as the decimal separator. ASSERT macros cannot be used in a function that
// returns a value, so a refused text is reported as a failure here and the film is returned all
// the same.
TFilm Encoded(const Texts &texts)
{
    const RecordEncoder encoder(AnsiCodePage(), QLatin1Char(','));
    TFilm film;
    const auto problem = encoder.Encode(texts, film);
    EXPECT_FALSE(problem) << (problem ? problem->Why : "");
    return film;
}

// Copies the whole object representation, padding included, so comparing two results also finds
// stray bytes that a comparison field by field would miss.
QByteArray BytesOf(const TFilm &film)
{
    return QByteArray(reinterpret_cast<const char *>(&film), sizeof film);
}

TEST(RecordEncoder, MakesTheRecordAHandBuiltOneIsWithZeroPadding)
{
    // The duration is written with a point although the encoder's separator is a comma; both must
    // be read as 1.5.
    const TFilm made = Encoded({"Время ведьм", "фэнтези", "Россия", "112", "1.5"});
    EXPECT_EQ(BytesOf(made),
              BytesOf(MakeFilm(QStringLiteral("Время ведьм"), QStringLiteral("фэнтези"),
                               QStringLiteral("Россия"), 112, 1.5)));
}

TEST(RecordEncoder, FillsEachFieldToItsCapacity)
{
    // The longest texts that fit: 20 bytes for title and genre, 15 for country. Element 0 of each
    // field holds its length, and the text follows it.
    const std::string twenty(20, 'a');
    const std::string fifteen(15, 'b');
    const TFilm made = Encoded({twenty, twenty, fifteen, "0", "0"});
    EXPECT_EQ(made.Title[0], 20);
    EXPECT_EQ(made.Genre[0], 20);
    EXPECT_EQ(made.Country[0], 15);
    EXPECT_EQ(CellText(made, 0), QString::fromStdString(twenty));
    EXPECT_EQ(CellText(made, 2), QString::fromStdString(fifteen));
}

TEST(RecordEncoder, AZeroCharacterIsACharacter)
{
    // The view is given its length of 3, since one made from the bare literal would end at the
    // zero. The expected string is joined from pieces for the same reason.
    const TFilm made = Encoded({std::string_view("a\0b", 3), "", "", "7", "0"});
    EXPECT_EQ(made.Title[0], 3);
    EXPECT_EQ(CellText(made, 0), QString(QStringLiteral("a")) + QChar(0) + QLatin1Char('b'));
}

// One row of texts with a single bad field, and the field and message expected for it. The texts
// are zero-terminated, so a row cannot hold a zero character.
struct BadCase {
    const char *Name;
    std::array<const char *, FilmColumnCount> Texts;
    FilmField Field;
    const char *Why;  // a part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Failures then print the row's name instead of the bytes of the struct.
void PrintTo(const BadCase &bad, std::ostream *out) { *out << bad.Name; }

class BadText : public testing::TestWithParam<BadCase> {};

TEST_P(BadText, NamesTheFieldAndWhy)
{
    const BadCase &bad = GetParam();
    const RecordEncoder encoder(AnsiCodePage(), QLatin1Char('.'));
    TFilm film;
    const Texts texts{bad.Texts[0], bad.Texts[1], bad.Texts[2], bad.Texts[3], bad.Texts[4]};
    const auto problem = encoder.Encode(texts, film);
    // Stops the test here when nothing was refused, as the lines below read through problem.
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Field, bad.Field);
    EXPECT_NE(problem->Why.find(bad.Why), std::string::npos) << problem->Why;
}

// Lengths count bytes in the code page, not in UTF-8: the 23 Cyrillic letters are 46 bytes of
// UTF-8 but 23 in page 1251, 3 over the limit of 20. The escape case has 5 bytes of sequence, 19
// digits and a carriage return, 25 in all, and the message must show its controls written out. The
// last literal is split after \xbf because the 1 after it would be read as another hex digit.
// Names become parts of test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, BadText,
    testing::Values(
        BadCase{"TitleOneByteTooLong",
                {"123456789012345678901", "", "", "1", "1"},
                FilmField::Title,
                "takes 21 bytes in code page 1251, 1 more than the 20 the field holds"},
        BadCase{"GenreOfCyrillicTooLong",
                {"", "ааааааааааааааааааааааа", "", "1", "1"},
                FilmField::Genre,
                "takes 23 bytes in code page 1251, 3 more than the 20"},
        BadCase{"CountrySixteen",
                {"", "", "1234567890123456", "1", "1"},
                FilmField::Country,
                "16 bytes in code page 1251, 1 more than the 15"},
        BadCase{"CharacterNotInTheCodePage",
                {"Семь самураев 七人の侍", "", "", "1", "1"},
                FilmField::Title,
                "\"七\" (U+4E03) has no byte in code page 1251"},
        BadCase{"NotUtf8",
                {"", "\xff\xfe", "", "1", "1"},
                FilmField::Genre,
                "the text is not valid UTF-8"},
        BadCase{"FourDigitYear",
                {"", "", "", "1994", "1"},
                FilmField::Year,
                "1994 does not fit the record's one byte (0 to 255): a four-digit year"},
        BadCase{"Year256", {"", "", "", "256", "1"}, FilmField::Year, "256 does not fit"},
        BadCase{"NegativeYear",
                {"", "", "", "-1", "1"},
                FilmField::Year,
                "-1 does not fit the record's one byte (0 to 255)"},
        BadCase{"YearWithFraction",
                {"", "", "", "19.5", "1"},
                FilmField::Year,
                "is not a whole number"},
        BadCase{"EmptyYear", {"", "", "", "", "1"}, FilmField::Year, "is not a whole number"},
        BadCase{"DurationWord",
                {"", "", "", "1", "полтора"},
                FilmField::Duration,
                "\"полтора\" is not a number"},
        BadCase{"DurationTwoPoints",
                {"", "", "", "1", "1.2.3"},
                FilmField::Duration,
                "is not a number"},
        BadCase{"DurationEmpty", {"", "", "", "1", ""}, FilmField::Duration, "is not a number"},
        BadCase{"DurationTooLarge",
                {"", "", "", "1", "1E309"},
                FilmField::Duration,
                "is larger than the largest duration"},
        BadCase{"DurationTooSmall",
                {"", "", "", "1", "-1e400"},
                FilmField::Duration,
                "\"-1e400\" is smaller than the smallest duration"},
        BadCase{"EscapeInALongText",
                {"\x1b[31m1234567890123456789\r", "", "", "1", "1"},
                FilmField::Title,
                "\"\\x1b[31m1234567890123456789\\r\" takes 25 bytes"},
        BadCase{"ControlsAndInvisiblesInAQuotedText",
                {"", "", "", "1",
                 "\xef\xbb\xbf"
                 "1\t\x1b\r\n"},
                FilmField::Duration,
                "\"U+FEFF1\\t\\x1b\\r\\n\" is not a number"}),
    [](const auto &info) { return std::string(info.param.Name); });

// Every text the window writes for a duration reads back to a value written the same way.
TEST(ParseDuration, ReadsBackWhatTheWindowWrites)
{
    // Besides plain numbers these take in neighbours of 1e15 and 1e-5, both zeros' awkward one,
    // -0.0, the largest, smallest normal and smallest subnormal doubles, the infinities, and quiet
    // NaNs, one with a sign and a payload.
    std::vector<double> values{90,
                               1.5,
                               0.1,
                               0.0001,
                               0.00001,
                               0.000099999,
                               1.5e-7,
                               999999999999999.0,
                               999999999999999.9,
                               1e15,
                               1e16,
                               123456789012345678.0,
                               1.0 / 3,
                               2.0 / 3,
                               -2.5,
                               -0.0,
                               1e100,
                               std::numeric_limits<double>::max(),
                               -std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               1234567890123445.0,
                               865.6067342856295,
                               std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(),
                               DurationFromBits(0xFFF8000000000001)};
    // A xorshift generator with a fixed seed gives the same values on every run, so a failure can
    // be repeated. The state must not start at zero, which it would never leave. Its 64 bits are
    // taken as a double's bits, which spreads the values over the whole range of exponents.
    std::uint64_t state = 88172645463325252u;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const double value = DurationFromBits(state);
        if (!IsSignallingNan(value))
            values.push_back(value);
    }
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        for (const double value : values) {
            QChar written[NumberTextRoom];
            // PutGeneralNumber returns the count of characters it wrote, and the string takes just
            // that many from the buffer.
            const QString text(written, PutGeneralNumber(value, written, separator));
            double read = 0;
            const auto why = ParseDuration(text.toStdString(), separator.unicode(), read);
            ASSERT_FALSE(why) << text.toStdString() << ": " << why.value_or("");
            QChar again[NumberTextRoom];
            // The texts are compared, not the doubles: a value may have more digits than its text
            // keeps, and a NaN does not equal even itself.
            EXPECT_EQ(QString(again, PutGeneralNumber(read, again, separator)), text);
        }
    }
}

TEST(ParseDuration, TakesPointOrTheSeparatorAndAnExponentEitherCase)
{
    struct Case {
        const char *Text;
        double Value;
    };
    // With a comma as separator a point is still taken, and digits may be absent on one side of
    // it. 1E-400 is below the smallest double and reads as 0 without an error.
    for (const Case &c :
         {Case{"1,5", 1.5}, Case{"1.5", 1.5}, Case{"-0,25", -0.25}, Case{"2e3", 2000},
          Case{"1.5E-7", 1.5e-7}, Case{".5", 0.5}, Case{"7.", 7}, Case{"1E-400", 0}}) {
        // Starting from -1, which no case expects, shows that the parser has stored a result.
        double read = -1;
        const auto why = ParseDuration(c.Text, u',', read);
        ASSERT_FALSE(why) << c.Text << ": " << why.value_or("");
        // An exact comparison: the parser must arrive at the same double as the compiler does for
        // the literal.
        EXPECT_EQ(read, c.Value) << c.Text;
    }
}

// Every sequence UTF-8 forbids is refused, whichever way the encoder decodes it (inline for two
// bytes, by the general decoder for the rest, a character at a time for a multi-byte page): too
// long a form for its character (a zero as C0 80 included), surrogates, past U+10FFFF, cut short.
// The first and last character of each length are taken.
TEST(RecordEncoder, RefusesWhatIsNotUtf8AndTakesEachLengthsBounds)
{
    struct Case {
        std::string_view Text;
        bool Utf8;
    };
    // The refused forms sit right beside the accepted bounds. E0 9F BF would be U+07FF, which fits
    // two bytes, while E0 A0 80 is U+0800, the first to need three. ED 9F BF is U+D7FF and ED A0
    // 80 would be the surrogate U+D800. F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be one past
    // it.
    const Case cases[] = {
        {"\xC0\x80", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\x80", false},
        {"\xE0\x9F\xBF", false},
        {"\xF0\x80\x80\x80", false},
        {"\xF0\x8F\xBF\xBF", false},
        {"\xED\xA0\x80", false},
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\x80", false},
        {"\xD0", false},
        {"\xE2\x82", false},
        {"\xF0\x9F\x8E", false},
        {"\xD0\x41", false},
        {"\xE2\x41\xAC", false},
        {"\x7F", true},
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xE0\xA0\x80", true},
        {"\xED\x9F\xBF", true},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
    };
    const CodePage japanese(932);
    for (const CodePage *page : {&AnsiCodePage(), &japanese}) {
        const RecordEncoder encoder(*page, QLatin1Char('.'));
        for (const Case &c : cases) {
            // Alone, and after text decoded inline, so that each way into the decoder is taken.
            for (const std::string &text : {std::string(c.Text), "Жук" + std::string(c.Text)}) {
                TFilm film;
                const auto problem = encoder.Encode({text, "", "", "1", "1"}, film);
                std::string bytes;
                // Without the cast a signed char would print 0xD0 as -48 instead of 208. The bytes
                // are listed as numbers because the malformed text itself may not print.
                for (const char byte : text)
                    bytes += " " + std::to_string(static_cast<unsigned char>(byte));
                SCOPED_TRACE("code page " + std::to_string(page->Number()) + ", bytes" + bytes);
                // Only the NotUtf8 flag is checked. A valid character may still be refused because
                // the page has no byte for it, as with U+10FFFF, and that must not be reported as
                // bad UTF-8.
                EXPECT_EQ(problem && problem->NotUtf8, !c.Utf8) << (problem ? problem->Why : "");
            }
        }
    }
}

// U+FEFF inside a text is a character like any other, which neither page holds: refused in both,
// never dropped as if it were a byte-order mark.
TEST(RecordEncoder, AZeroWidthNoBreakSpaceIsRefusedInEveryPage)
{
    const CodePage japanese(932);
    for (const CodePage *page : {&AnsiCodePage(), &japanese}) {
        SCOPED_TRACE("code page " + std::to_string(page->Number()));
        const RecordEncoder encoder(*page, QLatin1Char('.'));
        TFilm film;
        // EF BB BF is U+FEFF in UTF-8. If it were dropped, the title would be a plain A and no
        // problem would be returned.
        const auto problem = encoder.Encode({"A\xEF\xBB\xBF", "", "", "1", "1"}, film);
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->Why.find("U+FEFF"), std::string::npos) << problem->Why;
    }
}

// A duration too small for a double is a zero of its own sign; one too large for any number is
// too large, not a zero.
TEST(ParseDuration, UnderflowKeepsTheSign)
{
    struct Case {
        const char *Text;
        bool Negative;
    };
    // The smallest double above zero is about 4.94E-324, so -2.4E-324 is less than half of it and
    // rounds to zero. Spaces around the number and a leading plus are accepted too.
    for (const Case &c : {Case{"1E-400", false}, Case{"-1E-400", true}, Case{"-1e-400", true},
                          Case{"-0,5E-400", true}, Case{" -1E-400 ", true}, Case{"+1E-400", false},
                          Case{"-2.4E-324", true}, Case{"-1E-5000", true}}) {
        double read = 1;
        const auto why = ParseDuration(c.Text, u',', read);
        ASSERT_FALSE(why) << c.Text << ": " << why.value_or("");
        EXPECT_EQ(read, 0) << c.Text;
        // -0.0 compares equal to 0, so the check above cannot tell the two zeros apart; the sign
        // bit has to be looked at.
        EXPECT_EQ(std::signbit(read), c.Negative) << c.Text;
    }
    // The record keeps the sign too.
    const TFilm made = Encoded({"", "", "", "1", "-1E-400"});
    // The bits are copied out because a comparison of doubles would accept either zero.
    // 0x8000000000000000 is the sign bit alone, which is -0.0.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &made.Duration, sizeof bits);
    EXPECT_EQ(bits, 0x8000000000000000);
}

// A whole input text and the fields expected from it, line by line.
struct LineCase {
    const char *Name;
    FieldFormat Format;
    const char *Text;
    std::vector<std::vector<std::string>> Lines;
};

// Needed for the same reason as the one for BadCase: a failure shows the name of the row.
void PrintTo(const LineCase &c, std::ostream *out) { *out << c.Name; }

class Lines : public testing::TestWithParam<LineCase> {};

TEST_P(Lines, SplitIntoTheirFields)
{
    const LineCase &c = GetParam();
    TextSource text(c.Text);
    DelimitedReader reader(text, c.Format);
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string_view> fields;
    std::string error;
    // The fields are views, so they are copied into strings before the next call fills the vector
    // again.
    while (reader.Next(fields, error))
        lines.emplace_back(fields.begin(), fields.end());
    // Next returns false both at the end of the text and on an error, and only the error string
    // tells which it was.
    EXPECT_EQ(error, "");
    EXPECT_EQ(lines, c.Lines);
}

// An empty text has no lines, but an empty line between others has one empty field. A break at the
// very end starts no further line, and a last line without one still counts. CR LF ends a line as
// LF does. Quotes mean something in CSV alone: there a quoted field may hold commas and line
// breaks, and a doubled quote stands for one.
INSTANTIATE_TEST_SUITE_P(
    Table, Lines,
    testing::Values(
        LineCase{"TsvEmpty", FieldFormat::Tsv, "", {}},
        LineCase{"TsvNoLastBreak", FieldFormat::Tsv, "a\tb\n\tc", {{"a", "b"}, {"", "c"}}},
        LineCase{"TsvCrLf", FieldFormat::Tsv, "a\t1\r\nb\t2\r\n", {{"a", "1"}, {"b", "2"}}},
        LineCase{"TsvEmptyLine", FieldFormat::Tsv, "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        LineCase{"TsvQuotesAreText", FieldFormat::Tsv, "\"a,b\"\n", {{"\"a,b\""}}},
        LineCase{"CsvPlain", FieldFormat::Csv, "a,b,,c\n", {{"a", "b", "", "c"}}},
        LineCase{"CsvQuoted",
                 FieldFormat::Csv,
                 "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\"\r\nx,y\r\n",
                 {{"a,b", "say \"hi\"", "two\nlines"}, {"x", "y"}}},
        LineCase{"CsvEmptyQuoted", FieldFormat::Csv, "\"\",1", {{"", "1"}}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(Lines, AnUnclosedQuoteIsAnError)
{
    // The quote opens the second field and takes the line break in as text, so the input ends
    // inside the field. The field a before it is not handed out as a line: the call fails as a
    // whole.
    TextSource text("a,\"b\n");
    DelimitedReader reader(text, FieldFormat::Csv);
    std::vector<std::string_view> fields;
    std::string error;
    EXPECT_FALSE(reader.Next(fields, error));
    EXPECT_EQ(error, "a quoted field is not closed");
}

TEST(Lines, WrittenFieldsReadBack)
{
    // Each text tries one thing the CSV form has to carry: a separator, quotes, a line break,
    // letters outside ASCII, and a null string, which comes back as an empty field.
    const std::vector<QString> texts{QStringLiteral("plain"),      QStringLiteral("a,b"),
                                     QStringLiteral("\"quoted\""), QStringLiteral("two\nlines"),
                                     QStringLiteral("ёж"),         QString()};
    std::string line;
    // The last argument marks the first field of the line. AppendField does not end the line, so
    // the break is added after the loop.
    for (std::size_t i = 0; i < texts.size(); ++i)
        AppendField(line, texts[i], FieldFormat::Csv, i == 0);
    line += "\n";
    TextSource text(line);
    DelimitedReader reader(text, FieldFormat::Csv);
    std::vector<std::string_view> fields;
    std::string error;
    ASSERT_TRUE(reader.Next(fields, error));
    ASSERT_EQ(fields.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(fields[i].data(), qsizetype(fields[i].size())), texts[i]);
    // The line break inside the quoted field must not have split the record, so nothing is left
    // after one line.
    EXPECT_FALSE(reader.Next(fields, error));
}

}  // namespace

// Past even a long double's exponents, a number is too large, or too small to be more than zero.
TEST(ParseDuration, PastEveryExponentIsTooLargeOrZero)
{
    // The largest 80-bit long double is about 1.2E4932, so these overflow even there. For a
    // negative number the message says smaller, not larger, so the first character picks the words
    // to look for.
    for (const char *text : {"1E5000", "-1E5000", "1E99999"}) {
        double read = 1;
        const auto why = ParseDuration(text, u'.', read);
        ASSERT_TRUE(why) << text << " read as " << read;
        EXPECT_NE(why->find(text[0] == '-' ? "is smaller than" : "is larger than"),
                  std::string::npos)
            << *why;
    }
    double read = 1;
    // An exponent too far down is no error: the result is zero with the sign of the text. As read
    // starts at 1, the check below also shows that it was stored.
    EXPECT_FALSE(ParseDuration("-1E-5000", u'.', read));
    EXPECT_TRUE(std::signbit(read) && read == 0);
}
