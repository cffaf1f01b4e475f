// The built videoteka-films against film lists as other tools write them: spreadsheets' CSV with
// semicolons, byte-order marks, CRLF and decimal commas; Excel's UTF-16 text; Windows-1251;
// quoted tab-separated text; blank lines; headers by name; four-digit years; numbers as scripts
// write them; and the exact, JSON and workbook forms going out and coming back.
#include "filmrecord.h"
#include "filmsprogram.h"
#include "russiancodepage.h"
#include "scratchfolder.h"

#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

namespace {

// GoogleTest takes ownership of the environment and frees it. The variable exists so that the
// registration runs as the program's globals are initialised, before main starts the tests.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

const QString Films = QStringLiteral("films.dat");

// ScratchFolder is inherited as protected: the test bodies, whose classes derive from this one,
// can call its file helpers, while code outside the fixture cannot.
class FilmsSpreadsheet : public testing::Test, protected ScratchFolder {
protected:
    // The locale defaults to C so that the decimal separator in listings does not depend on the
    // machine. A test that is about locales passes its own.
    FilmsRun Run(const QStringList &arguments, const QByteArray &input = {},
                 const QString &locale = QStringLiteral("C")) const
    {
        FilmsRunOptions options;
        options.Folder = FolderPath();
        options.Input = input;
        options.Locale = locale;
        return RunFilms(arguments, options);
    }
    // Only the output comes back. If list fails, the caller sees it as a mismatch with the
    // expected text, not as an exit status.
    QByteArray Listed() const { return Run({QStringLiteral("list"), Films}).Out; }
};

// The encoder writes no mark by default, so FF FE is put in front by hand. The result has to stay
// a QByteArray with its size, since UTF-16 holds zero bytes: a tab is 09 00.
QByteArray Utf16WithMark(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

// The encoder is made by name and so relies on Qt's codec support knowing windows-1251. "Ст"
// becomes D1 F2, which cannot be UTF-8, because D1 there needs a following byte from 80 to BF; the
// case that leaves the encoding unnamed rests on this.
QByteArray Windows1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder(text);
}

// One row of the table. Each row sets either Listed or Message and leaves the other null; the test
// chooses its branch by Listed, so a refused row must give a Message.
struct Source {
    const char *Name;
    // Placed between "import" and the file names, so an option and its value are two neighbouring
    // entries.
    QStringList Options;
    QByteArray Text;
    const char *Listed;   // what list then writes, or nullptr when refused
    const char *Message;  // in the standard error when refused
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as
// Source. It makes a failing parameter print as its name instead of as raw bytes.
void PrintTo(const Source &source, std::ostream *out) { *out << source.Name; }

class Sources : public FilmsSpreadsheet, public testing::WithParamInterface<Source> {};

TEST_P(Sources, ComeInAsTheirToolsMeantOrAreRefusedWithWhy)
{
    const Source &source = GetParam();
    WriteBytes(QStringLiteral("source"), source.Text);
    // For HeaderInAnotherOrder this runs: import --csv --header films.dat source. The target comes
    // first and the source last.
    const FilmsRun run = Run(QStringList{QStringLiteral("import")} + source.Options
                             + QStringList{Films, QStringLiteral("source")});
    if (source.Listed) {
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // The folder held only the source before the import, so the listing shows what this import
        // stored and nothing else.
        EXPECT_EQ(QString::fromUtf8(Listed()), QString::fromUtf8(source.Listed));
        return;
    }
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(source.Message)) << run.Err.toStdString();
    // The test itself writes only "source", so films.dat could be here only if the import had made
    // it. A refusal has to come before the target is created, even when earlier lines were good.
    EXPECT_EQ(ReadBytes(Films), QByteArray(MissingFile));
}

// Serves both as a source and as the expected listing, so it must keep the form list writes by
// default: tabs, the year as the stored byte, and a line feed at the end.
const char *const Stalker = "Сталкер\tфантастика\tСССР\t79\t163\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Sources,
    testing::Values(
        Source{"LibreOfficeRussianCsv",
               {QStringLiteral("-d"), QStringLiteral(";"), QStringLiteral("--header"),
                QStringLiteral("--year-base"), QStringLiteral("1900")},
               QStringLiteral("\uFEFFНазвание фильма;жанр;Страна;Год выпуска;Продолжительность\r\n"
                              "Сталкер;фантастика;СССР;1979;163,5\r\n\r\n")
                   .toUtf8(),
               "Сталкер\tфантастика\tСССР\t79\t163.5\n",
               nullptr},
        Source{"SemicolonsWithoutTheOption",
               {},
               "Сталкер;фантастика;СССР;79;163\n",
               nullptr,
               "line 1: 1 field separated by tabs where a film has 5 (title, genre, country, "
               "year, duration); separated by semicolons it has 5 (--delimiter ';')"},
        Source{"ExcelUnicodeText", {}, Utf16WithMark(QString::fromUtf8(Stalker)), Stalker, nullptr},
        Source{"Windows1251Named",
               {QStringLiteral("--encoding"), QStringLiteral("windows-1251")},
               Windows1251(QString::fromUtf8(Stalker)),
               Stalker,
               nullptr},
        Source{"Windows1251NotNamed",
               {},
               Windows1251(QString::fromUtf8(Stalker)),
               nullptr,
               "title: the text is not valid UTF-8; it looks like Windows-1251 (--encoding "
               "windows-1251)"},
        Source{"QuotedTabSeparatedText",
               {QStringLiteral("-d"), QStringLiteral("\\t")},
               "\"Say \"\"Hi\"\"\"\tдрама\tСССР\t1\t2\n",
               "Say \"Hi\"\tдрама\tСССР\t1\t2\n",
               nullptr},
        Source{"BlankAndTrailingLinesKeepTheirNumbers",
               {},
               QByteArray("\n") + Stalker + "\n\nСолярис\tфантастика\tСССР\t1972\t167\n\n",
               nullptr,
               "line 5: year: 1972 does not fit"},
        Source{"HeaderInAnotherOrder",
               {QStringLiteral("--csv"), QStringLiteral("--header")},
               "Country,Year,Title,Duration,Genre,Rating\nСССР,79,Сталкер,163,фантастика,5\n",
               Stalker,
               nullptr},
        Source{"HeaderMissingAColumn",
               {QStringLiteral("--csv"), QStringLiteral("--header")},
               "title,genre,year,duration\nСталкер,фантастика,79,163\n",
               nullptr,
               "line 1: --header: the first line is not a header: the header line names no "
               "column for country"},
        Source{"HeaderThatIsAFilm",
               {QStringLiteral("--header")},
               Stalker,
               nullptr,
               "line 1: --header: the first line is not a header"},
        Source{"AHeaderWithoutTheOption",
               {},
               QByteArray("title\tgenre\tcountry\tyear\tduration\n") + Stalker,
               nullptr,
               "line 1: a header line (title, genre, country, year, duration), not a film; "
               "--header takes its columns by name"},
        Source{"ColumnsNamed",
               {QStringLiteral("--csv"), QStringLiteral("--header"), QStringLiteral("--columns"),
                QStringLiteral("Название,Жанр,Страна,Год,Минуты"), QStringLiteral("--year-base"),
                QStringLiteral("1900")},
               "Год,Название,Минуты,Жанр,Страна\n1979,Сталкер,163,фантастика,СССР\n",
               Stalker,
               nullptr},
        Source{"YearOutsideTheBase",
               {QStringLiteral("--year-base"), QStringLiteral("1900")},
               "Фильм\tдрама\tСССР\t1899\t90\n",
               nullptr,
               "year: 1899 is outside the years 1900 to 2155 (--year-base 1900)"},
        Source{"NumbersAsScriptsWriteThem",
               {QStringLiteral("--csv")},
               "a,b,c, 79,nan\na,b,c,+5,Infinity\na,b,c,7,-inf\na,b,c,7,+1.5\na,b,c,7, 2 \n",
               "a\tb\tc\t79\tNAN\na\tb\tc\t5\tINF\na\tb\tc\t7\t-INF\na\tb\tc\t7\t1.5\n"
               "a\tb\tc\t7\t2\n",
               nullptr},
        Source{"DecomposedLettersComposed",
               {},
               QStringLiteral("Е\u0308лка\tдрама\tСССР\t1\t2\n").toUtf8(),  // E, diaeresis
               "Ёлка\tдрама\tСССР\t1\t2\n",
               nullptr},
        Source{"JsonLines",
               {QStringLiteral("--json")},
               R"({"title":"Сталкер","genre":"фантастика","country":"СССР","year":79,)"
               R"("duration":"163"})"
               "\n",
               Stalker,
               nullptr}),
    [](const auto &info) { return std::string(info.param.Name); });

