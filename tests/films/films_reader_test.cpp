// The import's reading side: lines split into fields the same whatever blocks the source gives,
// a line too long refused before reading on, and the sources opened by name or the standard
// input, with their failures and a Ctrl+C while waiting on a pipe.
#include "bytesource.h"
#include "childprocess.h"
#include "delimited.h"
#include "filmserror.h"
#include "interruption.h"
#include "scratchfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limit on a line's bytes without its line break; the refusal text checked below spells it out as
// 65536.
constexpr std::size_t MaxLine = DelimitedReader::MaxLineBytes;

// Gives a text at most `chunk` bytes a read, so that lines cross the reader's refills anywhere.
class ChunkedSource : public ByteSource {
public:
    // Keeps only a view, so the text must outlive the source. `chunk` must not be 0, or the first
    // read would look like the end of the text.
    ChunkedSource(std::string_view text, std::size_t chunk) : rest_(text), chunk_(chunk) {}

    std::size_t Read(char *buffer, std::size_t room) override
    {
        // The smallest of the three bounds the copy; once the text is used up it is 0, which is
        // how the source reports its end. Six bytes with a chunk of 7 come as 6, then 0.
        const std::size_t count = std::min({room, chunk_, rest_.size()});
        std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

private:
    std::string_view rest_;
    std::size_t chunk_;
};

// Gives `prefix`, then `filler` for ever, as much as is asked; counts what it gave.
class EndlessSource : public ByteSource {
public:
    EndlessSource(std::string prefix, char filler) : prefix_(std::move(prefix)), filler_(filler) {}

    // Prefix and filler are not mixed in one read: with a 6-byte prefix and room for more, the
    // first read returns just those 6 bytes, and the following ones fill the whole room.
    std::size_t Read(char *buffer, std::size_t room) override
    {
        std::size_t count = room;
        // `given_` doubles as the offset into the prefix, so a prefix larger than the room is
        // continued where the last read stopped.
        if (given_ < prefix_.size()) {
            count = std::min(room, prefix_.size() - given_);
            std::memcpy(buffer, prefix_.data() + given_, count);
        } else {
            std::memset(buffer, filler_, count);
        }
        given_ += count;
        return count;
    }

    // Lets a test compare the total before and after a call, to see whether the reader asked for
    // more.
    std::size_t Given() const { return given_; }

private:
    std::string prefix_;
    char filler_;
    std::size_t given_ = 0;
};

struct ReadLine {
    // The line the record starts on, counted from 1; a quoted field with breaks makes the next
    // record's number jump by more than one.
    long long Number;
    std::vector<std::string> Fields;
    // A byte offset from the start of the text, with the break and a dropped "\r" counted:
    // "a\tb\n\tc" gives 4, then 6.
    std::uint64_t Position;  // after the line

    // Compares number and position along with the fields, so a wrong count fails a test even when
    // the split is right.
    bool operator==(const ReadLine &) const = default;
};

// Found by GoogleTest through the argument's type; PrintToString escapes the fields, so tabs and
// breaks stay visible in a failure.
void PrintTo(const ReadLine &line, std::ostream *out)
{
    *out << "line " << line.Number << " to " << line.Position << ": "
         << testing::PrintToString(line.Fields);
}

// Holds the lines read before the stop as well as the error; `ErrorLine` stays 0 when the text was
// read to its end.
struct ReadText {
    std::vector<ReadLine> Lines;
    std::string Error;
    long long ErrorLine = 0;
};

// Reads until Next returns false. The fields are copied into strings because the views are good
// only until the following Next, while the result outlives the reader too.
ReadText ReadAll(ByteSource &source, FieldFormat format)
{
    DelimitedReader reader(source, format);
    ReadText read;
    std::vector<std::string_view> fields;
    while (reader.Next(fields, read.Error))
        read.Lines.push_back({reader.LineNumber(),
                              std::vector<std::string>(fields.begin(), fields.end()),
                              reader.Position()});
    // Next returns false both at the end and on a refusal; only a non-empty error tells them
    // apart, and then LineNumber gives the line where the refused record starts.
    if (!read.Error.empty())
        read.ErrorLine = reader.LineNumber();
    return read;
}

// The chunk sizes every text is read with: a byte at a time, a few at a time, everything asked.
constexpr std::size_t Chunks[] = {1, 7, DelimitedReader::BufferBytes};

// A case lists the lines expected before any error; the two defaults mean the text is read to its
// end without one.
struct SplitCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *Name;
    FieldFormat Format;
    std::string_view Text;
    std::vector<ReadLine> Lines;
    const char *Error = "";
    long long ErrorLine = 0;
};

