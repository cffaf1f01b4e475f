// `list` in-process on real files: the texts the window's table shows, tab- or comma-separated,
// and the stops of the window's listing, each with the record's number and the lines before it.
#include "checkcommand.h"
#include "codepage.h"
#include "delimited.h"
#include "filmlines.h"
#include "filmrecord.h"
#include "filmserror.h"
#include "listcommand.h"
#include "qtprinters.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"
#include "systemcalls.h"
#include "textoutput.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <random>
#include <string>

namespace {

const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

class FilmsListing : public testing::Test, protected ScratchFolder {
protected:
    // Lists the file into a scratch file; returns the failure's message, empty when none.
    QString List(const ListOptions &options = {})
    {
        const int fd = ::open(QFile::encodeName(Path(QStringLiteral("out"))).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        QString failure;
        {
            TextOutput out(fd);
            try {
                ListFilms(Path(QStringLiteral("films.dat")), options, out);
            } catch (const FilmsError &error) {
                failure = error.Message();
                code = error.Code;
            }
        }
        ::close(fd);
        listed = QString::fromUtf8(ReadBytes(QStringLiteral("out")));
        return failure;
    }

    // The line the window's row shows, tab-separated.
    static QString Row(const SampleFilm &film) { return film.Row.join(u'\t') + u'\n'; }

    QString listed;
    std::int32_t code = 0;
};

TEST_F(FilmsListing, WritesTheRowsTheWindowShows)
{
    WriteBytes(QStringLiteral("films.dat"),
               RecordBytes({Witches().Record, Carrot().Record, Boy().Record}));
    EXPECT_EQ(List({FieldFormat::Tsv, true}), QString());
    EXPECT_EQ(listed,
              QStringLiteral("Название фильма\tжанр\tСтрана\tГод выпуска\tПродолжительность\n")
                  + Row(Witches()) + Row(Carrot()) + Row(Boy()));
}

TEST_F(FilmsListing, CsvQuotesWhatNeedsIt)
{
    WriteBytes(QStringLiteral("films.dat"),
               RecordBytes({MakeFilm(QStringLiteral("Он сказал \"нет\""), QStringLiteral("a,b"),
                                     QString(), 7, -2.5)}));
    EXPECT_EQ(List({FieldFormat::Csv, false}), QString());
    EXPECT_EQ(listed, QStringLiteral("\"Он сказал \"\"нет\"\"\",\"a,b\",,7,-2.5\n"));
}

// A lone "\r" is quoted too: spreadsheets and most CSV readers take it for a line break. Also
// with another delimiter, and in a stream, which is listed the same way.
TEST_F(FilmsListing, CsvQuotesALoneCarriageReturn)
{
    WriteBytes(QStringLiteral("films.dat"),
               RecordBytes({MakeFilm(QStringLiteral("a\rb"), QStringLiteral("\r"),
                                     QStringLiteral("x"), 7, 1.5)}));
    EXPECT_EQ(List({FieldFormat::Csv, false}), QString());
    EXPECT_EQ(listed, QStringLiteral("\"a\rb\",\"\r\",x,7,1.5\n"));
    ListOptions semicolons{FieldFormat::Csv, false};
    semicolons.Delimiter = ';';
    EXPECT_EQ(List(semicolons), QString());
    EXPECT_EQ(listed, QStringLiteral("\"a\rb\";\"\r\";x;7;1.5\n"));
}

TEST_F(FilmsListing, APartialLastRecordIsNotListed)
{
    WriteBytes(QStringLiteral("films.dat"),
               RecordBytes({Witches().Record, Carrot().Record}).left(72 + 71));
    EXPECT_EQ(List(), QString());
    EXPECT_EQ(listed, Row(Witches()));
}

TEST_F(FilmsListing, StopsAtASignallingNanAfterTheLinesBefore)
{
    WriteBytes(QStringLiteral("films.dat"),
               RecordBytes({Witches().Record, Broken().Record, Boy().Record}));
    EXPECT_EQ(List(), Path(QStringLiteral("films.dat"))
                          + QStringLiteral(": record 2: Invalid floating point operation."));
    EXPECT_EQ(listed, Row(Witches()));
}

TEST_F(FilmsListing, AMissingFileSaysSo)
{
    EXPECT_EQ(List(), Path(QStringLiteral("films.dat"))
                          + QStringLiteral(": cannot open: no such file (File not found.)"));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(listed, QString());
}

// The size query says a record more than the file gives, as when the file is cut shorter between
// the query and the read.
int FstatOneRecordLonger(int fd, struct stat *status)
{
    const int result = host::RealSystemCalls().Fstat(fd, status);
    if (result == 0 && S_ISREG(status->st_mode))
        status->st_size += sizeof(TFilm);
    return result;
}

TEST_F(FilmsListing, StopsAtAShortReadAfterTheLinesBefore)
{
    WriteBytes(QStringLiteral("films.dat"), RecordBytes({Witches().Record, Carrot().Record}));
    host::SystemCalls lying = host::RealSystemCalls();
    lying.Fstat = &FstatOneRecordLonger;
    const host::SystemCalls previous = host::ReplaceSystemCalls(lying);
    // Record by record, as a listing reads a block whose read failed.
    const QString failure = List({FieldFormat::Tsv, false, false});
    host::ReplaceSystemCalls(previous);
    EXPECT_EQ(failure, Path(QStringLiteral("films.dat"))
                           + QStringLiteral(": record 3: cannot read: it ends before the record "
                                            "does (Read beyond end of file.)"));
    EXPECT_EQ(code, 100);
    EXPECT_EQ(listed, Row(Witches()) + Row(Carrot()));
}

TEST_F(FilmsListing, ReadsOnlyAFileTheUserMayOnlyRead)
{
    WriteBytes(QStringLiteral("films.dat"), RecordBytes({Witches().Record}));
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("films.dat"))).constData(), 0444), 0);
    EXPECT_EQ(List(), QString());
    EXPECT_EQ(listed, Row(Witches()));
}