// Texts fitted to their code page as Windows fits them: a decomposed letter composed, and a
// Vietnamese letter Windows-1258 has no byte for as a base letter and the mark it has.
TEST_F(FilmsSpreadsheet, TextsAreFittedToTheCodePage)
{
    // Bytes starts with the title's length as one byte, followed by its characters in the code
    // page.
    struct Case {
        const char *Page;
        const char *Text;
        QByteArray Bytes;  // the title's length and characters
    };
    // In 1252, "e" and the combining acute become the single byte E9, so "Café" has length 4. In
    // 1258 the one letter U+1EC7 becomes EA and the mark F2, so "Việt" has length 5. The length
    // byte is a separate literal because in "\x04Caf" the letters C, a and f would be read as
    // further hexadecimal digits.
    for (const Case &c : {Case{"1252", "Cafe\xcc\x81",
                               QByteArray("\x04"
                                          "Caf\xe9")},
                          Case{"1258", "Vi\xe1\xbb\x87t",
                               QByteArray("\x05"
                                          "Vi\xea\xf2t")}}) {
        SCOPED_TRACE(c.Page);
        // Both cases use the same file name. Removing it makes sure that the record read from the
        // start of the file is this case's own.
        QFile::remove(Path(Films));
        // No source is named after films.dat, so the import reads the film from the standard
        // input.
        const FilmsRun run = Run({QStringLiteral("import"), QStringLiteral("--code-page"),
                                  QString::fromLatin1(c.Page), Films},
                                 QByteArray(c.Text) + "\tx\ty\t1\t2\n");
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // Only the length byte and the characters it counts are compared; what the record holds
        // after them is not part of this rule.
        EXPECT_EQ(ReadBytes(Films).left(c.Bytes.size()), c.Bytes);
    }
}

