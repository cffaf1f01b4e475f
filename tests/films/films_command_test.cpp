// The built videoteka-films on real files in fresh folders: round trips through list and import,
// bad input that writes nothing, writes that fail partway on a full disk or past the file-size
// limit, partial last records, check on each break of the record format, and the sharing rules.
#include "filmrecord.h"
#include "filmsprogram.h"
#include "hosterrors.h"
#include "hostfile.h"
#include "numbertext.h"
#include "qtprinters.h"
#include "recordencoder.h"
#include "russiancodepage.h"
#include "samplefilms.h"
#include "scratchfolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// googletest takes ownership of the environment and runs its SetUp before the first test and its
// TearDown after the last. The constant only gives the registration a place to happen while
// statics are initialized.
const auto *const Environment = testing::AddGlobalTestEnvironment(new RussianAnsiCodePage);

// A bare name, which each run resolves in the scratch folder it is given; the expected messages
// name the file just so, without a path.
const QString Films = QStringLiteral("films.dat");

class FilmsCommand : public testing::Test, protected ScratchFolder {
protected:
    // Folder and Input are overwritten whatever the caller put there. `options` is a copy, so one
    // set of options, such as the German locale's, serves several runs.
    FilmsRun Run(const QStringList &arguments, const QByteArray &input = {},
                 FilmsRunOptions options = {})
    {
        options.Folder = FolderPath();
        options.Input = input;
        return RunFilms(arguments, options);
    }

    // 216 bytes, 72 a record. The tests that cut or patch the file count on that: the second
    // record starts at 72, the third at 144.
    QByteArray ThreeFilms() const
    {
        return RecordBytes({Witches().Record, Carrot().Record, Boy().Record});
    }
};

// Conforming records with zero padding, whose durations are as import makes them from their
// texts: random texts of the code page, years and bit patterns.
std::vector<TFilm> RandomFilms(int count, bool lineBreaks)
{
    // The seed is fixed, so a film that fails comes back on the next run of the same build.
    std::mt19937_64 random(20241216);
    QString alphabet =
        QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
                       "abcXYZ0123456789 ,.;:!?-\"'()«»№");
    // Only the CSV round trip asks for these: a quoted field can hold them, while in tab-separated
    // text a tab would end the field and a line break the film.
    if (lineBreaks)
        alphabet += QStringLiteral("\n\r\t");
    const auto text = [&](std::size_t most) {
        QString made;
        // From 0 to `most` inclusive, so that empty fields and fields full to their capacity both
        // turn up: text(20) gives any of 21 lengths.
        const std::size_t length = random() % (most + 1);
        for (std::size_t i = 0; i < length; ++i)
            made += alphabet[static_cast<qsizetype>(random() % alphabet.size())];
        return made;
    };
    std::vector<TFilm> films;
    for (int i = 0; i < count; ++i) {
        double duration = DurationFromBits(random());
        // Every third film gets 0 to 2999.99 in hundredths, 9550 giving 95.5; the others keep a
        // random bit pattern, which is mostly a huge or a tiny number.
        if (i % 3 == 0)
            duration = static_cast<double>(random() % 300000) / 100;  // everyday running times
        if (IsSignallingNan(duration) || std::isnan(duration) || duration == 0)
            duration = 90;  // a NaN reads back as the one quiet NaN, -0 as 0
        // The film gets the value its text reads back as, not the one drawn: the text may hold
        // fewer digits than the bits do, and then the bytes could not match after an import.
        double readBack = 0;
        EXPECT_FALSE(ParseDuration(GeneralNumberText(duration).toStdString(), u'.', readBack));
        // The cast keeps the low eight bits, so that the year covers the whole byte, 0 to 255.
        films.push_back(
            MakeFilm(text(20), text(20), text(15), static_cast<std::uint8_t>(random()), readBack));
    }
    return films;
}

// The vector's memory is taken for the file's bytes, which holds only while TFilm is laid out
// exactly as the record. QByteArray makes its own copy, so a temporary vector may be passed.
QByteArray BytesOf(const std::vector<TFilm> &films)
{
    return QByteArray(reinterpret_cast<const char *>(films.data()),
                      static_cast<qsizetype>(films.size() * sizeof(TFilm)));
}

