#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <span>

// Every option any command takes, once: each command's table names those it takes, and an option
// of another command's table is refused as one that does not apply rather than as unknown.
enum class Option {
    Title,
    Genre,
    Country,
    Year,
    Duration,
    Csv,
    Tsv,
    Delimiter,
    Json,
    Xlsx,
    Header,
    Columns,
    Encoding,
    YearBase,
    Exact,
    Bom,
    Numbers,
    OverTail,
    Wait,
    CodePage,
    Count
};
inline constexpr std::size_t OptionCount = static_cast<std::size_t>(Option::Count);

struct OptionSpec {
    const char *Name;   // without the leading "--"
    const char *Value;  // nullptr for a switch
    const char *Help;
};

const OptionSpec &SpecOf(Option option);
std::optional<Option> FindOption(QStringView name);

// "--title", as messages show an option.
QString ShownOption(Option option);

// The help's lines for a command's option table, in the table's order, "-h, --help" last.
QString OptionLines(std::span<const Option> options);