// Shows the case by name in GoogleTest's output instead of dumping the struct's bytes.
void PrintTo(const SplitCase &c, std::ostream *out) { *out << c.Name; }

class Split : public testing::TestWithParam<SplitCase> {};

// Any difference between chunk sizes points to state lost between refills, such as a "\r" and its
// "\n", or the two halves of a doubled quote, arriving in separate reads.
TEST_P(Split, TheSameFieldsWhateverBlocksTheSourceGives)
{
    const SplitCase &c = GetParam();
    for (const std::size_t chunk : Chunks) {
        SCOPED_TRACE("read " + std::to_string(chunk) + " bytes at a time");
        ChunkedSource source(c.Text, chunk);
        const ReadText read = ReadAll(source, c.Format);
        EXPECT_EQ(read.Lines, c.Lines);
        EXPECT_EQ(read.Error, c.Error);
        EXPECT_EQ(read.ErrorLine, c.ErrorLine);
    }
}

using Tsv = std::vector<ReadLine>;

INSTANTIATE_TEST_SUITE_P(
    Table, Split,
    testing::Values(
        SplitCase{"TsvEmpty", FieldFormat::Tsv, "", {}},
        SplitCase{"TsvOnlyABreak", FieldFormat::Tsv, "\n", {{1, {""}, 1}}},
        SplitCase{"TsvLastLineWithoutBreak",
                  FieldFormat::Tsv,
                  "a\tb\n\tc",
                  {{1, {"a", "b"}, 4}, {2, {"", "c"}, 6}}},
        SplitCase{"TsvCrBeforeBreakOrAtEndDropped",
                  FieldFormat::Tsv,
                  "a\r\tb\r\n\r\nc\r",
                  {{1, {"a\r", "b"}, 6}, {2, {""}, 8}, {3, {"c"}, 10}}},
        SplitCase{"TsvEmptyFields", FieldFormat::Tsv, "\t\t\n", {{1, {"", "", ""}, 3}}},
        SplitCase{"TsvQuotesAndCommasAreText",
                  FieldFormat::Tsv,
                  "\"a,b\"\t\"\n",
                  {{1, {"\"a,b\"", "\""}, 8}}},
        SplitCase{"CsvEmpty", FieldFormat::Csv, "", {}},
        SplitCase{"CsvOnlyABreak", FieldFormat::Csv, "\n", {{1, {""}, 1}}},
        SplitCase{
            "CsvTrailingComma", FieldFormat::Csv, "a,\nb,", {{1, {"a", ""}, 3}, {2, {"b", ""}, 5}}},
        SplitCase{"CsvDoubledQuotes",
                  FieldFormat::Csv,
                  "\"say \"\"hi\"\"\",\"\"\"\",\"\"\n",
                  {{1, {"say \"hi\"", "\"", ""}, 21}}},
        SplitCase{"CsvBreaksInQuotesCountAsLines",
                  FieldFormat::Csv,
                  "\"two\nlines\",1\r\n\"\r\n\n\"\nz,2",
                  {{1, {"two\nlines", "1"}, 15}, {3, {"\r\n\n"}, 21}, {6, {"z", "2"}, 24}}},
        SplitCase{"CsvCrInsideQuotesKept",
                  FieldFormat::Csv,
                  "\"a\r\"\r\n\"b\r\"",
                  {{1, {"a\r"}, 6}, {2, {"b\r"}, 10}}},
        SplitCase{"CsvTextAfterAClosingQuoteJoinsTheField",
                  FieldFormat::Csv,
                  "\"a,\"b\"c,d\r\n",
                  {{1, {"a,b\"c", "d"}, 11}}},
        SplitCase{"CsvQuoteInsideAPlainFieldIsText",
                  FieldFormat::Csv,
                  "a\"b,c\"\n",
                  {{1, {"a\"b", "c\""}, 7}}},
        SplitCase{"CsvClosedAtTheEnd", FieldFormat::Csv, "x,\"a\"\"\"", {{1, {"x", "a\""}, 7}}},
        SplitCase{"CsvUnclosedQuote",
                  FieldFormat::Csv,
                  "a\n\"b\n\"\"c\n",
                  {{1, {"a"}, 2}},
                  "a quoted field is not closed",
                  2}),
    [](const auto &info) { return std::string(info.param.Name); });

