// The formats film lists come in and go out in, apart from the commands: exact durations, JSON
// Lines, headers taken by name, other encodings and byte-order marks, and workbooks read back by
// another program.
#include "bytesource.h"
#include "columnmap.h"
#include "decodingsource.h"
#include "exactduration.h"
#include "filmserror.h"
#include "filmworkbook.h"
#include "jsonlines.h"
#include "russiancodepage.h"
#include "scratchfolder.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Puts values through each converter and compares what comes back with the exact bits, bytes, text
// or column numbers expected. ReadBack undoes the duration text, Fields makes the views that the
// header calls take, TrickleSource feeds DecodingSource through Decoded, and CellsOf has Python
// print a finished workbook. The tests share no changing state, so they can run in any order, and
// each workbook test makes its own scratch folder. The environment registered here belongs to
// googletest, which sets it up before the first test runs.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

bool IsSignallingNan(std::uint64_t bits)
{
    // A NaN has all exponent bits set and a mantissa that is not zero; it signals when the top
    // mantissa bit is clear. So 0x7FF0000000000001 counts, while 0x7FF8000000000001 is quiet and
    // 0x7FF0000000000000 is infinity.
    return (bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (bits & 0x000FFFFFFFFFFFFF) != 0
           && (bits & 0x0008000000000000) == 0;
}

// As import reads a duration's text back: a NaN with its payload, or a number.
std::uint64_t ReadBack(const std::string &text)
{
    // The result is bits and not a double because a NaN is unequal to itself and -0.0 equals 0.0:
    // comparing doubles would fail on the first and miss a lost sign on the second.
    if (const std::optional<double> nan = ParseNanWithPayload(text))
        return std::bit_cast<std::uint64_t>(*nan);
    // The bare word stands for one pattern only, the positive quiet NaN 0x7FF8000000000000; a NaN
    // with another sign or payload needs the longer form parsed above.
    if (text == "NAN")
        return std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN());
    if (text == "INF" || text == "-INF")
        return std::bit_cast<std::uint64_t>((text[0] == '-' ? -1 : 1)
                                            * std::numeric_limits<double>::infinity());
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc()) << text;
    // The number must use up the whole text, or a valid start followed by stray characters would
    // pass as a good duration.
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return std::bit_cast<std::uint64_t>(value);
}

TEST(ExactDurations, GiveBackTheSameBitsForEveryPatternButSignallingNans)
{
    // A fixed seed gives the same patterns on each run, so a failure can be repeated.
    std::mt19937_64 random(20270102);
    // The edges that random bits would hardly ever hit: both zeros, both infinities, quiet NaNs
    // with the smallest and largest payloads, the smallest and largest subnormals, and numbers
    // such as 0.1 + 0.2 that need 17 digits (0.30000000000000004).
    std::vector<std::uint64_t> patterns = {0,
                                           std::uint64_t{1} << 63,
                                           0x7FF0000000000000,
                                           0xFFF0000000000000,
                                           0x7FF8000000000000,
                                           0xFFF8000000000000,
                                           0x7FF8000000000001,
                                           0x7FFFFFFFFFFFFFFF,
                                           1,
                                           0x000FFFFFFFFFFFFF,
                                           std::bit_cast<std::uint64_t>(1.0000000000000002),
                                           std::bit_cast<std::uint64_t>(0.1 + 0.2),
                                           std::bit_cast<std::uint64_t>(123456789012345678.0)};
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        // Random bits have an all-ones exponent about once in 2048, so every fourth pattern is
        // given one while its sign and mantissa stay random. About half of these come out
        // signalling and are skipped below.
        if (i % 4 == 0)
            bits |= 0x7FF0000000000000;  // NaNs and infinities often
        patterns.push_back(bits);
    }
    for (const std::uint64_t bits : patterns) {
        if (IsSignallingNan(bits))
            continue;
        const std::string text = ExactDurationText(std::bit_cast<double>(bits));
        // ASSERT ends the test at the first mismatch; with over 200,000 patterns, one broken rule
        // could otherwise print thousands of failures.
        ASSERT_EQ(ReadBack(text), bits) << text;
    }
    // The round trip would accept any spelling that reads back, so these lines fix the text
    // itself.
    EXPECT_EQ(ExactDurationText(-0.0), "-0");
    EXPECT_EQ(ExactDurationText(1.0000000000000002), "1.0000000000000002");
    EXPECT_EQ(ExactDurationText(std::numeric_limits<double>::quiet_NaN()), "NAN");
    // The payload is written with the quiet bit in it, hence 0x8000000000000. This NaN can't be
    // written as plain NAN, which reads back with the sign bit clear.
    EXPECT_EQ(ExactDurationText(std::bit_cast<double>(std::uint64_t{0xFFF8000000000000})),
              "-NAN(0x8000000000000)");
}

