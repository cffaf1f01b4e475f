#pragma once

#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// Lines of fields: tab-separated (one line per record, fields as they are) or CSV (RFC 4180:
// fields holding a comma, a quote or a line break are quoted, quotes doubled).

enum class FieldFormat { Tsv, Csv };

// Appends one field, in UTF-8, with the separator before it unless it is the first.
void AppendField(std::string &line, QStringView text, FieldFormat format, bool first);

// Reads the lines of a UTF-8 text one by one. A last line without its line break counts; an
// empty text, or the empty rest after a last line break, has no line. "\r\n" ends a line too.
class DelimitedReader {
public:
    DelimitedReader(std::string_view text, FieldFormat format) : text_(text), format_(format) {}

    // The next line's fields (valid until the next call); false at the end. A CSV line whose
    // quoted field is never closed sets `error`.
    bool Next(std::vector<std::string> &fields, std::string &error);
    // The number of the line Next gave last, from 1; a quoted CSV field may take several.
    long long LineNumber() const { return line_; }
    // How much of the text has been read.
    std::size_t Position() const { return next_; }

private:
    void NextTsv(std::vector<std::string> &fields);
    bool NextCsv(std::vector<std::string> &fields, std::string &error);

    std::string_view text_;
    FieldFormat format_;
    std::size_t next_ = 0;
    long long line_ = 0;
    long long nextLine_ = 1;
};
