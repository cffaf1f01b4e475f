#pragma once

#include "columnmap.h"
#include "delimited.h"

#include <QString>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ByteSource;

// How an import's lines give a film's five texts.
struct ImportStyle {
    FieldFormat Format = FieldFormat::Tsv;
    char Delimiter = ',';  // of CSV fields
    bool Header = false;   // the first line is a header, its columns taken by name
    QString Columns;       // --columns: the source's columns for the five fields
    std::optional<int> YearBase;
};

// The films of an import's source, line by line: blank lines skipped, the header's columns
// taken by name, JSON objects read, years counted from a base, and a line of the wrong shape told
// why, with the separator that would have fitted.
class ImportLines {
public:
    ImportLines(ByteSource &source, const ImportStyle &style);

    // The next line's five texts, valid until the next call; or, with the line's texts empty, why
    // it is no film (`why` set). False at the end, or after a header that is none, or a line the
    // reader refused (`why` then set too).
    bool Next(std::array<std::string_view, 5> &texts, std::string &why)
    {
        if (!plain_)
            return NextSlowly(texts, why);
        if (!why.empty())
            why.clear();
        if (!reader_.Next(fields_, why))
            return false;
        if (fields_.size() != texts.size())
            return Other(texts, why);
        std::copy(fields_.begin(), fields_.end(), texts.begin());
        return true;
    }
    long long LineNumber() const { return reader_.LineNumber(); }
    std::uint64_t Position() const { return reader_.Position(); }

private:
    bool NextSlowly(std::array<std::string_view, 5> &texts, std::string &why);
    bool ReadFilledLine(std::string &why);
    bool BlankLine() const;
    std::optional<bool> FirstLine(std::array<std::string_view, 5> &texts, std::string &why);
    bool Other(std::array<std::string_view, 5> &texts, std::string &why);
    std::optional<std::string> Shape(std::array<std::string_view, 5> &texts);
    std::string FieldCountWhy() const;

    ImportStyle style_;
    DelimitedReader reader_;
    std::vector<std::string_view> fields_;
    std::optional<ColumnMap> columns_;
    bool first_ = true;
    bool plain_ = false;  // the first line is behind, and lines are five plain fields
    bool stopped_ = false;
    std::array<std::string, 5> owned_;  // texts read from JSON
    std::string year_;                  // the year with the base taken off
};