TEST(JsonLines, CarryAnyTextAndReadBackTheSame)
{
    // The first two texts hold what JSON must escape: quotes, a backslash, a tab, line ends, a
    // zero character and another control character. The last two are the year and the duration,
    // which look like numbers but are passed as texts.
    const std::array<QString, 5> texts = {
        QStringLiteral("Say \"Hi\"\t\\ и\nещё\r"), QString(QChar(0)) + QStringLiteral("\x01жанр"),
        QStringLiteral("СССР"), QStringLiteral("79"), QStringLiteral("1.5")};
    std::string line;
    AppendJsonLine(line, {texts[0], texts[1], texts[2], texts[3], texts[4]});
    EXPECT_EQ(line.back(), '\n');
    // A reader splits the input at line ends, so the one inside the title has to be escaped; only
    // the one closing the line may remain.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line whatever the texts";
    // The year is written as a bare number, and the comma in the searched text shows that nothing
    // follows the 79.
    EXPECT_NE(line.find("\"year\":79,"), std::string::npos) << line;
    std::string why;
    // ReadJsonLine is given the line without its line end, so the last character is cut off first.
    const auto back = ReadJsonLine(std::string_view(line).substr(0, line.size() - 1), why);
    ASSERT_TRUE(back) << why;
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(QString::fromStdString((*back)[i]), texts[i]) << i;
}

TEST(JsonLines, SayWhatIsWrongWithALine)
{
    struct Case {
        const char *Line;
        const char *Why;
    };
    // Each line gets one step further than the one before: broken syntax, valid JSON of the wrong
    // kind, an object short of a key, then all the keys with a value of the wrong type.
    for (const Case &c : {
             Case{"{\"title\":\"a\"", "not JSON"},
             Case{"[1,2]", "not a JSON object"},
             Case{"{\"title\":\"a\",\"genre\":\"\",\"country\":\"\",\"year\":1}",
                  "\"duration\" is missing"},
             Case{"{\"title\":1,\"genre\":\"\",\"country\":\"\",\"year\":1,\"duration\":2}",
                  "\"title\" is not a text"},
         }) {
        // Made anew for each case, so that a message left by an earlier line can't satisfy the
        // check.
        std::string why;
        EXPECT_FALSE(ReadJsonLine(c.Line, why)) << c.Line;
        EXPECT_NE(why.find(c.Why), std::string::npos) << c.Line << ": " << why;
    }
    std::string why;
    // The keys come in reverse order with an unknown "rating" among them, yet the result keeps the
    // film's order: the year at index 3 and the duration at 4, both turned from JSON numbers into
    // texts.
    const auto numbers = ReadJsonLine(
        R"({"duration":163,"year":1979,"country":"","genre":"","title":"x","rating":5})", why);
    ASSERT_TRUE(numbers) << why;
    EXPECT_EQ((*numbers)[3], "1979");
    EXPECT_EQ((*numbers)[4], "163");
}

std::vector<std::string_view> Fields(const std::vector<std::string> &texts)
{
    // The views point into the caller's strings, which must outlive them. A braced list passed
    // straight in lives only to the end of that full expression, so such a result must not be
    // stored.
    return {texts.begin(), texts.end()};
}

