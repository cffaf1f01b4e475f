/*
 * Holds the name, value placeholder and help text of the command-line options, and answers lookups
 * from it. An Option's numeric value is its index in the table, which both the lookup by option
 * and the search by name rely on.
 */
#include "optioncatalog.h"

#include <array>

namespace {

// Entries must stand in the order of the Option enumerators. One too many does not compile, but
// one too few leaves a last entry with null pointers. A null second member marks an option that
// takes no value.
constexpr std::array<OptionSpec, OptionCount> Options = {{
    {"title", "T", "the title, at most 20 bytes in the code page"},
    {"genre", "G", "the genre, at most 20 bytes"},
    {"country", "C", "the country, at most 15 bytes"},
    {"year", "Y", "the year: 0 to 255, or N to N + 255 with --year-base N"},
    {"duration", "D", "the running time: a number, NAN, INF or -INF"},
    {"csv", nullptr, "RFC 4180 CSV instead of tab-separated lines"},
    {"tsv", nullptr, "tab-separated lines, as without --csv"},
    {"delimiter", "C", "CSV with C between fields: ';', '|', tab; also -d C"},
    {"json", nullptr, "JSON Lines: one object a line, its fields by name"},
    {"xlsx", "OUT", "a workbook OUT for LibreOffice Calc and Excel instead"},
    {"header", nullptr, "a first line of column titles, taken by name"},
    {"columns", "A,B,C,D,E", "the columns of the five fields: titles or numbers"},
    {"encoding", "NAME", "the source's encoding: windows-1251, KOI8-R, UTF-16"},
    {"year-base", "N", "years counted from N: 1972 kept as 72 with 1900"},
    {"exact", nullptr, "durations that import reads back to the same bits"},
    {"bom", nullptr, "a UTF-8 byte-order mark first, for spreadsheets"},
    {"numbers", nullptr, "start each line with its record's number, from 1"},
    {"over-tail", nullptr, "write over a partial last record instead of refusing"},
    {"wait", "SECONDS", "wait at most SECONDS (10) for another command writing FILE"},
    {"code-page", "N", "the texts' code page (1250-1258, 874, 932, 936, 949, 950)"},
}};

}  // namespace

const OptionSpec &SpecOf(Option option) { return Options[static_cast<std::size_t>(option)]; }

// Expects the name without its dashes and matches it whole, case included: "year" does not find
// "year-base". "help" is not in the table, so it gives nullopt.
std::optional<Option> FindOption(QStringView name)
{
    for (std::size_t i = 0; i < OptionCount; ++i) {
        if (name == QLatin1String(Options[i].Name))
            return static_cast<Option>(i);
    }
    return std::nullopt;
}

QString ShownOption(Option option)
{
    return QStringLiteral("--") + QString::fromUtf8(SpecOf(option).Name);
}

QString OptionLines(std::span<const Option> options)
{
    QString text;
    for (const Option option : options) {
        QString name = ShownOption(option);
        if (const char *value = SpecOf(option).Value)
            name += QLatin1Char(' ') + QString::fromUtf8(value);
        // Names are padded to 19 characters, just the width of "--columns A,B,C,D,E", so the help
        // texts line up; a longer name would push its own text right. The second arg also searches
        // the name already put in, so names and placeholders must hold no %1 or the like.
        text +=
            QStringLiteral("  %1 %2\n").arg(name, -19).arg(QString::fromUtf8(SpecOf(option).Help));
    }
    return text + QStringLiteral("  %1 this text\n").arg(QStringLiteral("-h, --help"), -19);
}