TEST_F(FilmsCommand, ListImportListGivesTheSameTextAndTheSameBytes)
{
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "tsv");
        const QByteArray original = BytesOf(RandomFilms(500, csv));
        WriteBytes(Films, original);
        const QStringList format = csv ? QStringList{QStringLiteral("--csv")} : QStringList{};
        const FilmsRun first = Run(QStringList{QStringLiteral("list"), Films} + format);
        ASSERT_EQ(first.ExitCode, 0) << first.Err.toStdString();
        // At least, not exactly, 500: in CSV a line break inside a quoted field adds to the count,
        // while each film still ends its own line.
        EXPECT_EQ(first.Out.count('\n') >= 500, true);

        // Import appends to a file that is there. Without this the CSV pass would add its 500
        // records behind the 500 of the tab-separated pass, and neither comparison below could
        // hold.
        QFile::remove(Path(QStringLiteral("copy.dat")));
        const FilmsRun imported = Run(
            QStringList{QStringLiteral("import"), QStringLiteral("copy.dat")} + format, first.Out);
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
        const FilmsRun second =
            Run(QStringList{QStringLiteral("list"), QStringLiteral("copy.dat")} + format);
        ASSERT_EQ(second.ExitCode, 0);
        EXPECT_EQ(second.Out, first.Out);
        // Equal text is not enough: a byte that list does not show, such as one in the zero
        // padding, could still differ.
        EXPECT_EQ(ReadBytes(QStringLiteral("copy.dat")), original);
    }
}

TEST_F(FilmsCommand, HeaderIsWrittenByListAndSkippedByImport)
{
    WriteBytes(Films, ThreeFilms());
    const FilmsRun listed = Run({QStringLiteral("list"), QStringLiteral("--header"), Films});
    ASSERT_EQ(listed.ExitCode, 0);
    EXPECT_TRUE(listed.Out.startsWith(
        QStringLiteral("Название фильма\tжанр\tСтрана\tГод выпуска\tПродолжительность\n")
            .toUtf8()));
    // Import has to be told of the header too. Taken for a film, the first line would fail at its
    // year, where the column's title stands instead of a number.
    const FilmsRun imported =
        Run({QStringLiteral("import"), QStringLiteral("--header"), QStringLiteral("copy.dat")},
            listed.Out);
    ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
    EXPECT_EQ(ReadBytes(QStringLiteral("copy.dat")), ThreeFilms());
}

TEST_F(FilmsCommand, AddMakesAMissingFileAndAppendsAfterTheLastRecord)
{
    // Nothing has written films.dat in this fresh folder, so the first run has to make the file
    // and the second finds it with one record.
    const QStringList witches{QStringLiteral("add"),        Films,
                              QStringLiteral("--title"),    QStringLiteral("Время ведьм"),
                              QStringLiteral("--genre"),    QStringLiteral("ужасы"),
                              QStringLiteral("--country"),  QStringLiteral("Россия"),
                              QStringLiteral("--year"),     QStringLiteral("90"),
                              QStringLiteral("--duration"), QStringLiteral("95.5")};
    FilmsRun run = Run(witches);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QByteArray());
    EXPECT_EQ(ReadBytes(Films), RecordBytes({Witches().Record}));
    run = Run(witches);
    ASSERT_EQ(run.ExitCode, 0);
    // The same film twice gives two records, 144 bytes: add does not look for duplicates, and the
    // first record stays as it was.
    EXPECT_EQ(ReadBytes(Films), RecordBytes({Witches().Record, Witches().Record}));
}

TEST_F(FilmsCommand, TheLocaleDecidesCodePageAndSeparatorAndCodePageOverridesIt)
{
    FilmsRunOptions german;
    german.Locale = QStringLiteral("de_DE.UTF-8");
    const QStringList add{QStringLiteral("add"),        Films,
                          QStringLiteral("--title"),    QStringLiteral("Götterdämmerung"),
                          QStringLiteral("--genre"),    QString(),
                          QStringLiteral("--country"),  QString(),
                          QStringLiteral("--year"),     QStringLiteral("33"),
                          QStringLiteral("--duration"), QStringLiteral("1,5")};
    ASSERT_EQ(Run(add, {}, german).ExitCode, 0);
    // Byte 0 is the title's count, so the text starts at 1. The ö is stored as 0xF6 and the ä as
    // 0xE4; the last listing below reads these same bytes as ц and д.
    EXPECT_EQ(ReadBytes(Films).mid(1, 4), QByteArray("G\xf6tt"));  // Windows-1252
    EXPECT_EQ(Run({QStringLiteral("list"), Films}, {}, german).Out,
              QStringLiteral("Götterdämmerung\t\t\t33\t1,5\n").toUtf8());
    // Read as Windows-1251 the same byte is another letter; the separator stays the locale's.
    EXPECT_EQ(
        Run({QStringLiteral("list"), QStringLiteral("--code-page"), QStringLiteral("1251"), Films},
            {}, german)
            .Out,
        QStringLiteral("Gцtterdдmmerung\t\t\t33\t1,5\n").toUtf8());
}