TEST(Headers, AreTakenByNameInAnyOrderAndCase)
{
    struct Case {
        const char *Name;
        std::vector<std::string> Header;
        std::array<std::size_t, 5> Columns;  // or all 9 when refused
        const char *Why;
    };
    // No header here has more than six names, so 9 can't be a real column index and marks a case
    // that must be refused.
    const std::array<std::size_t, 5> refused{9, 9, 9, 9, 9};
    // Columns[i] is where the film's field i stands in the header, counted from 0. In the second
    // case the title is at 1, the genre at 5, the country at 4, the year at 0 and the duration at
    // 3; "extra" at 2 is passed over, and spaces and case don't matter.
    for (const Case &c : std::initializer_list<Case>{
             {"the table's",
              {"Название фильма", "жанр", "Страна", "Год выпуска", "Продолжительность"},
              {0, 1, 2, 3, 4},
              ""},
             {"ASCII in another order and case",
              {" Year", "TITLE", "extra", "duration ", "Country", "genre"},
              {1, 5, 4, 0, 3},
              ""},
             {"one missing", {"title", "genre", "year", "duration"}, refused, "for country"},
             {"one twice",
              {"title", "Title", "genre", "country", "year", "duration"},
              refused,
              "names the title twice (columns 1 and 2)"},
         }) {
        SCOPED_TRACE(c.Name);
        std::string why;
        const std::optional<ColumnMap> map = MapHeader(Fields(c.Header), why);
        // A header that can't be mapped must not count as a header line either, so both functions
        // have to agree.
        if (c.Columns == refused) {
            EXPECT_FALSE(map);
            EXPECT_NE(why.find(c.Why), std::string::npos) << why;
            EXPECT_FALSE(IsHeaderLine(Fields(c.Header)));
            continue;
        }
        ASSERT_TRUE(map) << why;
        EXPECT_EQ(map->Columns, c.Columns);
    }
    EXPECT_TRUE(IsHeaderLine(Fields({"title", "genre", "country", "year", "duration"})));
    // A film's own line must not be taken for a header, or the first film of a list without one
    // would be lost.
    EXPECT_FALSE(IsHeaderLine(Fields({"Сталкер", "фантастика", "СССР", "79", "163"})));
}

TEST(Headers, ColumnsNamedByTheUserByHeaderOrNumber)
{
    const std::vector<std::string> header = {"Год", "Название", "Минуты", "Жанр", "Страна"};
    const std::vector<std::string_view> fields = Fields(header);
    std::string why;
    // The user's names are in the film's order and are looked up in the header: Название is at
    // index 1, Жанр at 3, Страна at 4, Год at 0 and Минуты at 2.
    auto map = MapNamedColumns(QStringLiteral("Название,Жанр,Страна,Год,Минуты"), &fields, why);
    ASSERT_TRUE(map) << why;
    EXPECT_EQ(map->Columns, (std::array<std::size_t, 5>{1, 3, 4, 0, 2}));
    // Numbers can be used without a header, so none is passed; the space after the first comma is
    // accepted too.
    map = MapNamedColumns(QStringLiteral("2, 4,5,1,3"), nullptr, why);
    ASSERT_TRUE(map) << why;
    EXPECT_EQ(map->Needed, 5U);
    EXPECT_FALSE(MapNamedColumns(QStringLiteral("1,2,3"), nullptr, why));
    EXPECT_NE(why.find("names 3 columns where a film takes 5"), std::string::npos) << why;
    // Five names are given but the header has no "Часы". The message quotes it and, from its fifth
    // place, says which field was wanted.
    EXPECT_FALSE(MapNamedColumns(QStringLiteral("Название,Жанр,Страна,Год,Часы"), &fields, why));
    EXPECT_NE(why.find("\"Часы\" (the duration)"), std::string::npos) << why;
}

// Gives its text a few bytes at a time, as a pipe may.
class TrickleSource : public ByteSource {
public:
    TrickleSource(QByteArray text, std::size_t step) : text_(std::move(text)), step_(step) {}
    std::size_t Read(char *buffer, std::size_t room) override
    {
        // The smallest of the caller's room, the step and what is left, so neither buffer is
        // overrun. After the last byte this is 0, which readers take as the end; a step of 0 would
        // therefore look like an empty source.
        const std::size_t count =
            std::min({room, step_, static_cast<std::size_t>(text_.size()) - at_});
        std::memcpy(buffer, text_.constData() + at_, count);
        at_ += count;
        return count;
    }

private:
    QByteArray text_;
    std::size_t step_;
    std::size_t at_ = 0;
};