// Durations of every bit pattern but the signalling NaNs, as random records hold them.
QByteArray RandomRecords(int count)
{
    // The fixed seed gives the same records on every run, since the standard defines this
    // generator's sequence. A failure can therefore be repeated.
    std::mt19937_64 random(20270103);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        std::uint64_t bits = random();
        // Setting all exponent bits makes the value a NaN, or an infinity when the fraction is
        // zero. Plain random bits would give such an exponent only about once in 2048 draws.
        if (i % 3 == 0)
            bits |= 0x7FF0000000000000;  // NaNs and infinities often
        // An arithmetic operation may turn a signalling NaN into a quiet one, and its bytes would
        // then not come back the same. Setting the top fraction bit avoids that:
        // 0x7FF0000000000001 becomes 0x7FF8000000000001.
        if ((bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (bits & 0x000FFFFFFFFFFFFF) != 0)
            bits |= 0x0008000000000000;  // quiet
        // The year is the low byte of a second draw, so it covers 0 to 255. The duration given
        // here is a placeholder that the next step overwrites.
        TFilm film = MakeFilm(QStringLiteral("Фильм %1").arg(i), QStringLiteral("драма"),
                              QStringLiteral("СССР"), static_cast<std::uint8_t>(random()), 0);
        // Copying the bytes keeps the exact pattern, NaN payload included, which a conversion from
        // a number would not do.
        std::memcpy(&film.Duration, &bits, sizeof bits);
        bytes.append(reinterpret_cast<const char *>(&film), sizeof film);
    }
    return bytes;
}

TEST_F(FilmsSpreadsheet, ExactListsAndJsonLinesImportBackToTheSameBytes)
{
    // One set of records serves all three formats, so each round is compared with the same bytes.
    const QByteArray records = RandomRecords(2000);
    WriteBytes(Films, records);
    // The first form has no format option beyond --exact and so goes through the default
    // tab-separated text.
    for (const QStringList &format :
         {QStringList{QStringLiteral("--exact")},
          QStringList{QStringLiteral("--exact"), QStringLiteral("--csv")},
          QStringList{QStringLiteral("--exact"), QStringLiteral("--json")}}) {
        SCOPED_TRACE(format.join(u' ').toStdString());
        const FilmsRun listed =
            Run(QStringList{QStringLiteral("list")} + format + QStringList{Films});
        ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
        QFile::remove(Path(QStringLiteral("copy.dat")));
        QStringList importFormat = format;
        // Import is run without --exact: the text itself has to carry every bit of the duration.
        // What remains is no option, --csv or --json.
        importFormat.removeAll(QStringLiteral("--exact"));
        const FilmsRun imported = Run(QStringList{QStringLiteral("import")} + importFormat
                                          + QStringList{QStringLiteral("copy.dat")},
                                      listed.Out);
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
        // Compared inside EXPECT_TRUE so that a failure prints a short message and not two arrays
        // of 2000 records each.
        EXPECT_TRUE(ReadBytes(QStringLiteral("copy.dat")) == records) << "not the same bytes";
    }
}