// Records of every size up to the limit, quoted fields with quotes and line breaks among them,
// so that lines cross the reader's refills and the moves of its rest to the front of its buffer.
struct Generated {
    std::string Text;
    // What the reader must return for `Text`, with quotes undone, recorded while the text is
    // built.
    std::vector<ReadLine> Lines;
};

// Appends whole records until at least `bytes` are written, so the text may run over by part of a
// record. The fixed seed gives the same text on each run.
Generated GenerateCsv(std::size_t bytes)
{
    std::minstd_rand random(20240229);
    Generated made;
    long long line = 1;
    while (made.Text.size() < bytes) {
        std::vector<std::string> fields;
        long long breaks = 0;
        const int count = 1 + int(random() % 6);
        // Bounds the content of all the record's fields together. The 64 bytes kept back cover
        // what is added around it: up to 6 fields with 2 enclosing quotes and 1 doubled one, 5
        // commas and a "\r" make 24, so no record passes the limit.
        std::size_t room = 1 + random() % (MaxLine - 64);
        for (int i = 0; i < count; ++i) {
            // Taking at most half of the remaining room leaves some for later fields; with a room
            // of 1 the field is empty. The letter changes with the column, so text landing in the
            // wrong field shows.
            std::string field(std::min<std::size_t>(room / 2, random() % 20000), 'a' + char(i));
            room -= field.size();
            const bool quoted = random() % 2 == 0;
            // An empty field must be left out, as the remainder by its size would divide by zero.
            // Quoted and empty is still written, as two quotes.
            if (quoted && !field.empty()) {
                // The three places may coincide, the later character replacing the earlier; the
                // break is put last, so a non-empty quoted field contains exactly one.
                field[random() % field.size()] = '"';
                field[random() % field.size()] = ',';
                field[random() % field.size()] = '\n';
            }
            if (i != 0)
                made.Text += ',';
            if (quoted) {
                made.Text += '"';
                // Writes the field as CSV while `field` itself keeps the undoubled text that the
                // reader should return.
                for (const char c : field) {
                    made.Text += c;
                    if (c == '"')
                        made.Text += '"';
                    // Counted here because the field is moved away below, and the next record's
                    // line number depends on it.
                    breaks += c == '\n' ? 1 : 0;
                }
                made.Text += '"';
            } else {
                // Needs no quoting: an unquoted field holds nothing but its column's letter.
                made.Text += field;
            }
            fields.push_back(std::move(field));
        }
        made.Text += random() % 2 == 0 ? "\n" : "\r\n";
        // The size is taken after the line break was added, so the position points at the next
        // record's first byte.
        made.Lines.push_back({line, std::move(fields), made.Text.size()});
        line += breaks + 1;
    }
    return made;
}

TEST(Split, ManyBuffersOfLinesOfEverySizeReadAsWritten)
{
    // Three buffers' worth, so that even the largest chunk needs several refills.
    const Generated csv = GenerateCsv(3 * DelimitedReader::BufferBytes);
    // The same lines as TSV: no quotes, the fields as they are.
    Generated tsv;
    for (const ReadLine &line : csv.Lines) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < line.Fields.size(); ++i) {
            // A copy, since `csv.Lines` is still needed for the comparison below.
            std::string field = line.Fields[i];
            // TSV has no quoting, so a break would split the record; quotes and commas stay, being
            // plain text there.
            std::replace(field.begin(), field.end(), '\n', ' ');
            tsv.Text += (i == 0 ? "" : "\t") + field;
            fields.push_back(std::move(field));
        }
        tsv.Text += '\n';
        // With the breaks gone a record is exactly one line, so its number is the count of those
        // before it plus one.
        tsv.Lines.push_back(
            {static_cast<long long>(tsv.Lines.size()) + 1, std::move(fields), tsv.Text.size()});
    }
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{4093}, DelimitedReader::BufferBytes}) {
        SCOPED_TRACE("read " + std::to_string(chunk) + " bytes at a time");
        ChunkedSource csvSource(csv.Text, chunk);
        const ReadText csvRead = ReadAll(csvSource, FieldFormat::Csv);
        EXPECT_EQ(csvRead.Error, "");
        // Compared as a bool: EXPECT_EQ would print the long fields of both sides on a mismatch.
        EXPECT_TRUE(csvRead.Lines == csv.Lines) << "CSV lines differ";
        ChunkedSource tsvSource(tsv.Text, chunk);
        const ReadText tsvRead = ReadAll(tsvSource, FieldFormat::Tsv);
        EXPECT_EQ(tsvRead.Error, "");
        EXPECT_TRUE(tsvRead.Lines == tsv.Lines) << "TSV lines differ";
    }
}