// The lines written in place through the code page's table are those of the window's cell texts
// joined as AppendField joins them, for records of any bytes, in both formats, with and without
// numbers, and with a separator that is a comma (quoted in CSV) or no ASCII character.
TEST(FilmLinesTest, WriteTheBytesOfTheCellTexts)
{
    std::mt19937_64 random(20270103);
    std::vector<TFilm> films;
    for (int i = 0; i < 20000; ++i) {
        TFilm film{};
        auto *const bytes = reinterpret_cast<unsigned char *>(&film);
        for (std::size_t at = 0; at < sizeof film; ++at)
            bytes[at] = static_cast<unsigned char>(random());
        // Lengths within the fields mostly, past them now and then.
        if (i % 5 != 0) {
            film.Title[0] %= 21;
            film.Genre[0] %= 21;
            film.Country[0] %= 16;
        }
        const double durations[] = {90, 95.5, -0.0, 1e-5, 1e20, -1.5e300, 0.000123456789012345};
        double duration = i % 2 == 0 ? std::bit_cast<double>(static_cast<std::uint64_t>(random()))
                                     : durations[static_cast<std::size_t>(i / 2) % 7];
        if (IsSignallingNan(duration))
            duration = 1;
        std::memcpy(&film.Duration, &duration, sizeof duration);
        films.push_back(film);
    }
    for (const QChar separator : {QChar(u'.'), QChar(u','), QChar(u'\u066B')}) {
        for (const FieldFormat format : {FieldFormat::Tsv, FieldFormat::Csv}) {
            for (const bool numbers : {false, true}) {
                FilmLines lines(AnsiCodePage(), separator, format, numbers);
                FilmCellBuffer cell;
                std::vector<char> written(FilmLines::MostBytes);
                for (std::size_t i = 0; i < films.size(); ++i) {
                    std::string expected;
                    if (numbers) {
                        expected = std::to_string(i + 1);
                        expected += format == FieldFormat::Csv ? ',' : '\t';
                    }
                    for (int column = 0; column < FilmColumnCount; ++column)
                        AppendField(expected, FilmCellText(films[i], column, cell, separator),
                                    format, column == 0);
                    expected += '\n';
                    char *const end =
                        lines.Write(written.data(), films[i], static_cast<std::int64_t>(i + 1));
                    ASSERT_EQ(
                        std::string(written.data(), static_cast<std::size_t>(end - written.data())),
                        expected)
                        << "record " << i << ", separator U+" << unsigned{separator.unicode()};
                }
            }
        }
    }
}

