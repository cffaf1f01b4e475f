#include "delimited.h"

#include "bytesource.h"
#include "textoutput.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char TooLong[] = "the line is longer than 65536 bytes, more than any film takes";
static_assert(DelimitedReader::MaxLineBytes == 65536);
// A line and the rest after it always fit, with a large read to spare.
static_assert(DelimitedReader::BufferBytes >= 4 * DelimitedReader::MaxLineBytes);

bool NeedsQuotes(QStringView text, char delimiter)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(delimiter) || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// Where `byte` first is in [at, end) of `line`, or `end` when it is not there.
std::size_t IndexOf(const char *line, std::size_t at, std::size_t end, char byte)
{
    const void *found = std::memchr(line + at, byte, end - at);
    return found == nullptr ? end
                            : static_cast<std::size_t>(static_cast<const char *>(found) - line);
}

// How many line breaks [at, end) of `line` holds.
long long BreaksIn(const char *line, std::size_t at, std::size_t end)
{
    long long breaks = 0;
    while ((at = IndexOf(line, at, end, '\n')) < end) {
        ++breaks;
        ++at;
    }
    return breaks;
}

}  // namespace

void AppendField(std::string &line, QStringView text, FieldFormat format, bool first,
                 char delimiter)
{
    if (!first)
        line.push_back(format == FieldFormat::Csv ? delimiter : '\t');
    if (format != FieldFormat::Csv || !NeedsQuotes(text, delimiter)) {
        AppendUtf8(line, text);
        return;
    }
    line.push_back('"');
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            AppendUtf8(line, text.sliced(start, i + 1 - start));
            line.push_back('"');
            start = i + 1;
        }
    }
    AppendUtf8(line, text.sliced(start));
    line.push_back('"');
}

DelimitedReader::DelimitedReader(ByteSource &source, FieldFormat format, char delimiter)
    : source_(source), format_(format), delimiter_(delimiter),
      buffer_(std::make_unique_for_overwrite<char[]>(BufferBytes))
{
}

bool DelimitedReader::Next(std::vector<std::string_view> &fields, std::string &error)
{
    if (stopped_)
        return false;
    for (;;) {
        char *const line = buffer_.get() + begin_;
        const std::size_t held = end_ - begin_;
        const bool found =
            format_ == FieldFormat::Csv ? FindCsvEnd(line, held) : FindTsvEnd(line, held);
        if (found) {
            if (lineEnd_ > MaxLineBytes)
                return Refuse(error, TooLong);
            break;
        }
        // Refused before reading on, so that a source without line breaks ends here.
        if (held > MaxLineBytes)
            return Refuse(error, TooLong);
        if (atEnd_) {
            if (held == 0)
                return false;
            if (format_ == FieldFormat::Csv && !EndCsvAtEnd(held, error))
                return false;
            lineEnd_ = held;
            break;
        }
        Fill();
    }
    char *const line = buffer_.get() + begin_;
    line_ = nextLine_;
    nextLine_ += innerBreaks_ + 1;
    if (format_ == FieldFormat::Csv)
        SplitCsv(line, fields);
    else
        SplitTsv(line, fields);
    const std::size_t used = std::min(lineEnd_ + 1, end_ - begin_);
    begin_ += used;
    position_ += used;
    scanned_ = 0;
    state_ = CsvState::FieldStart;
    spans_.clear();
    innerBreaks_ = 0;
    break_ = 0;
    return true;
}

bool DelimitedReader::Refuse(std::string &error, const char *why)
{
    line_ = nextLine_;
    error = why;
    stopped_ = true;
    return false;
}

