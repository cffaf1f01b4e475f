#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ByteSource;

// Lines of fields: tab-separated (one line per record, fields as they are), CSV (RFC 4180:
// fields holding the delimiter, a comma unless told otherwise, a quote or a line break are
// quoted, quotes doubled), or JSON Lines (one object a line, read as the line's one field).

enum class FieldFormat { Tsv, Csv, Json };

// Appends one field, in UTF-8, with the separator before it unless it is the first.
void AppendField(std::string &line, QStringView text, FieldFormat format, bool first,
                 char delimiter = ',');

// Reads the lines of a UTF-8 text one by one, from a source of any size in one buffer. A last
// line without its line break counts; an empty text, or the empty rest after a last line break,
// has no line. "\r\n" ends a line too.
class DelimitedReader {
public:
    // The most a line (a CSV record, with the line breaks inside its quotes) may hold, its own
    // "\n" not counted: far more than any film takes, and a bound on what a source without line
    // breaks makes the reader hold.
    static constexpr std::size_t MaxLineBytes = 65536;
    // How much is read from the source at a time, at most.
    static constexpr std::size_t BufferBytes = std::size_t{1} << 20;

    // `delimiter`: what separates CSV fields (an ASCII character other than a quote or a line
    // break: ";" as spreadsheets save for locales whose decimal separator is ",", a tab, "|").
    DelimitedReader(ByteSource &source, FieldFormat format, char delimiter = ',');

    // The next line's fields, valid until the next call; false at the end. A line longer than
    // MaxLineBytes, or a CSV line whose quoted field is never closed, sets `error` and ends the
    // reading there, with LineNumber the line's. A failure of the source is raised.
    bool Next(std::vector<std::string_view> &fields, std::string &error);
    // The number of the line Next gave last, from 1; a quoted CSV field may take several.
    long long LineNumber() const { return line_; }
    // How many bytes of the source the lines given so far took.
    std::uint64_t Position() const { return position_; }

private:
    // Where the CSV record being looked for stands, at the end of what has been scanned.
    enum class CsvState { FieldStart, Plain, Quoted, QuoteSeen };
    // A CSV field, as offsets from the start of its record: its first byte (the opening quote
    // when quoted), its closing quote (npos when not quoted), and the separator after it.
    struct CsvSpan {
        std::size_t Start;
        std::size_t Close;
        std::size_t End;
    };

    bool FindTsvEnd(const char *line, std::size_t held);
    bool FindCsvEnd(const char *line, std::size_t held);
    bool EndCsvAtEnd(std::size_t held, std::string &error);
    std::size_t NextBreak(const char *line, std::size_t at, std::size_t held);
    void Fill();
    bool Refuse(std::string &error, const char *why);
    void SplitTsv(char *line, std::vector<std::string_view> &fields) const;
    void SplitCsv(char *line, std::vector<std::string_view> &fields) const;

    ByteSource &source_;
    FieldFormat format_;
    char delimiter_;
    std::unique_ptr<char[]> buffer_;
    // The bytes read and not yet given as lines: [begin_, end_) of the buffer.
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool stopped_ = false;
    std::uint64_t position_ = 0;
    long long line_ = 0;
    long long nextLine_ = 1;

    // The line being looked for, kept while more is read: how far it has been scanned, and
    // where it ends once found (offsets from begin_).
    std::size_t scanned_ = 0;
    std::size_t lineEnd_ = 0;
    // CSV only: the state at scanned_, the fields so far, the line breaks inside quotes, and the
    // first "\n" known at or after the current field (or how far none was found).
    CsvState state_ = CsvState::FieldStart;
    std::vector<CsvSpan> spans_;
    std::size_t fieldStart_ = 0;
    std::size_t close_ = 0;
    long long innerBreaks_ = 0;
    std::size_t break_ = 0;
};