TEST_F(FilmsSpreadsheet, ListingsOfOtherLocalesImportInTheirsAndCommasInC)
{
    // A duration of 1.5 has a fraction, so each listing must contain a decimal separator, which is
    // what differs between these locales. The empty genre and country must also survive the trip.
    WriteBytes(Films,
               RecordBytes({MakeFilm(QStringLiteral("Film"), QString(), QString(), 1, 1.5)}));
    for (const char *locale : {"ar_SA.UTF-8", "fa_IR.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(locale);
        const FilmsRun listed =
            Run({QStringLiteral("list"), Films}, {}, QString::fromLatin1(locale));
        ASSERT_EQ(listed.ExitCode, 0);
        // "." and "," read in every locale; another separator in its own.
        const bool comma = std::strcmp(locale, "ru_RU.UTF-8") == 0;
        // The Russian listing, with its decimal comma, is imported twice, under its own locale and
        // under C. The other two are imported only under the locale that wrote them.
        for (const char *importing :
             comma ? std::vector<const char *>{locale, "C"} : std::vector<const char *>{locale}) {
            QFile::remove(Path(QStringLiteral("copy.dat")));
            const FilmsRun imported = Run({QStringLiteral("import"), QStringLiteral("copy.dat")},
                                          listed.Out, QString::fromLatin1(importing));
            ASSERT_EQ(imported.ExitCode, 0)
                << importing << ": " << listed.Out.toStdString() << imported.Err.toStdString();
            EXPECT_EQ(ReadBytes(QStringLiteral("copy.dat")), ReadBytes(Films)) << importing;
        }
    }
}

TEST_F(FilmsSpreadsheet, ListWritesTheSeparatorAndMarkAskedAndYearsFromTheirBase)
{
    // The title contains the separator asked for below, so list has to quote it; unquoted, the
    // line would split into six fields instead of five.
    WriteBytes(Films,
               RecordBytes({MakeFilm(QStringLiteral("Сталкер; фильм"), QStringLiteral("фантастика"),
                                     QStringLiteral("СССР"), 79, 163)}));
    // The stored year 79 is written as 79 + 1900 = 1979.
    const FilmsRun listed = Run({QStringLiteral("list"), QStringLiteral("-d"), QStringLiteral(";"),
                                 QStringLiteral("--bom"), QStringLiteral("--header"),
                                 QStringLiteral("--year-base"), QStringLiteral("1900"), Films});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
    EXPECT_EQ(listed.Out, QByteArray("\xEF\xBB\xBF")
                              + QStringLiteral("Название фильма;жанр;Страна;Год выпуска;"
                                               "Продолжительность\n"
                                               "\"Сталкер; фильм\";фантастика;СССР;1979;163\n")
                                    .toUtf8());
    // And back, as a spreadsheet would give it.
    const FilmsRun imported =
        Run({QStringLiteral("import"), QStringLiteral("-d"), QStringLiteral(";"),
             QStringLiteral("--header"), QStringLiteral("--year-base"), QStringLiteral("1900"),
             QStringLiteral("copy.dat")},
            listed.Out);
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    // Import gets no option for the byte-order mark: the mark has to be skipped before the first
    // column name is matched. The same year base takes 1979 back to 79.
    EXPECT_EQ(ReadBytes(QStringLiteral("copy.dat")), ReadBytes(Films));
}

TEST_F(FilmsSpreadsheet, TheWorkbookHoldsWhatListWritesCellByCell)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no /usr/bin/python3 to read the workbook with openpyxl";
    // Texts that a spreadsheet would take for a formula, a number, a date or a logical value.
    // Stored as numbers, "057" and "+7" would come back as 57 and 7. The year 255 is the largest
    // that a record holds.
    WriteBytes(Films, RecordBytes({MakeFilm(QStringLiteral("=1+2"), QStringLiteral("057"),
                                            QStringLiteral("1/2"), 79, 1.5),
                                   MakeFilm(QStringLiteral("TRUE"), QStringLiteral("+7"),
                                            QStringLiteral("СССР"), 255, 0.1)}));
    const FilmsRun made = Run(
        {QStringLiteral("list"), QStringLiteral("--xlsx"), QStringLiteral("films.xlsx"), Films});
    ASSERT_EQ(made.ExitCode, 0) << made.Err.toStdString();
    // With --xlsx the films go to the named file, so the standard output must stay empty.
    EXPECT_EQ(made.Out, QByteArray());
    QProcess python;
    // Row 1 holds the headings and is skipped, because Listed() is called without --header.
    // Python's str gives 79, 1.5 and 0.1 as list writes them, while a logical cell would print as
    // "True" and not match "TRUE".
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "for row in openpyxl.load_workbook(sys.argv[1]).active.iter_rows("
                                 "min_row=2, values_only=True):\n"
                                 "    print('\\t'.join(str(v) for v in row))\n"),
                  Path(QStringLiteral("films.xlsx"))});
    python.waitForFinished(-1);
    // The skip above covers only a missing interpreter. If openpyxl cannot be imported, Python
    // exits with a nonzero status and the test fails here with its message.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()), QString::fromUtf8(Listed()));
}

}  // namespace
