/*
 * Works out which column of a split line gives each film field. FieldNamed recognises one header
 * text, and IsHeaderLine and MapHeader build on it; MapNamedColumns instead matches the user's own
 * names against the header, or takes column numbers. Both mapping functions store places counted
 * from 0 and set Needed to the highest place plus one, or return nullopt with the reason in why.
 */
#include "columnmap.h"

#include "film.h"

#include <QStringList>

#include <algorithm>

namespace {

// A name's place here is its field's number, shared with FilmHeaderText and ColumnMap::Columns, so
// the order must stay the same in all three.
constexpr std::array<const char *, 5> AsciiNames = {"title", "genre", "country", "year",
                                                    "duration"};

QString Trimmed(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

std::string Quoted(const QString &text) { return "\"" + text.toStdString() + "\""; }

}  // namespace

std::optional<std::size_t> FieldNamed(std::string_view header)
{
    const QString name = Trimmed(header);
    for (std::size_t field = 0; field < AsciiNames.size(); ++field) {
        if (name.compare(QLatin1String(AsciiNames[field]), Qt::CaseInsensitive) == 0
            || name.compare(FilmHeaderText(static_cast<int>(field)), Qt::CaseInsensitive) == 0)
            return field;
    }
    return std::nullopt;
}

bool IsHeaderLine(const std::vector<std::string_view> &fields)
{
    // Counts how often each field is named. A repeated title fails the final test, and so does a
    // line with no fields, whose counts stay 0.
    std::array<int, 5> named{};
    for (const std::string_view field : fields) {
        const std::optional<std::size_t> which = FieldNamed(field);
        if (!which)
            return false;
        ++named[*which];
    }
    return std::all_of(named.begin(), named.end(), [](int count) { return count == 1; });
}

std::optional<ColumnMap> MapHeader(const std::vector<std::string_view> &header, std::string &why)
{
    std::array<std::optional<std::size_t>, 5> columns;
    for (std::size_t column = 0; column < header.size(); ++column) {
        const std::optional<std::size_t> field = FieldNamed(header[column]);
        if (!field)
            continue;
        // Places are from 0 but the message counts from 1: a title at places 0 and 3 is reported
        // as columns 1 and 4.
        if (columns[*field]) {
            why = "the header names the " + std::string(AsciiNames[*field]) + " twice (columns "
                  + std::to_string(*columns[*field] + 1) + " and " + std::to_string(column + 1)
                  + ")";
            return std::nullopt;
        }
        columns[*field] = column;
    }
    ColumnMap map;
    map.Needed = 0;
    // Gathers the absent fields instead of stopping at the first, so that one message names them
    // all.
    std::string missing;
    for (std::size_t field = 0; field < columns.size(); ++field) {
        if (!columns[field]) {
            missing += (missing.empty() ? "" : ", ") + std::string(AsciiNames[field]);
            continue;
        }
        map.Columns[field] = *columns[field];
        // ColumnMap::Of indexes without a check, so Needed must cover the furthest column used:
        // places 6, 1, 3, 2 and 4 give 7.
        map.Needed = std::max(map.Needed, *columns[field] + 1);
    }
    if (!missing.empty()) {
        why = "the header line names no column for " + missing
              + " (a header names title, genre, country, year and duration, or the table's "
                "headers; --columns names them for other headers)";
        return std::nullopt;
    }
    return map;
}

std::optional<ColumnMap>
MapNamedColumns(const QString &names, const std::vector<std::string_view> *header, std::string &why)
{
    // Empty parts are kept and counted. A header text that itself contains a comma cannot be named
    // here, but its number can.
    const QStringList parts = names.split(QLatin1Char(','));
    if (parts.size() != 5) {
        why = "--columns names " + std::to_string(parts.size())
              + " columns where a film takes 5 (title, genre, country, year, duration)";
        return std::nullopt;
    }
    ColumnMap map;
    // Starts below the default of 5 because fields may share a column: "1,2,2,3,3" needs only 3.
    map.Needed = 0;
    for (std::size_t field = 0; field < 5; ++field) {
        const QString part = parts[static_cast<qsizetype>(field)].trimmed();
        std::optional<std::size_t> column;
        if (header) {
            // The first matching header wins.
            for (std::size_t at = 0; at < header->size() && !column; ++at)
                if (Trimmed((*header)[at]).compare(part, Qt::CaseInsensitive) == 0)
                    column = at;
        }
        bool number = false;
        const int given = part.toInt(&number);
        // Headers go before numbers, so a header reading "3" is preferred to the third column.
        // Otherwise "3" becomes place 2.
        if (!column && number && given >= 1)
            column = static_cast<std::size_t>(given - 1);
        if (!column) {
            why = "--columns: " + Quoted(part) + " (the " + AsciiNames[field] + ") is "
                  + (header ? "neither a header of the first line nor a column's number"
                            : "not a column's number from 1 (without --header there are no "
                              "header names)");
            return std::nullopt;
        }
        map.Columns[field] = *column;
        map.Needed = std::max(map.Needed, *column + 1);
    }
    return map;
}