void DelimitedReader::Fill()
{
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (BufferBytes - end_ < BufferBytes / 2) {
        // The unconsumed rest is less than a line, so this moves little and leaves a large read.
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t got = source_.Read(buffer_.get() + end_, BufferBytes - end_);
    if (got == 0)
        atEnd_ = true;
    end_ += got;
}

bool DelimitedReader::FindTsvEnd(const char *line, std::size_t held)
{
    if (const void *found = std::memchr(line + scanned_, '\n', held - scanned_)) {
        lineEnd_ = static_cast<std::size_t>(static_cast<const char *>(found) - line);
        return true;
    }
    scanned_ = held;
    return false;
}

void DelimitedReader::SplitTsv(char *line, std::vector<std::string_view> &fields) const
{
    std::size_t end = lineEnd_;
    // The last field is the duration, a number: a "\r" there is never part of the text.
    if (end != 0 && line[end - 1] == '\r')
        --end;
    fields.clear();
    if (format_ == FieldFormat::Json) {  // the line is the object
        fields.emplace_back(line, end);
        return;
    }
    const char *start = line;
    const char *const stop = line + end;
    for (;;) {
        const auto *tab = static_cast<const char *>(
            std::memchr(start, '\t', static_cast<std::size_t>(stop - start)));
        if (tab == nullptr) {
            fields.emplace_back(start, static_cast<std::size_t>(stop - start));
            return;
        }
        fields.emplace_back(start, static_cast<std::size_t>(tab - start));
        start = tab + 1;
    }
}

std::size_t DelimitedReader::NextBreak(const char *line, std::size_t at, std::size_t held)
{
    // [at, break_) is known to hold no "\n"; break_ is one if the byte there is.
    break_ = std::max(break_, at);
    if (break_ < held && line[break_] == '\n')
        return break_;
    const void *found = std::memchr(line + break_, '\n', held - break_);
    break_ =
        found == nullptr ? held : static_cast<std::size_t>(static_cast<const char *>(found) - line);
    return break_;
}

bool DelimitedReader::FindCsvEnd(const char *line, std::size_t held)
{
    std::size_t at = scanned_;
    while (at < held) {
        switch (state_) {
        case CsvState::FieldStart:
            fieldStart_ = at;
            close_ = std::string_view::npos;
            if (line[at] == '"') {
                state_ = CsvState::Quoted;
                ++at;
            } else {
                state_ = CsvState::Plain;
            }
            break;
        case CsvState::Plain: {
            // Quotes past a field's start are text: only the delimiter or a line break ends it.
            const std::size_t lineBreak = NextBreak(line, at, held);
            if (const std::size_t end = IndexOf(line, at, lineBreak, delimiter_); end < lineBreak) {
                spans_.push_back({fieldStart_, close_, end});
                at = end + 1;
                state_ = CsvState::FieldStart;
                break;
            }
            if (lineBreak < held) {
                spans_.push_back({fieldStart_, close_, lineBreak});
                lineEnd_ = lineBreak;
                return true;
            }
            at = held;
            break;
        }
        case CsvState::Quoted: {
            const std::size_t stop = IndexOf(line, at, held, '"');
            // Line breaks inside quotes count in the line numbers.
            innerBreaks_ += BreaksIn(line, at, stop);
            if (stop == held) {
                at = held;
                break;
            }
            at = stop + 1;
            state_ = CsvState::QuoteSeen;
            break;
        }
        case CsvState::QuoteSeen:
            if (line[at] == '"') {  // a doubled quote, part of the text
                state_ = CsvState::Quoted;
                ++at;
            } else {
                close_ = at - 1;
                state_ = CsvState::Plain;
            }
            break;
        }
    }
    scanned_ = held;
    return false;
}

bool DelimitedReader::EndCsvAtEnd(std::size_t held, std::string &error)
{
    switch (state_) {
    case CsvState::Quoted:
        return Refuse(error, "a quoted field is not closed");
    case CsvState::QuoteSeen:
        close_ = held - 1;
        break;
    case CsvState::FieldStart:  // after a last comma: an empty field
        fieldStart_ = held;
        close_ = std::string_view::npos;
        break;
    case CsvState::Plain:
        break;
    }
    spans_.push_back({fieldStart_, close_, held});
    return true;
}

void DelimitedReader::SplitCsv(char *line, std::vector<std::string_view> &fields) const
{
    fields.clear();
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const CsvSpan &span = spans_[i];
        const bool quoted = span.Close != std::string_view::npos;
        const std::size_t rest = quoted ? span.Close + 1 : span.Start;
        std::size_t end = span.End;
        if (i + 1 == spans_.size() && end > rest && line[end - 1] == '\r')
            --end;
        if (!quoted) {
            fields.emplace_back(line + span.Start, end - span.Start);
            continue;
        }
        // Undone in place: the text without its quotes is shorter than the bytes it came from,
        // so it is written over them from the field's start.
        char *out = line + span.Start;
        std::size_t at = span.Start + 1;
        while (at < span.Close) {
            const void *quote = std::memchr(line + at, '"', span.Close - at);
            const std::size_t stop =
                quote == nullptr
                    ? span.Close
                    : static_cast<std::size_t>(static_cast<const char *>(quote) - line);
            std::memmove(out, line + at, stop - at);
            out += stop - at;
            if (quote == nullptr)
                break;
            *out++ = '"';  // the first of a doubled quote
            at = stop + 2;
        }
        std::memmove(out, line + rest, end - rest);
        out += end - rest;
        fields.emplace_back(line + span.Start, static_cast<std::size_t>(out - (line + span.Start)));
    }
}