TEST(Split, FieldsStayValidUntilTheNextLine)
{
    // Two records in one read: the first's fields, undone in place, must not be touched by
    // looking at the second.
    TextSource source("\"a\"\"b\",c\n\"d\"\n");
    // The fields point into the reader's own buffer, where `"a""b"` has become `a"b`; they are
    // therefore checked before the next call.
    DelimitedReader reader(source, FieldFormat::Csv);
    std::vector<std::string_view> fields;
    std::string error;
    ASSERT_TRUE(reader.Next(fields, error));
    EXPECT_EQ(fields, (std::vector<std::string_view>{"a\"b", "c"}));
    ASSERT_TRUE(reader.Next(fields, error));
    EXPECT_EQ(fields, (std::vector<std::string_view>{"d"}));
    // False with an empty error is the ordinary end of the text.
    EXPECT_FALSE(reader.Next(fields, error));
    EXPECT_EQ(error, "");
}

// A line at the limit is read; one byte more is refused as too long, with its line's number.
TEST(LongLines, AtTheLimitReadOneByteMoreRefused)
{
    const std::string limit(MaxLine, 'x');
    // One quote, 65533 breaks, a closing quote and a comma make exactly 65536 bytes: quotes,
    // separators and quoted breaks all count towards the limit.
    const std::string quotedLimit = "\"" + std::string(MaxLine - 3, '\n') + "\",";
    struct Case {
        const char *Name;
        FieldFormat Format;
        std::string Text;
        // Lines expected to be read: 2 when the long one is accepted, 1 when only the "a" before
        // it is.
        std::size_t Lines;
    };
    // The short first line moves the long one off the start of the buffer and makes its number 2.
    // The cases at the limit followed by a break show that the break itself is not counted.
    const Case cases[] = {
        {"tsv at the limit", FieldFormat::Tsv, "a\n" + limit + "\n", 2},
        {"tsv at the limit at the end", FieldFormat::Tsv, "a\n" + limit, 2},
        {"tsv over", FieldFormat::Tsv, "a\n" + limit + "x\n", 1},
        {"tsv over at the end", FieldFormat::Tsv, "a\n" + limit + "\t", 1},
        {"csv at the limit", FieldFormat::Csv, "a\n" + quotedLimit + "\n", 2},
        {"csv over", FieldFormat::Csv, "a\n" + quotedLimit + "x\n", 1},
        {"csv over at the end", FieldFormat::Csv, "a\n" + quotedLimit + "x", 1},
    };
    for (const Case &c : cases) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(c.Name) + ", " + std::to_string(chunk) + " bytes at a time");
            ChunkedSource source(c.Text, chunk);
            const ReadText read = ReadAll(source, c.Format);
            EXPECT_EQ(read.Lines.size(), c.Lines);
            if (c.Lines == 2) {
                EXPECT_EQ(read.Error, "");
            } else {
                EXPECT_EQ(read.Error,
                          "the line is longer than 65536 bytes, more than any film takes");
                // The line where the record starts, even for the CSV cases with thousands of
                // breaks inside the quotes.
                EXPECT_EQ(read.ErrorLine, 2);
            }
        }
    }
}

// A source without line breaks (zeros, tabs, commas, an open quote) ends after its first buffer,
// and the reader asks for nothing more.
TEST(LongLines, AnEndlessLineEndsTheReadingAtOnce)
{
    struct Case {
        FieldFormat Format;
        const char *Prefix;
        char Filler;
    };
    // Two good lines come first, then a byte that cannot end the third. In the last case the
    // filler quotes pair up as doubled ones, so the opened field does not close.
    const Case cases[] = {{FieldFormat::Tsv, "a\tb\nc\n", '\0'},
                          {FieldFormat::Tsv, "a\tb\nc\n", '\t'},
                          {FieldFormat::Csv, "a,b\nc\n", ','},
                          {FieldFormat::Csv, "a,b\nc\n\"", 'x'},
                          {FieldFormat::Csv, "a,b\nc\n\"", '"'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Prefix) + " then "
                     + testing::PrintToString(c.Filler));
        EndlessSource source(c.Prefix, c.Filler);
        DelimitedReader reader(source, c.Format);
        std::vector<std::string_view> fields;
        std::string error;
        int lines = 0;
        while (reader.Next(fields, error))
            ++lines;
        EXPECT_EQ(lines, 2);
        EXPECT_NE(error.find("longer than 65536 bytes"), std::string::npos) << error;
        EXPECT_EQ(reader.LineNumber(), 3);
        // Taken after the refusal, to show that one more Next fails again without touching the
        // source.
        const std::size_t given = source.Given();
        EXPECT_LE(given, MaxLine + DelimitedReader::BufferBytes);
        EXPECT_FALSE(reader.Next(fields, error));
        EXPECT_EQ(source.Given(), given) << "read on after the refusal";
    }
}