QByteArray Decoded(const QByteArray &bytes, const QString &encoding, std::size_t step)
{
    TrickleSource source(bytes, step);
    DecodingSource decoding(source, encoding, QStringLiteral("source"));
    QByteArray out;
    // Kept tiny on purpose: "Сталкер" alone is 14 bytes in UTF-8, so the decoder has to hold back
    // what doesn't fit and may split a character between two reads.
    char buffer[5];
    while (const std::size_t got = decoding.Read(buffer, sizeof buffer))
        out.append(buffer, static_cast<qsizetype>(got));
    return out;
}

TEST(Encodings, AreReadAsUtf8WhateverTheChunks)
{
    // The tree is outside the basic plane: two UTF-16 units and four UTF-8 bytes, so small chunks
    // can cut it in several places.
    const QString text = QStringLiteral("Сталкер\tфантастика\tСССР\t79\t163\r\nЁлка 🎄\n");
    const QByteArray utf8 = text.toUtf8();
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    // The encoder writes no byte-order mark by default, so the mark is put in front by hand.
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(toUtf16(text));
    QStringEncoder toUtf16Be(QStringEncoder::Utf16BE);
    const QByteArray utf16be = QByteArray("\xFE\xFF") + QByteArray(toUtf16Be(text));
    // Qt knows only the Unicode encodings, Latin-1 and the system's by itself; names such as this
    // one and KOI8-R need a Qt built with ICU.
    QStringEncoder to1251("windows-1251");
    // A text of its own, because neither of the two single-byte encodings has the tree.
    const QString cyrillic = QStringLiteral("Сталкер\tфантастика\tСССР\t79\t163\n");
    QStringEncoder toKoi("KOI8-R");
    struct Case {
        const char *Name;
        QByteArray Bytes;
        QString Encoding;
        QByteArray Expected;
    };
    for (const Case &c : {
             Case{"UTF-8 as it is", utf8, QString(), utf8},
             Case{"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, QString(), utf8},
             Case{"UTF-16LE by its mark", utf16, QString(), utf8},
             Case{"UTF-16BE by its mark", utf16be, QString(), utf8},
             Case{"UTF-16LE named, mark and all", utf16, QStringLiteral("UTF-16LE"), utf8},
             Case{"Windows-1251", to1251(cyrillic), QStringLiteral("windows-1251"),
                  cyrillic.toUtf8()},
             Case{"KOI8-R", toKoi(cyrillic), QStringLiteral("KOI8-R"), cyrillic.toUtf8()},
             Case{"empty", QByteArray(), QString(), QByteArray()},
         }) {
        SCOPED_TRACE(c.Name);
        // One byte at a time splits every character longer than a byte, and the marks too; three
        // bytes at a time falls out of step with two-byte units; the last step is longer than any
        // of the texts.
        for (const std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 20})
            EXPECT_EQ(Decoded(c.Bytes, c.Encoding, step), c.Expected) << "step " << step;
    }
    EXPECT_TRUE(DecodingSource::IsKnownEncoding(QStringLiteral("cp866")));
    EXPECT_FALSE(DecodingSource::IsKnownEncoding(QStringLiteral("klingon")));
}