// A multi-byte page's lines are made from the cell texts: a lone "\r" is quoted there too, as a
// delimiter, a quote and a line break are.
TEST(FilmLinesTest, AMultiBytePageQuotesAsTheTableDoes)
{
    const CodePage japanese(932);
    FilmLines lines(japanese, QChar(u'.'), FieldFormat::Csv, false);
    std::vector<char> written(FilmLines::MostBytes);
    const TFilm film =
        MakeFilm(QStringLiteral("a\rb"), QStringLiteral("c,d"), QStringLiteral("e\"f"), 7, 1.5);
    char *const end = lines.Write(written.data(), film, 1);
    EXPECT_EQ(std::string(written.data(), static_cast<std::size_t>(end - written.data())),
              "\"a\rb\",\"c,d\",\"e\"\"f\",7,1.5\n");
}

// A delimiter that a number's text holds (a digit, the point, an exponent's "e", NaN's "N")
// quotes the numbers it stands in, as it quotes texts, in a single-byte page's lines and in a
// multi-byte page's; otherwise import would split the number there.
TEST(FilmLinesTest, NumbersHoldingTheDelimiterAreQuoted)
{
    struct Case {
        char Delimiter;
        bool Numbers;
        bool Exact;
        double Duration;
        std::int64_t Number;
        const char *Line;
    };
    const CodePage japanese(932);
    for (const Case &c : {
             Case{'8', false, false, 163, 1, "a888\"80\"8163\n"},
             Case{'1', true, false, 163, 18, "\"18\"1a111801\"163\"\n"},
             Case{'.', false, true, 1.5, 1, "a...80.\"1.5\"\n"},
             Case{'e', false, true, 1e300, 1, "aeee80e\"1e+300\"\n"},
             Case{'N', false, true, std::numeric_limits<double>::quiet_NaN(), 1,
                  "aNNN80N\"NAN\"\n"},
             Case{';', true, true, 1.5, 7, "7;a;;;80;1.5\n"},
         }) {
        SCOPED_TRACE(std::string("delimiter ") + c.Delimiter);
        const TFilm film = MakeFilm(QStringLiteral("a"), QString(), QString(), 80, c.Duration);
        for (const CodePage *page : {&AnsiCodePage(), &japanese}) {
            FilmLines lines(*page, QChar(u'.'), FieldFormat::Csv, c.Numbers, c.Delimiter, 0,
                            c.Exact);
            std::vector<char> written(FilmLines::MostBytes);
            char *const end = lines.Write(written.data(), film, c.Number);
            EXPECT_EQ(std::string(written.data(), static_cast<std::size_t>(end - written.data())),
                      c.Line)
                << "code page " << page->Number();
        }
    }
}

// A record without texts raises as the cell text does.
TEST(FilmLinesTest, ASignallingNanRaisesAsTheCellTextDoes)
{
    FilmLines lines(AnsiCodePage(), QChar(u'.'), FieldFormat::Tsv, false);
    std::vector<char> written(FilmLines::MostBytes);
    EXPECT_THROW(lines.Write(written.data(), Broken().Record, 1), EInvalidOp);
}

}  // namespace