// One row of the table below: a command line with its standard input, and a piece of the error
// text it must bring. Name becomes part of the test's name, so it may hold only letters and digits
// and must not repeat.
struct BadInput {
    const char *Name;
    QStringList Arguments;  // after the command's name and the file
    QByteArray Input;
    const char *Message;
};

// googletest finds this by argument lookup and prints the row's name when a test fails, instead of
// dumping the struct's bytes.
void PrintTo(const BadInput &bad, std::ostream *out) { *out << bad.Name; }

class BadInputs : public FilmsCommand, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, AreToldWhyAndWriteNothing)
{
    const BadInput &bad = GetParam();
    // Both starts matter: a refused input must neither change a file that is there nor leave a new
    // one behind.
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "file present" : "file missing");
        QFile::remove(Path(Films));
        if (present)
            WriteBytes(Films, ThreeFilms());
        // The row's first word is the command and the file goes in right behind it: {"import",
        // "--csv"} runs as import films.dat --csv.
        const FilmsRun run =
            Run(QStringList{bad.Arguments.front(), Films} + bad.Arguments.mid(1), bad.Input);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QByteArray());
        // A part of the text is enough, since many rows give only the beginning or the middle of a
        // longer message.
        EXPECT_TRUE(run.Err.contains(bad.Message)) << run.Err.toStdString();
        // MissingFile is what ReadBytes gives where there is no file, so the second pass asks that
        // none was made.
        EXPECT_EQ(ReadBytes(Films), present ? ThreeFilms() : QByteArray(MissingFile));
    }
}

// The command comes first and the file is left out; callers put it in as the second word. Genre
// and country are fixed and valid, so that only the title, year or duration passed in can be at
// fault.
QStringList AddArguments(const char *title, const char *year, const char *duration)
{
    return {QStringLiteral("add"),        QStringLiteral("--title"),  QString::fromUtf8(title),
            QStringLiteral("--genre"),    QStringLiteral("драма"),    QStringLiteral("--country"),
            QStringLiteral("СССР"),       QStringLiteral("--year"),   QString::fromUtf8(year),
            QStringLiteral("--duration"), QString::fromUtf8(duration)};
}