TEST(DescriptorSources, DevZeroIsRefusedAsOneLongLine)
{
    // Opening succeeds, as the device is readable; the refusal comes from the reader, for which
    // zero bytes are text like any other.
    const auto source = DescriptorSource::Open(QStringLiteral("/dev/zero"));
    DelimitedReader reader(*source, FieldFormat::Tsv);
    std::vector<std::string_view> fields;
    std::string error;
    EXPECT_FALSE(reader.Next(fields, error));
    EXPECT_NE(error.find("longer than 65536 bytes"), std::string::npos) << error;
    EXPECT_EQ(reader.LineNumber(), 1);
}

TEST(DescriptorSources, AFileIsReadWholeAndClosedAfter)
{
    const ScratchFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // More than one buffer, so the file cannot be taken in a single refill.
    const Generated csv = GenerateCsv(DelimitedReader::BufferBytes + 12345);
    folder.WriteBytes(QStringLiteral("films.csv"),
                      QByteArray(csv.Text.data(), qsizetype(csv.Text.size())));
    const QString path = folder.Path(QStringLiteral("films.csv"));
    // Counted before the inner block; leaving that block destroys the source, which must bring the
    // count back.
    const int before = OpenDescriptorCount();
    {
        const auto source = DescriptorSource::Open(path);
        EXPECT_EQ(source->Name(), path);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // Device and inode together identify the file whatever path leads to it, so they must
        // match what stat says of the path.
        EXPECT_EQ(source->Device(), status.st_dev);
        EXPECT_EQ(source->Inode(), status.st_ino);
        EXPECT_EQ(OpenDescriptorCount(), before + 1);
        const ReadText read = ReadAll(*source, FieldFormat::Csv);
        EXPECT_EQ(read.Error, "");
        EXPECT_TRUE(read.Lines == csv.Lines) << "lines differ";
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(DescriptorSources, WhatCannotBeOpenedIsNamedWithTheWindowsMessage)
{
    const ScratchFolder folder;
    ASSERT_TRUE(folder.IsValid());
    struct Case {
        QString Name;
        QString Message;
        std::int32_t Code;
    };
    // Linux lets a folder be opened for reading and fails only at the read, hence "cannot read"
    // for it, though Open already throws.
    const Case cases[] = {
        {folder.Path(QStringLiteral("missing.tsv")),
         folder.Path(QStringLiteral("missing.tsv"))
             + QStringLiteral(": cannot open: no such file (File not found.)"),
         2},
        {folder.FolderPath(),
         folder.FolderPath()
             + QStringLiteral(": cannot read: it is a folder (File access denied.)"),
         5},
    };
    // The folder case is the one that could leak, since a descriptor exists by the time it is
    // refused.
    const int before = OpenDescriptorCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        try {
            DescriptorSource::Open(c.Name);
            ADD_FAILURE() << "opened";
        } catch (const FilmsError &error) {
            EXPECT_EQ(error.Message(), c.Message);
            EXPECT_EQ(error.Code, c.Code);
        }
    }
    EXPECT_EQ(OpenDescriptorCount(), before) << "a refused source left its descriptor open";
}

// The standard input is read under its own name for "" and "-", and stays open after.
TEST(DescriptorSources, TheStandardInputIsReadAndLeftOpen)
{
    // Runs in a child because dup2 replaces the standard input, which the test process must keep.
    const std::string report = RunInChild([] {
        int ends[2];
        // Five bytes fit in the pipe, so writing before anyone reads does not block. The write end
        // has to be closed before the reading, or the reader would wait for more instead of seeing
        // the end.
        if (::pipe(ends) != 0 || ::dup2(ends[0], STDIN_FILENO) != STDIN_FILENO
            || ::write(ends[1], "a\tb\nc", 5) != 5)
            return std::string("cannot make the standard input a pipe");
        ::close(ends[1]);
        Report found;
        // The first source takes both lines and is destroyed at the end of its pass; the second
        // finds the same pipe at its end and reads 0 lines without an error from a closed
        // descriptor.
        for (const char *name : {"", "-"}) {
            const auto source = DescriptorSource::Open(QString::fromLatin1(name));
            found.Check("named so", source->Name() == QStringLiteral("standard input"));
            const ReadText read = ReadAll(*source, FieldFormat::Tsv);
            found.Check("lines read", static_cast<std::int64_t>(read.Lines.size()),
                        std::string_view(name).empty() ? 2 : 0);
        }
        // F_GETFD fails with -1 on a closed descriptor, so this checks that neither source closed
        // it.
        found.Check("still open", ::fcntl(STDIN_FILENO, F_GETFD) != -1);
        return found.Text();
    });
    EXPECT_EQ(report, "");
}

// A standard input the process does not have fails at the open, one open only for writing at
// the first read, both with the window's message for an invalid handle.
TEST(DescriptorSources, AnUnreadableStandardInputIsNamedWithTheWindowsMessage)
{
    struct Case {
        const char *Label;
        // Returns 0 when the standard input is ready for the case; anything else ends the child
        // with a report that fails the test.
        int (*Prepare)();
        const char *Doing;
    };
    const Case cases[] = {
        {"closed", [] { return ::close(STDIN_FILENO); }, "cannot open"},
        {"write-only",
         [] {
             // The descriptor is valid, so the open has nothing to object to; reading from it
             // fails with the same system error as a closed one.
             const int fd = ::open("/dev/null", O_WRONLY);
             return fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO ? 0 : -1;
         },
         "cannot read"},
    };
    for (const Case &c : cases) {
        const std::string report = RunInChild([&]() -> std::string {
            if (c.Prepare() != 0)
                return "cannot prepare the standard input";
            try {
                const auto source = DescriptorSource::Open(QStringLiteral("-"));
                char byte = 0;
                // Reached only in the write-only case: with the standard input closed, Open has
                // already thrown.
                source->Read(&byte, 1);
            } catch (const FilmsError &error) {
                Report found;
                found.Check("message",
                            error.Message()
                                == QStringLiteral("standard input: %1: it is not open for this "
                                                  "(I/O error 6.)")
                                       .arg(QLatin1String(c.Doing)));
                found.Check("code", error.Code, 6);
                return found.Text();
            }
            // Nothing was thrown; the non-empty text makes the check in the parent fail.
            return "read";
        });
        EXPECT_EQ(report, "") << c.Label;
    }
}

// Ctrl+C while the reader waits on a pipe that gives nothing stops the reading at once.
TEST(DescriptorSources, AnInterruptionStopsTheWaitForAPipe)
{
    // In a child, so the signal handling and the SIGINTs do not reach the test process. The
    // handler must be in place before the thread starts, or the first signal would end the child.
    const std::string report = RunInChild([]() -> std::string {
        CatchInterruptions();
        int ends[2];
        if (::pipe(ends) != 0)
            return "pipe failed";
        // Opens the pipe's read end by path. The write end stays open and unused, so a read blocks
        // rather than reporting the end.
        const auto source = DescriptorSource::Open(QStringLiteral("/dev/fd/%1").arg(ends[0]));
        DelimitedReader reader(*source, FieldFormat::Tsv);
        std::atomic<bool> done = false;
        // Taken on the thread that will read, so the signal is delivered there and breaks its
        // blocked read, not the sender's sleep.
        const pthread_t waiting = ::pthread_self();
        // Until the read has returned: a signal that lands before the read begins is only noted.
        std::thread interrupter([&] {
            while (!done) {
                ::pthread_kill(waiting, SIGINT);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Stays as the report if Next returns without throwing.
        std::string found = "no interruption";
        try {
            std::vector<std::string_view> fields;
            std::string error;
            reader.Next(fields, error);
        } catch (const Interruption &interruption) {
            found = interruption.Signal == SIGINT ? "" : "another signal";
        }
        // Must come before the join, which would otherwise wait for a loop that does not end. The
        // join in turn must precede the return, as the thread uses `done` and `waiting` by
        // reference.
        done = true;
        interrupter.join();
        return found;
    });
    EXPECT_EQ(report, "");
}

}  // namespace