// Read whole, the message names the exact bytes; in small chunks, those of the chunk where it
// showed, so only its start is the same.
TEST(Encodings, BytesNotOfTheirEncodingAreRefusedWithWhere)
{
    struct Case {
        const char *Name;
        QByteArray Bytes;
        const char *Encoding;
        const char *Message;
    };
    // The length is given because the zero bytes would otherwise end the text after "a".
    const QByteArray good = QByteArray("a\0b\0", 4);  // "ab" in UTF-16LE
    // Byte numbers start at 1 and include both ends. Bytes that are wrong in themselves are
    // reported with the whole chunk, as in 4 + 2 + 4 = 10 for a lone surrogate between two good
    // parts; a character cut off by the end is reported by its own bytes, such as 5 to 6.
    for (const Case &c : {
             // The literal is in two pieces because a hex escape takes every hex digit after it,
             // and "c" and "d" are hex digits.
             Case{"no character",
                  QByteArray("ab\xFF\xFE"
                             "cd"),
                  "Shift_JIS", "source: the text is not Shift_JIS within its bytes 1 to 6."},
             Case{"a lead byte at the end", QByteArray("ab\x82"), "Shift_JIS",
                  "source: the text is not Shift_JIS within its bytes 3 to 3: the source ends "
                  "within a character."},
             Case{"an odd byte at the end", good + 'c', "UTF-16LE",
                  "source: the text is not UTF-16LE within its bytes 5 to 5: the source ends "
                  "within a character."},
             Case{"a second half alone", good + QByteArray("\x00\xDC", 2) + good, "UTF-16LE",
                  "source: the text is not UTF-16LE within its bytes 1 to 10."},
             Case{"a first half before a letter", good + QByteArray("\x00\xD8", 2) + good,
                  "UTF-16LE", "source: the text is not UTF-16LE within its bytes 1 to 10."},
             Case{"a first half at the end", good + QByteArray("\x00\xD8", 2), "UTF-16LE",
                  "source: the text is not UTF-16LE within its bytes 5 to 6: the source ends "
                  "within a character."},
         }) {
        SCOPED_TRACE(c.Name);
        for (const std::size_t step : {std::size_t{1} << 20, std::size_t{1}, std::size_t{3}}) {
            try {
                // Decoded reads until the source is empty, which the cut-off cases need: until
                // then the missing byte could still come.
                Decoded(c.Bytes, QString::fromLatin1(c.Encoding), step);
                ADD_FAILURE() << "not refused in steps of " << step;
            } catch (const FilmsError &error) {
                if (step == std::size_t{1} << 20)
                    EXPECT_EQ(error.Message(), QString::fromLatin1(c.Message));
                else
                    EXPECT_TRUE(error.Message().startsWith(
                        QStringLiteral("source: the text is not %1 within its bytes ")
                            .arg(QString::fromLatin1(c.Encoding))))
                        << error.Message().toStdString();
            }
        }
    }
}

TEST(Encodings, TextThatIsNotUtf8GetsAHintOfWhatItMayBe)
{
    QStringEncoder to1251("windows-1251");
    QStringEncoder toKoi("KOI8-R");
    QStringEncoder toUtf16(QStringEncoder::Utf16LE);
    // Both encodings keep Russian letters in the same byte range with the cases swapped, so this
    // mostly lower-case text in KOI8-R would read as mostly upper-case letters in Windows-1251.
    // Valid bytes alone can't tell the two apart.
    const QString text = QStringLiteral("Летят журавли\tвоенная драма\tСССР\t57\t97\n");
    EXPECT_EQ(LikelyEncodingHint(QByteArray(to1251(text)).toStdString()),
              "it looks like Windows-1251 (--encoding windows-1251)");
    EXPECT_EQ(LikelyEncodingHint(QByteArray(toKoi(text)).toStdString()),
              "it looks like KOI8-R (--encoding KOI8-R)");
    const QByteArray utf16 = toUtf16(QStringLiteral("Title\tGenre\n"));
    // The size is passed because every second byte of this text is zero.
    EXPECT_EQ(LikelyEncodingHint(std::string(utf16.constData(), utf16.size())),
              "it looks like UTF-16 (--encoding UTF-16LE)");
    EXPECT_EQ(LikelyEncodingHint("plain\x01"), "");
}

// The workbook's cells as openpyxl reads them: a line for each, "row column type value".
QByteArray CellsOf(const QString &workbook)
{
    QProcess python;
    // The arguments go to Python directly and not through a shell, so the path needs no quoting;
    // the script finds it as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(sheet.freeze_panes, sheet['A1'].font.b)\n"
                                 "for row in sheet.iter_rows():\n"
                                 "    for cell in row:\n"
                                 "        print(cell.row, cell.column, type(cell.value).__name__,"
                                 " repr(cell.value), cell.number_format)\n"),
                  workbook});
    // Waits without a time limit, so the output read below is complete.
    python.waitForFinished(-1);
    // The caller looks only for the interpreter, so a Python without openpyxl shows up here as a
    // failed exit and not as a skipped test.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

