/*
 * Writes and reads lines of tab-separated or CSV fields. AppendField builds a line one field at a
 * time and leaves the line break to its caller. DelimitedReader::Next hands the line at next_ to
 * NextTsv or NextCsv, which fill the caller's vector, move next_ behind the line break and advance
 * nextLine_.
 */
#include "delimited.h"

#include "textoutput.h"

namespace {

bool NeedsQuotes(QStringView text)
{
    for (const QChar c : text) {
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

// Makes room for `count` fields, keeping the strings' storage from line to line.
void Resize(std::vector<std::string> &fields, std::size_t count)
{
    if (fields.size() < count)
        fields.resize(count);
    while (fields.size() > count)
        fields.pop_back();
}

}  // namespace

void AppendField(std::string &line, QStringView text, FieldFormat format, bool first)
{
    if (!first)
        line.push_back(format == FieldFormat::Csv ? ',' : '\t');
    if (format == FieldFormat::Tsv || !NeedsQuotes(text)) {
        AppendUtf8(line, text);
        return;
    }
    line.push_back('"');
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            // The slice ends with the quote just found and the push adds its double: a"b becomes
            // "a""b" with the outer quotes.
            AppendUtf8(line, text.sliced(start, i + 1 - start));
            line.push_back('"');
            start = i + 1;
        }
    }
    AppendUtf8(line, text.sliced(start));
    line.push_back('"');
}

bool DelimitedReader::Next(std::vector<std::string> &fields, std::string &error)
{
    if (next_ >= text_.size())
        return false;
    // Taken before parsing, so LineNumber names the line a record starts on even when a quoted
    // field runs over several.
    line_ = nextLine_;
    if (format_ == FieldFormat::Tsv) {
        NextTsv(fields);
        return true;
    }
    return NextCsv(fields, error);
}

void DelimitedReader::NextTsv(std::vector<std::string> &fields)
{
    std::size_t end = text_.find('\n', next_);
    const std::size_t after = end == std::string_view::npos ? text_.size() : end + 1;
    if (end == std::string_view::npos)
        end = text_.size();
    // The last field is the duration, a number: a "\r" there is never part of the text.
    std::string_view line = text_.substr(next_, end - next_);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // An empty line still gives one empty field, and a trailing tab gives an empty last one.
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        Resize(fields, count + 1);
        fields[count++].assign(
            line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    Resize(fields, count);
    next_ = after;
    ++nextLine_;
}

bool DelimitedReader::NextCsv(std::vector<std::string> &fields, std::string &error)
{
    std::size_t count = 0;
    std::size_t at = next_;
    for (;;) {
        Resize(fields, count + 1);
        std::string &field = fields[count++];
        field.clear();
        if (at < text_.size() && text_[at] == '"') {
            ++at;
            for (;;) {
                const std::size_t quote = text_.find('"', at);
                if (quote == std::string_view::npos) {
                    // next_ stays where it was, and `error` alone tells this false from the one at
                    // the end of the text.
                    error = "a quoted field is not closed";
                    return false;
                }
                const std::string_view part = text_.substr(at, quote - at);
                // Line breaks inside quotes count too, so the numbers of later lines stay right.
                for (const char c : part)
                    nextLine_ += c == '\n' ? 1 : 0;
                field.append(part);
                at = quote + 1;
                // Two quotes in a row stand for one and the field goes on; a single quote closes
                // it.
                if (at < text_.size() && text_[at] == '"') {
                    field.push_back('"');
                    ++at;
                    continue;
                }
                break;
            }
        }
        // The rest of an unquoted field, or what follows a closing quote, up to a separator.
        std::size_t stop = at;
        // A quote met here is ordinary text: ab"c is kept as it is, and "ab"cd gives abcd.
        while (stop < text_.size() && text_[stop] != ',' && text_[stop] != '\n')
            ++stop;
        std::string_view rest = text_.substr(at, stop - at);
        if (stop == text_.size() || text_[stop] == '\n') {
            // Dropped only at the end of a line; a "\r" before a comma belongs to the field.
            if (!rest.empty() && rest.back() == '\r')
                rest.remove_suffix(1);
        }
        field.append(rest);
        if (stop < text_.size() && text_[stop] == ',') {
            // When the comma is the last character of the text, the next round adds an empty
            // field, so "a," has two.
            at = stop + 1;
            continue;
        }
        next_ = stop == text_.size() ? stop : stop + 1;
        ++nextLine_;
        break;
    }
    Resize(fields, count);
    return true;
}