// Five valid fields and the line's end, which import turns into one record of 72 bytes. The tests
// join it to bad lines or repeat it to make long input.
const QByteArray GoodLine = QStringLiteral("Сталкер\tфантастика\tСССР\t79\t163\n").toUtf8();

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    testing::Values(
        BadInput{"AddTitleTooLong",
                 AddArguments("Мастер и Маргарита 1994", "94", "125"),
                 {},
                 "videoteka-films: --title: \"Мастер и Маргарита 1994\" takes 23 bytes in code "
                 "page 1251, 3 more than the 20 the field holds; "},
        // A text whose own words sound like another problem is still only too long.
        BadInput{"AddTitleTooLongSpeakingOfCodePages",
                 AddArguments("Film has no byte in code page 1251", "94", "125"),
                 {},
                 "videoteka-films: --title: \"Film has no byte in code page 1251\" takes 34 "
                 "bytes in code page 1251, 14 more than the 20 the field holds; "},
        BadInput{"AddFourDigitYear",
                 AddArguments("Сталкер", "1979", "163"),
                 {},
                 "videoteka-films: --year: 1979 does not fit the record's one byte (0 to 255)"},
        BadInput{"AddDurationNotANumber",
                 AddArguments("Сталкер", "79", "два часа"),
                 {},
                 "videoteka-films: --duration: \"два часа\" is not a number"},
        BadInput{"AddCharacterNotInCodePage",
                 AddArguments("Crème brûlée", "79", "1"),
                 {},
                 "has no byte in code page 1251"},
        BadInput{"ImportBadYearOnTheLastLine",
                 {QStringLiteral("import")},
                 GoodLine + GoodLine + "Солярис\tфантастика\tСССР\t1972\t167\n",
                 "videoteka-films: standard input: line 3: year: 1972 does not fit the record's "
                 "one byte (0 to 255): a four-digit year does not fit"},
        BadInput{"ImportTooFewFields",
                 {QStringLiteral("import")},
                 GoodLine + "Солярис\t72\t167\n",
                 "videoteka-films: standard input: line 2: 3 fields separated by tabs where a film "
                 "has 5"},
        BadInput{"ImportCountryTooLong",
                 {QStringLiteral("import")},
                 "Фильм\tдрама\tСоединённые Штаты\t90\t100\n",
                 "line 1: country: \"Соединённые Штаты\" takes 17 bytes in code page 1251, 2 more "
                 "than the 15 the field holds"},
        BadInput{"ImportNotUtf8",
                 {QStringLiteral("import")},
                 "\xc0\xe1\xe2\t\t\t1\t1\n",
                 "line 1: title: the text is not valid UTF-8"},
        BadInput{"ImportCsvUnclosedQuote",
                 {QStringLiteral("import"), QStringLiteral("--csv")},
                 "\"Сталкер,фантастика,СССР,79,163\n",
                 "line 1: a quoted field is not closed"},
        BadInput{
            "ImportCsvAsTsv",
            {QStringLiteral("import")},
            "Сталкер,фантастика,СССР,79,163\n",
            "line 1: 1 field separated by tabs where a film has 5 (title, genre, country, year, "
            "duration); separated by commas it has 5 (--delimiter ',')"},
        BadInput{"ImportMissingSource",
                 {QStringLiteral("import"), QStringLiteral("nowhere.tsv")},
                 {},
                 "videoteka-films: nowhere.tsv: "},
        BadInput{"ImportEveryBadLineNamed",
                 {QStringLiteral("import")},
                 "a\t\t\t300\t1\nb\t\t\t1\tx\n",
                 "line 2: duration: \"x\" is not a number"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FilmsCommand, APartialLastRecordIsRefusedUnlessOverTail)
{
    // 154 bytes: two whole records and the first 10 bytes of the third.
    const QByteArray partial = ThreeFilms().left(2 * 72 + 10);
    WriteBytes(Films, partial);
    FilmsRun run = Run({QStringLiteral("import"), Films}, GoodLine);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.contains(
        "films.dat ends in a partial record of 10 bytes after record 2; nothing was written "
        "(--over-tail writes over it)."))
        << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(Films), partial);

    run = Run({QStringLiteral("check"), Films});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "after record 2: a partial last record of 10 bytes\n"
                       "films.dat: 2 records, 1 break of the record format\n");

    // The new record starts where the partial one did, at 144, and covers its 10 bytes. The file
    // ends at 216 bytes; appended after the tail it would have had 226, with the new record out of
    // step.
    run = Run({QStringLiteral("import"), QStringLiteral("--over-tail"), Films}, GoodLine);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QByteArray after = ReadBytes(Films);
    EXPECT_EQ(after.size(), 3 * 72);
    EXPECT_EQ(after.left(2 * 72), partial.left(2 * 72));
    // The third line is the imported film. value() gives an empty array if there are fewer lines,
    // so a short listing fails the comparison instead of reading out of range.
    EXPECT_EQ(Run({QStringLiteral("list"), Films}).Out.split('\n').value(2),
              QStringLiteral("Сталкер\tфантастика\tСССР\t79\t163").toUtf8());
}

// Lines of bytes a record file gets from a long import: more than one write's worth.
QByteArray ManyLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += GoodLine;
    return lines;
}

TEST_F(FilmsCommand, AWritePastTheFileSizeLimitLeavesTheFileAsItWas)
{
    WriteBytes(Films, ThreeFilms());
    // The new records take 40000 * 72 = 2,880,000 bytes and the limit is 2,880,100. They fit by
    // themselves, but behind the 216 bytes already in the file they would end at 2,880,216, so the
    // failure comes only when the file itself grows.
    FilmsRunOptions limited;
    // Room for the new records made ready beside the file, not for the file with them.
    limited.FileSizeLimit = 40000 * 72 + 100;
    const FilmsRun run = Run({QStringLiteral("import"), Films}, ManyLines(40000), limited);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "videoteka-films: films.dat: it would grow past the file-size limit (I/O "
                       "error 223.)\n");
    EXPECT_EQ(ReadBytes(Films), ThreeFilms());
}