TEST(Workbooks, HoldTextsAsTextAndNumbersAsNumbers)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3 to read the workbook back with openpyxl";
    ScratchFolder folder;
    const QString path = folder.Path(QStringLiteral("films.xlsx"));
    {
        FilmWorkbook workbook(path, {QStringLiteral("Название фильма"), QStringLiteral("жанр"),
                                     QStringLiteral("Страна"), QStringLiteral("Год выпуска"),
                                     QStringLiteral("Продолжительность")});
        // Texts a spreadsheet would gladly turn into a formula, a number or a date. The year and
        // the duration are passed twice, as texts and as the numbers to store.
        workbook.AddFilm({QStringLiteral("=1+2"), QStringLiteral("057"), QStringLiteral("1/2"),
                          QStringLiteral("79"), QStringLiteral("1.5")},
                         79, 1.5);
        // A workbook cell can't hold NaN as a number, so the text "NAN" is expected in its place.
        workbook.AddFilm({QStringLiteral("TRUE"), QStringLiteral("+7"), QStringLiteral("СССР"),
                          QStringLiteral("255"), QStringLiteral("NAN")},
                         255, std::numeric_limits<double>::quiet_NaN());
        workbook.AddFilm({QString(), QStringLiteral("a\tb"), QString(), QStringLiteral("0"),
                          QStringLiteral("1.23456789012346E17")},
                         0, 123456789012345678.0);
        workbook.Finish();
    }
    // Once finished, the workbook stands alone in its folder, with no temporary file beside it.
    EXPECT_EQ(folder.Entries(), QStringList{QStringLiteral("films.xlsx")});
    const QByteArray cells = CellsOf(path);
    // Row 1 is the header, so the first film is in row 2. "2 5 float 1.5 0.0" is its duration: a
    // real number whose format shows one decimal, as its text does.
    for (const char *expected : {
             "A2 True\n",
             "1 1 str 'Название фильма' General\n",
             "2 1 str '=1+2' General\n",
             "2 2 str '057' General\n",
             "2 3 str '1/2' General\n",
             "2 4 int 79 General\n",
             "2 5 float 1.5 0.0\n",
             "3 1 str 'TRUE' General\n",
             "3 2 str '+7' General\n",
             "3 5 str 'NAN' General\n",
             "4 1 NoneType None General\n",  // an empty text is an empty cell
             "4 2 str 'a\\tb' General\n",
             // 16 digits in the workbook, shown with the 15 list writes
             "4 5 float 1.234567890123457e+17 0.00000000000000E+0\n",
         })
        EXPECT_TRUE(cells.contains(expected)) << expected << "\nin\n" << cells.toStdString();
}

TEST(Workbooks, OneNotFinishedLeavesNothingBehind)
{
    ScratchFolder folder;
    const QString path = folder.Path(QStringLiteral("films.xlsx"));
    {
        // Finish is not called before the scope ends, so the destructor has to drop the film
        // already added and leave the folder empty.
        FilmWorkbook workbook(path, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d"), QStringLiteral("e")});
        workbook.AddFilm(
            {QStringLiteral("x"), QString(), QString(), QStringLiteral("1"), QStringLiteral("2")},
            1, 2);
    }
    EXPECT_EQ(folder.Entries(), QStringList());
    try {
        // Making and finishing are in one statement, so the test holds whichever of the two
        // reports the missing folder.
        FilmWorkbook(folder.Path(QStringLiteral("missing/films.xlsx")),
                     {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                      QStringLiteral("d"), QStringLiteral("e")})
            .Finish();
        ADD_FAILURE() << "a workbook in a missing folder was made";
    } catch (const FilmsError &error) {
        // The message has to carry the path, so that the user can see which file could not be
        // made.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("missing/films.xlsx")))
            << error.Message().toStdString();
    }
}

}  // namespace
