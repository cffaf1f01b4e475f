#include "importlines.h"

#include "jsonlines.h"
#include "yearbase.h"

#include <algorithm>
#include <utility>

namespace {

const char *SeparatorName(char separator)
{
    switch (separator) {
    case '\t':
        return "tabs";
    case ',':
        return "commas";
    case ';':
        return "semicolons";
    case '|':
        return "bars";
    default:
        return nullptr;
    }
}

std::string Shown(char separator)
{
    if (const char *name = SeparatorName(separator))
        return name;
    return std::string("\"") + separator + "\"";
}

}  // namespace

ImportLines::ImportLines(ByteSource &source, const ImportStyle &style)
    : style_(style), reader_(source, style.Format, style.Delimiter)
{
}

std::string ImportLines::FieldCountWhy() const
{
    const char current = style_.Format == FieldFormat::Csv ? style_.Delimiter : '\t';
    std::string why = std::to_string(fields_.size()) + (fields_.size() == 1 ? " field" : " fields")
                      + " separated by " + Shown(current)
                      + " where a film has 5 (title, genre, country, year, "
                        "duration)";
    // Another common separator that would give five fields is named.
    for (const char other : {';', ',', '\t', '|'}) {
        if (other == current)
            continue;
        std::size_t count = 0;
        for (const std::string_view field : fields_)
            count += static_cast<std::size_t>(std::count(field.begin(), field.end(), other));
        if (count + 1 != 5)
            continue;
        why += other == '\t'
                   ? std::string("; separated by tabs it has 5 (--tsv)")
                   : "; separated by " + Shown(other) + " it has 5 (--delimiter '" + other + "')";
        break;
    }
    return why;
}

std::optional<std::string> ImportLines::Shape(std::array<std::string_view, 5> &texts)
{
    if (style_.Format == FieldFormat::Json) {
        std::string why;
        const auto read = ReadJsonLine(fields_.front(), why);
        if (!read)
            return why;
        owned_ = *read;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = owned_[i];
    } else if (columns_) {
        if (fields_.size() < columns_->Needed)
            return FieldCountWhy() + "; the columns named need " + std::to_string(columns_->Needed);
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = columns_->Of(fields_, i);
    } else {
        if (fields_.size() != texts.size())
            return FieldCountWhy();
        std::copy(fields_.begin(), fields_.end(), texts.begin());
    }
    if (style_.YearBase) {
        if (auto why = TakeYearBase(texts[3], *style_.YearBase, year_))
            return "year: " + *why;
        texts[3] = year_;
    }
    return std::nullopt;
}

// A blank line is no film, as spreadsheets and other readers take it.
bool ImportLines::BlankLine() const
{
    return fields_.size() == 1 && fields_.front().find_first_not_of(" \r") == std::string::npos;
}

// The next line that is not blank; false at the end or at a line the reader refused.
bool ImportLines::ReadFilledLine(std::string &why)
{
    for (;;) {
        if (!reader_.Next(fields_, why))
            return false;
        if (!BlankLine())
            return true;
    }
}

// The first line of delimited fields: a header taken by name, the columns named, or a header
// line that is no film. Nullopt when it is read as a film; else what NextSlowly returns.
std::optional<bool> ImportLines::FirstLine(std::array<std::string_view, 5> &texts, std::string &why)
{
    if (style_.Header) {
        columns_ = style_.Columns.isEmpty() ? MapHeader(fields_, why)
                                            : MapNamedColumns(style_.Columns, &fields_, why);
        if (!columns_) {
            why = "--header: the first line is not a header: " + why;
            stopped_ = true;
            return true;
        }
        return NextSlowly(texts, why);  // the header is no film
    }
    if (!style_.Columns.isEmpty()) {
        columns_ = MapNamedColumns(style_.Columns, nullptr, why);
        if (!columns_) {
            stopped_ = true;
            return true;
        }
    }
    if (IsHeaderLine(fields_)) {
        why = "a header line (title, genre, country, year, duration), not a film; --header "
              "takes its columns by name";
        return true;
    }
    return std::nullopt;
}

bool ImportLines::NextSlowly(std::array<std::string_view, 5> &texts, std::string &why)
{
    why.clear();
    if (stopped_ || !ReadFilledLine(why))
        return false;
    if (std::exchange(first_, false) && style_.Format != FieldFormat::Json) {
        if (const std::optional<bool> first = FirstLine(texts, why))
            return *first;
    }
    if (auto problem = Shape(texts)) {
        why = std::move(*problem);
        texts = {};
    }
    // Past the first line, plain lines of five fields take the quick way.
    plain_ = style_.Format != FieldFormat::Json && !columns_ && !style_.YearBase;
    return true;
}

bool ImportLines::Other(std::array<std::string_view, 5> &texts, std::string &why)
{
    // A blank line is no film; a line of another count is said so.
    if (BlankLine())
        return NextSlowly(texts, why);
    why = FieldCountWhy();
    texts = {};
    return true;
}