// A tmpfs of its own, so that the disk can be filled; root alone may mount one.
class FullDisk : public FilmsCommand {
protected:
    void SetUp() override
    {
        mountPoint = Path(QStringLiteral("disk"));
        ASSERT_TRUE(QDir().mkdir(mountPoint));
        // A skip in SetUp keeps the test's body from running, so without the right to mount,
        // nothing is ever filled on the real disk. 4m is 4,194,304 bytes.
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=4m") != 0)
            GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno)
                         << "): the full disk is not tried";
        mounted = true;
    }
    void TearDown() override
    {
        // TearDown runs after a skipped or failed SetUp too, so it unmounts only what was mounted.
        // MNT_DETACH takes the mount out of the folder tree even if something on it is still in
        // use.
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }

    // Fills the disk but for `room` bytes.
    void FillBut(qint64 room)
    {
        // Opening for writing empties a filler left by an earlier call, so each call measures its
        // room afresh and FillBut can be used twice in one test.
        QFile filler(mountPoint + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush belongs to the test: QFile buffers what it is given, and a full disk may show
        // only once the buffer goes out.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Cutting the filler's end frees the room asked for; a room larger than the filler empties
        // it and does not go below 0.
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - room)));
    }

    QString mountPoint;
    bool mounted = false;
};

TEST_F(FullDisk, AnImportThatFillsTheDiskLeavesTheFileAsItWas)
{
    const QString films = mountPoint + QStringLiteral("/films.dat");
    QFile file(films);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ThreeFilms());
    file.close();
    // Room for the new records made ready beside the file, not for them once more in it.
    FillBut(3'500'000);
    // The 40000 records need 2,880,000 bytes. The 3,500,000 left hold them once but not twice,
    // 5,760,000, so the disk fills while the film file is being extended, after part of the work
    // has succeeded.
    const FilmsRun run = Run({QStringLiteral("import"), films}, ManyLines(40000));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err,
              ("videoteka-films: " + films + ": the disk is full (I/O error 112.)\n").toUtf8());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ThreeFilms());
    file.close();

    // A film added to a missing file on a full disk leaves no file behind.
    FillBut(0);
    // AddArguments leaves the file out, so its first word goes before the path and the rest behind
    // it. Its values are valid: only the disk can refuse this film.
    const FilmsRun add = Run(QStringList{AddArguments("Сталкер", "79", "163").front(),
                                         mountPoint + QStringLiteral("/new.dat")}
                             + AddArguments("Сталкер", "79", "163").mid(1));
    EXPECT_EQ(add.ExitCode, 1);
    EXPECT_TRUE(add.Err.endsWith(": the disk is full (I/O error 112.)\n")) << add.Err.toStdString();
    EXPECT_FALSE(QFile::exists(mountPoint + QStringLiteral("/new.dat")));
}

// Offsets follow the record's 72 bytes: the title's count at 0 with 20 bytes of text behind it,
// the genre's at 21 with 20 more, the country's at 42 with 15, the year at 58, a gap from 59 and
// the duration's eight bytes from 64.
struct BreakCase {
    const char *Name;
    std::size_t Offset;  // in the second record, of the bytes set
    QByteArray Bytes;
    const char *Report;
};

void PrintTo(const BreakCase &c, std::ostream *out) { *out << c.Name; }

class Breaks : public FilmsCommand, public testing::WithParamInterface<BreakCase> {};

TEST_P(Breaks, CheckNamesEachBreakWithItsRecord)
{
    const BreakCase &c = GetParam();
    QByteArray bytes = ThreeFilms();
    // As many bytes go as come, so the file keeps its 216 bytes and the third record its place.
    // The genre's count, at offset 21, is byte 93 of the file.
    bytes.replace(72 + static_cast<qsizetype>(c.Offset), c.Bytes.size(), c.Bytes);
    WriteBytes(Films, bytes);
    const FilmsRun run = Run({QStringLiteral("check"), Films});
    EXPECT_EQ(run.ExitCode, 1);
    // The whole output is compared, so a break reported for the first or third record, or a second
    // one for this record, fails the test as well.
    EXPECT_EQ(run.Out,
              QByteArray(c.Report) + "films.dat: 3 records, 1 break of the record format\n");
}

