#pragma once

#include "delimited.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The lines of a whole text as the reader's rules say, written plainly over the whole text at
// once, to hold the reader's scanning in blocks against: "\n" ends a line ("\r\n" too, the "\r"
// dropped from the last field); a last line without its "\n" counts, an empty rest does not.
// CSV fields that start with a quote run to the quote that closes them, quotes doubled inside,
// and whatever follows up to the delimiter is text too; a quote past a field's start is text.
struct ReferenceLine {
    long long Number = 0;  // from 1, counting the line breaks inside quotes
    std::vector<std::string> Fields;
};

struct ReferenceLines {
    std::vector<ReferenceLine> Lines;
    // A quoted field that is never closed ends the text: the number of its line, or 0.
    long long UnclosedLine = 0;
};

inline std::vector<std::string> ReferenceTsvFields(std::string_view line, FieldFormat format)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (format == FieldFormat::Json)
        return {std::string(line)};
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.emplace_back(line.substr(0, tab));
        if (tab == std::string_view::npos)
            return fields;
        line.remove_prefix(tab + 1);
    }
}

inline ReferenceLines ReferenceSplit(std::string_view text, FieldFormat format, char delimiter)
{
    ReferenceLines result;
    long long number = 1;
    if (format != FieldFormat::Csv) {
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            result.Lines.push_back({number++, ReferenceTsvFields(text.substr(0, end), format)});
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        }
        return result;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        ReferenceLine line{number, {}};
        long long breaks = 0;
        for (;;) {
            std::string field;
            std::size_t restStart = 0;  // where the text after a closing quote starts in `field`
            if (at < text.size() && text[at] == '"') {
                ++at;
                for (;;) {
                    const std::size_t quote = text.find('"', at);
                    if (quote == std::string_view::npos) {
                        result.UnclosedLine = line.Number;
                        return result;
                    }
                    const std::string_view inside = text.substr(at, quote - at);
                    for (const char c : inside)
                        breaks += c == '\n' ? 1 : 0;
                    field += inside;
                    at = quote + 1;
                    if (at < text.size() && text[at] == '"') {
                        field.push_back('"');
                        ++at;
                        continue;
                    }
                    break;
                }
                restStart = field.size();
            }
            const std::size_t stop = text.find_first_of(std::string{delimiter, '\n'}, at);
            field += text.substr(at, stop - at);
            at = stop == std::string_view::npos ? text.size() : stop;
            const bool more = at < text.size() && text[at] == delimiter;
            if (!more) {
                // The last field's "\r", outside its quotes.
                if (field.size() > restStart && field.ends_with('\r'))
                    field.pop_back();
                line.Fields.push_back(std::move(field));
                if (at < text.size())
                    ++at;  // the "\n"
                break;
            }
            line.Fields.push_back(std::move(field));
            ++at;
            if (at == text.size()) {  // after a last delimiter: an empty field
                line.Fields.emplace_back();
                break;
            }
        }
        result.Lines.push_back(std::move(line));
        number += breaks + 1;
    }
    return result;
}