// The counts are single bytes: 0x15 is 21 and 0x10 is 16, each one over its field, and 0xFF is the
// largest a byte can say. The NaN's bytes run from the lowest to the highest and need their length
// given, since the array would otherwise end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Table, Breaks,
    testing::Values(
        BreakCase{"TitleLength21", 0, "\x15",
                  "record 2: title length 21 is over the field's 20 characters: the text runs "
                  "into the genre\n"},
        BreakCase{"GenreLength255", 21, "\xff",
                  "record 2: genre length 255 is over the field's 20 characters: the text runs "
                  "into the country\n"},
        BreakCase{"CountryLength16", 42, "\x10",
                  "record 2: country length 16 is over the field's 15 characters: the text runs "
                  "into the year\n"},
        // Exponent all ones, the top fraction bit clear, another set: 0x7FF4000000000000.
        BreakCase{"SignallingNan", 64, QByteArray("\0\0\0\0\0\0\xf4\x7f", 8),
                  "record 2: duration is a signalling NaN, which has no text (Invalid floating "
                  "point operation)\n"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(FilmsCommand, CheckPassesAConformingFileWithAnyTailsGapAndYear)
{
    QByteArray bytes = ThreeFilms();
    // The title "Время ведьм" has 11 characters, in bytes 1 to 11; byte 20 is the last of the
    // field and belongs to no text.
    bytes[20] = 'x';     // after the title's count
    bytes[59] = '\xff';  // the gap
    bytes[58] = '\xff';  // the year
    bytes[72 + 64] = 1;  // a quiet NaN is conforming: 0x7FF8...01
    // The two highest bytes become 0x7FF8, whose top fraction bit is set; that bit makes the NaN
    // quiet, where the 0x7FF4 of the table above is signalling. The bytes between keep what the
    // record's own duration had.
    bytes[72 + 70] = '\xf8';
    bytes[72 + 71] = '\x7f';
    WriteBytes(Films, bytes);
    const FilmsRun run = Run({QStringLiteral("check"), Films});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "films.dat: 3 records, meets the record format\n");
}

// A field whose count is its capacity is full, not broken: a title and a genre of 20, a country
// of 15, alone and all in one record; beside them a break of another field is the only one named.
TEST_F(FilmsCommand, CheckTakesAFieldFullToItsCapacityAsConforming)
{
    QByteArray bytes = RecordBytes(
        {Witches().Record, Carrot().Record, Boy().Record, Witches().Record, Carrot().Record});
    // Only the count bytes change. The text behind each stays as it was, so a raised count takes
    // in the padding up to the field's very end.
    bytes[0] = 20;
    bytes[72 + 21] = 20;
    bytes[2 * 72 + 42] = 15;
    bytes[3 * 72] = 20;
    bytes[3 * 72 + 21] = 20;
    bytes[3 * 72 + 42] = 15;
    bytes[4 * 72] = 20;
    bytes[4 * 72 + 21] = 20;
    // One more than the country holds, in a record whose title and genre are exactly full. A check
    // that took 20 for too long would report more than this one break.
    bytes[4 * 72 + 42] = 16;
    WriteBytes(Films, bytes);
    const FilmsRun run = Run({QStringLiteral("check"), Films});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, "record 5: country length 16 is over the field's 15 characters: the text "
                       "runs into the year\n"
                       "films.dat: 5 records, 1 break of the record format\n");
}

// A regular file whose size says less than its reads give (procfs says 0 for a status of
// hundreds of bytes): check reads as far as list and the window do, no further.
TEST_F(FilmsCommand, CheckAndListReadAFileWhoseSizeLiesAlike)
{
    const QString status = QStringLiteral("/proc/self/status");
    // The test needs a file that claims to be empty but is not; where the size is told truthfully,
    // there is nothing to compare.
    if (QFileInfo(status).size() != 0)
        GTEST_SKIP() << "procfs here gives its files a size";
    // Both commands must stop at the claimed size of 0. Had either read on, the hundreds of bytes
    // of status text would appear as films or as a partial last record.
    const FilmsRun listed = Run({QStringLiteral("list"), status});
    EXPECT_EQ(listed.ExitCode, 0) << listed.Err.toStdString();
    EXPECT_EQ(listed.Out, QByteArray());
    const FilmsRun checked = Run({QStringLiteral("check"), status});
    EXPECT_EQ(checked.ExitCode, 0) << checked.Err.toStdString();
    EXPECT_EQ(checked.Out, "/proc/self/status: 0 records, meets the record format\n");
}

TEST_F(FilmsCommand, ListStopsAtASignallingNanWithTheRecordsNumber)
{
    WriteBytes(Films,
               RecordBytes({Witches().Record, Carrot().Record, Broken().Record, Boy().Record}));
    const FilmsRun run = Run({QStringLiteral("list"), Films});
    EXPECT_EQ(run.ExitCode, 1);
    // Unlike a refused import, a listing that fails keeps what it has already put out: the rows of
    // records 1 and 2 are there, and the good record 4 after the broken one is not.
    EXPECT_EQ(run.Out,
              (Witches().Row.join(u'\t') + u'\n' + Carrot().Row.join(u'\t') + u'\n').toUtf8());
    EXPECT_EQ(run.Err, "videoteka-films: films.dat: record 3: Invalid floating point operation.\n");
}

TEST_F(FilmsCommand, AppendsWhileAnotherOpenListsTheFileAndNotWhileOneWritesIt)
{
    WriteBytes(Films, ThreeFilms());
    host::File listing;
    // As the window's "Открыть файл" opens it.
    ASSERT_EQ(host::OpenFile(Path(Films), host::Access::ReadWrite, host::Share::ReadWrite,
                             host::Disposition::OpenExisting, listing),
              0);
    // The open handle shares both reading and writing, so import may write and list may read
    // beside it. The fourth record shows in the size below, 288 bytes.
    EXPECT_EQ(Run({QStringLiteral("import"), Films}, GoodLine).ExitCode, 0);
    EXPECT_EQ(Run({QStringLiteral("list"), Films}).ExitCode, 0);
    EXPECT_EQ(host::CloseFile(listing), host::NoError);
    EXPECT_EQ(ReadBytes(Films).size(), 4 * 72);

    // As "Создать файл" opens a file: others may only read it.
    host::File writing;
    // This handle shares reading alone, so import's request to write conflicts with it.
    // OpenExisting keeps the four records, which leaves something to compare afterwards.
    ASSERT_EQ(host::OpenFile(Path(Films), host::Access::Write, host::Share::Read,
                             host::Disposition::OpenExisting, writing),
              0);
    const QByteArray before = ReadBytes(Films);
    const FilmsRun refused = Run({QStringLiteral("import"), Films}, GoodLine);
    // Closed only after the import has ended, since the refusal rests on the handle being open
    // during the run.
    EXPECT_EQ(host::CloseFile(writing), host::NoError);
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Err, "videoteka-films: films.dat: cannot open: another program is using it "
                           "(I/O error 32.)\n");
    EXPECT_EQ(ReadBytes(Films), before);
}

TEST_F(FilmsCommand, UsageErrorsExitWithTwo)
{
    // In turn: no command, an unknown one, no file, a word too many, add without its other fields,
    // and a code page that is not taken. No film file is written in this test, so the words alone
    // bring the refusal, and 2 tells it from the 1 of bad data.
    for (const QStringList &arguments :
         {QStringList{}, QStringList{QStringLiteral("show"), Films},
          QStringList{QStringLiteral("list")},
          QStringList{QStringLiteral("list"), Films, QStringLiteral("more")},
          QStringList{QStringLiteral("add"), Films, QStringLiteral("--title"), QStringLiteral("x")},
          QStringList{QStringLiteral("list"), QStringLiteral("--code-page"),
                      QStringLiteral("65001"), Films}}) {
        const FilmsRun run = Run(arguments);
        EXPECT_EQ(run.ExitCode, 2) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.Err.startsWith("videoteka-films: ")) << run.Err.toStdString();
    }
    // Both answers are looked for on standard output, not among the errors. The version is
    // compared whole, the help only for its line on import.
    EXPECT_EQ(Run({QStringLiteral("--version")}).Out, "videoteka-films 0.1\n");
    EXPECT_TRUE(Run({QStringLiteral("--help")}).Out.contains("import FILE [SOURCE]"));
}

}  // namespace
