/*
 * Turns the command line into a request for one of six commands, a usage problem, or a help or
 * version text. Two tables, one of options and one of commands, drive both the parser and the
 * help, so what is accepted and what is shown come from the same rows. The arguments are first
 * split into option values and operands without regard to the command; the command is then looked
 * up, its set of allowed options checked, and the operands and values are converted one after
 * another. The first problem found ends the work, and the request is handed over only after the
 * last check.
 */
#include "filmsrequest.h"

#include "codepage.h"
#include "decodingsource.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <optional>

namespace {

const char *const ProgramName = "videoteka-films";

// The enumerators are indexes: into the Options table, into Split::Values and into the bits of an
// OptionSet. Their order must be that of the table's rows, and Count must stay last, since it
// gives the size of all three.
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
constexpr std::size_t OptionCount = static_cast<std::size_t>(Option::Count);
using OptionSet = std::bitset<OptionCount>;

struct OptionSpec {
    const char *Name;
    const char *Value;  // nullptr for a switch
    const char *Help;
};

// Rows stand in the order of Option; a row out of place would give one option the name, value and
// help of another. A surplus row does not compile, but a missing one does and leaves null pointers
// at the end. A command's help lists its options in this order too.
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

// The order here is the order of request.Texts: index 0 is the title and 4 the duration. It also
// settles which missing field "add" names first.
constexpr std::array<Option, 5> FieldOptions = {Option::Title, Option::Genre, Option::Country,
                                                Option::Year, Option::Duration};

OptionSet Set(std::initializer_list<Option> options)
{
    OptionSet set;
    for (const Option option : options)
        set.set(static_cast<std::size_t>(option));
    return set;
}

// One command: its operands, what it does, the options it takes and an example.
struct CommandSpec {
    const char *Name;
    FilmsCommand Command;
    const char *Operands;  // in the general help
    const char *Synopsis;  // after the command's name
    const char *Summary;   // one line in the general help
    const char *Details;   // the command's own help
    // An option outside this set is refused by ParseFilmsArguments and left out of the command's
    // help. The empty set of "check" refuses everything but help and version, which are not in the
    // Options table.
    OptionSet Takes;
    const char *Example;
};

const std::array<CommandSpec, 6> &Commands()
{
    // Built at the first call and kept until the program ends, so the pointers FindCommand gives
    // into it stay valid. The general help lists the commands in this order.
    static const std::array<CommandSpec, 6> commands = {{
        {"list", FilmsCommand::List, "FILE",
         "[--csv|--tsv|--json|--delimiter C|--xlsx OUT] [--header] [--numbers] [--exact] [--bom] "
         "[--year-base N] [--code-page N] FILE",
         "one line per record, as the window's table shows it",
         "Writes one line per whole record: title, genre, country, year and duration, as the "
         "window's table shows them, tab-separated, CSV or JSON Lines, or a workbook with "
         "--xlsx. FILE \"-\" is the standard input; the standard input, a pipe, a FIFO or a "
         "device is read to its end.",
         Set({Option::Csv, Option::Tsv, Option::Delimiter, Option::Json, Option::Xlsx,
              Option::Header, Option::Numbers, Option::Exact, Option::Bom, Option::YearBase,
              Option::CodePage}),
         "videoteka-films list --header --numbers films.dat"},
        {"add", FilmsCommand::Add, "FILE --title T --genre G --country C --year Y --duration D",
         "FILE --title T --genre G --country C --year Y --duration D [--year-base N] "
         "[--over-tail] [--wait SECONDS] [--code-page N]",
         "append one record; makes FILE when missing",
         "Appends one record made of the five texts after the last whole record of FILE, which "
         "is made when missing. Every field is needed.",
         Set({Option::Title, Option::Genre, Option::Country, Option::Year, Option::Duration,
              Option::YearBase, Option::OverTail, Option::Wait, Option::CodePage}),
         "videoteka-films add films.dat --title Сталкер --genre драма \\\n"
         "      --country СССР --year 79 --duration 163"},
        {"import", FilmsCommand::Import, "FILE [SOURCE]",
         "[--csv|--tsv|--json|--delimiter C] [--header] [--columns A,B,C,D,E] [--encoding NAME] "
         "[--year-base N] [--over-tail] [--wait SECONDS] [--code-page N] FILE [SOURCE]",
         "append a record per line of SOURCE or the standard input",
         "Appends one record per line of SOURCE, or of the standard input when SOURCE is absent "
         "or \"-\": title, genre, country, year and duration, tab-separated, CSV or JSON Lines, "
         "in UTF-8 (or UTF-16 by its byte-order mark, or --encoding). Every line is checked "
         "first; with any bad line nothing is written.",
         Set({Option::Csv, Option::Tsv, Option::Delimiter, Option::Json, Option::Header,
              Option::Columns, Option::Encoding, Option::YearBase, Option::OverTail, Option::Wait,
              Option::CodePage}),
         "videoteka-films import --header films.dat films.tsv"},
        {"check", FilmsCommand::Check, "FILE", "FILE", "report every break of the record format",
         "Reports every break of the record format with its record's number, then a summary "
         "line; exits with 1 when there is one. FILE \"-\" is the standard input; a pipe, a FIFO "
         "or a device is read to its end.",
         OptionSet(), "videoteka-films check films.dat"},
        {"set", FilmsCommand::Set,
         "FILE N [--title T] [--genre G] [--country C] [--year Y] [--duration D]",
         "FILE N [--title T] [--genre G] [--country C] [--year Y] [--duration D] [--year-base N] "
         "[--wait SECONDS] [--code-page N]",
         "change the named fields of record N",
         "Changes the fields given of record N (from 1, as list --numbers shows it) and keeps "
         "every other byte of the record.",
         Set({Option::Title, Option::Genre, Option::Country, Option::Year, Option::Duration,
              Option::YearBase, Option::Wait, Option::CodePage}),
         "videoteka-films set films.dat 3 --year 79"},
        {"remove", FilmsCommand::Remove, "FILE N|N-M...", "[--wait SECONDS] FILE N|N-M...",
         "take records out by number or range",
         "Takes the records named out of FILE, by number (from 1) or range N-M, and keeps the "
         "others in their order.",
         Set({Option::Wait}), "videoteka-films remove films.dat 2 5-7"},
    }};
    return commands;
}

const CommandSpec *FindCommand(const QString &name)
{
    // The match is exact and minds case: "list" is found, "List" gives nullptr and becomes an
    // unknown command.
    for (const CommandSpec &command : Commands()) {
        if (name == QLatin1String(command.Name))
            return &command;
    }
    return nullptr;
}

// The bytes are read as UTF-8, whatever the name suggests: the example of "add" holds Cyrillic
// text, which a Latin-1 reading would garble.
QString Latin(const char *text) { return QString::fromUtf8(text); }

// Written by hand beside the table in Commands(); a command added there does not show up in these
// messages until it is added here as well.
const QString CommandList = QStringLiteral("list, add, import, check, set or remove");

const QString ExitStatus =
    QStringLiteral("Exit status: 0 done; 1 a failure, or check found a break; 2 a usage error;\n"
                   "128 + N ended by signal N (141: the reader of the output has gone).\n");

QString GeneralHelp()
{
    QString text = QStringLiteral("Usage: %1 COMMAND [OPTIONS] FILE ...\n"
                                  "Makes, checks, lists, imports and corrects the film record "
                                  "files of Videoteka.\n\nCommands:\n")
                       .arg(Latin(ProgramName));
    constexpr int Column = 23;
    for (const CommandSpec &command : Commands()) {
        QString line = QStringLiteral("  %1 %2").arg(Latin(command.Name), Latin(command.Operands));
        // Summaries start at column 23. "  import FILE [SOURCE]" is 22 characters long and gets
        // one space; a line of 23 or more would leave no gap, so its summary goes on a line of its
        // own, indented to the same column.
        line += line.size() < Column ? QString(Column - line.size(), u' ')
                                     : QLatin1Char('\n') + QString(Column, u' ');
        text += line + Latin(command.Summary) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help     this text, or a command's with it\n"
                           "  -V, --version  the program's version\n\n"
                           "\"%1 help COMMAND\" shows a command's options and an example.\n")
                .arg(Latin(ProgramName));
    return text + ExitStatus;
}

// A text cut between words to the terminal's 80 columns, the lines after the first indented by
// `indent`. An option stays with its value, and a bracketed group with itself.
QString Wrapped(const QString &text, qsizetype indent)
{
    constexpr qsizetype Width = 80;
    QStringList units;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A unit with more "[" than "]" is still open and takes the next word: "[--year-base" and
        // "N]" become one unit, so no line break can fall inside the brackets.
        const bool open = !units.isEmpty() && units.back().count(u'[') > units.back().count(u']');
        // An option outside brackets takes one following word in capitals as its value: "--title T
        // --genre G" becomes the units "--title T" and "--genre G". The test for a space stops a
        // unit that already has its value from taking another word.
        const bool value = !units.isEmpty() && units.back().startsWith(QLatin1String("--"))
                           && !units.back().contains(u' ') && word == word.toUpper()
                           && word.front().isLetter();
        if (open || value)
            units.back() += u' ' + word;
        else
            units.append(word);
    }
    QString wrapped;
    QString line;
    for (const QString &unit : units) {
        // The 1 counts the space before the unit, so a line may be exactly 80 long. A line holding
        // nothing but the indent counts as empty: a unit too long for any line is written there
        // whole, past the width, instead of leaving a blank line before it.
        if (!line.trimmed().isEmpty() && line.size() + 1 + unit.size() > Width) {
            wrapped += line + u'\n';
            line = QString(indent, u' ');
        } else if (!line.trimmed().isEmpty()) {
            line += u' ';
        }
        line += unit;
    }
    return wrapped + line + u'\n';
}

QString CommandHelp(const CommandSpec &command)
{
    // The usage's lines after the first under the text after "Usage: ".
    QString text =
        Wrapped(QStringLiteral("Usage: %1 %2 %3")
                    .arg(Latin(ProgramName), Latin(command.Name), Latin(command.Synopsis)),
                7);
    text += Wrapped(Latin(command.Details), 0);
    text += QStringLiteral("\nOptions:\n");
    for (std::size_t i = 0; i < OptionCount; ++i) {
        if (!command.Takes.test(i))
            continue;
        QString name = QStringLiteral("--") + Latin(Options[i].Name);
        if (Options[i].Value)
            name += QLatin1Char(' ') + Latin(Options[i].Value);
        // The name is padded on the right to 19 characters, which "--columns A,B,C,D,E" fills
        // exactly. A longer name would not be cut but would push its help out of the column.
        text += QStringLiteral("  %1 %2\n").arg(name, -19).arg(Latin(Options[i].Help));
    }
    text += QStringLiteral("  %1 this text\n").arg(QStringLiteral("-h, --help"), -19);
    text += QStringLiteral("\nExample:\n  %1\n\n").arg(Latin(command.Example));
    return text + ExitStatus;
}

std::optional<Option> FindOption(QStringView name)
{
    // Only full names match, so "--tit" is not taken for "--title". An empty name matches no row,
    // and SplitArguments relies on that to refuse arguments such as "-x".
    for (std::size_t i = 0; i < OptionCount; ++i) {
        if (name == QLatin1String(Options[i].Name))
            return static_cast<Option>(i);
    }
    return std::nullopt;
}

// A whole number written in digits only: no sign, no space.
std::optional<long long> Digits(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    long long value = 0;
    const auto [end, error] =
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared as well: "12x"
    // fails there. It accepts a minus but no plus, hence the separate test for "-", which also
    // refuses "-0". A number too large for long long comes back as an error.
    if (bytes.isEmpty() || bytes.front() == '-' || error != std::errc()
        || end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

// Seconds written as digits with an optional fraction: "10", "0.5".
std::optional<double> Seconds(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(),
                                              value, std::chars_format::fixed);
    // The fixed format takes no exponent: "1e3" stops at the "e" and fails the test of the end.
    // The limit is written as a negated comparison so that "nan", which from_chars reads, fails it
    // too.
    if (bytes.isEmpty() || bytes.front() == '-' || error != std::errc()
        || end != bytes.constData() + bytes.size() || !(value <= 1e6))
        return std::nullopt;
    return value;
}

// The arguments after the program's name, split into options and operands.
struct Split {
    // An option not given has no value at all, which differs from an empty one: "--title=" is
    // given, with an empty text. Test with has_value, not with isEmpty.
    std::array<std::optional<QString>, OptionCount> Values;  // a switch's value is empty
    QStringList Operands;
    bool Help = false;
    bool Version = false;
    QString Problem;
};

Split SplitArguments(const QStringList &arguments)
{
    // A problem ends the splitting at once, so Operands, Help and Version then tell only of the
    // arguments before it. In "--bad list" the command's name is not reached, and the message goes
    // without it.
    Split split;
    bool operandsOnly = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString &argument = arguments[at];
        // A lone "-" is an operand, since it stands for the standard input. After "--" everything
        // is an operand, which lets a file named "-x.dat" be given.
        if (operandsOnly || argument == QLatin1String("-") || !argument.startsWith(u'-')) {
            split.Operands.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            operandsOnly = true;
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            split.Help = true;
            continue;
        }
        if (argument == QLatin1String("-V") || argument == QLatin1String("--version")) {
            split.Version = true;
            continue;
        }
        // The first "=" divides name from value, so "--title=a=b" gives the value "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        // "-d C" and "-dC" are "--delimiter C".
        if (argument.startsWith(QLatin1String("-d"))) {
            // Both spellings share one slot, so "-d" together with "--delimiter" counts as given
            // twice. What follows the two letters is the value as it stands: "-d;" gives ";",
            // while "-d=;" gives "=;", which is refused later as more than one character.
            const auto index = static_cast<std::size_t>(Option::Delimiter);
            if (split.Values[index]) {
                split.Problem = QStringLiteral("--delimiter is given twice");
                return split;
            }
            if (argument.size() > 2) {
                split.Values[index] = argument.sliced(2);
            } else if (at + 1 < arguments.size()) {
                split.Values[index] = arguments[++at];
            } else {
                split.Problem = QStringLiteral("-d needs a value (C)");
                return split;
            }
            continue;
        }
        // For "--year=79" the "=" is at 6, and 4 characters from position 2 are "year". An
        // argument with a single dash gets an empty name and so ends as an unknown option.
        const QStringView name =
            argument.startsWith(QLatin1String("--"))
                ? QStringView(argument).sliced(2, (equals < 0 ? argument.size() : equals) - 2)
                : QStringView();
        const std::optional<Option> option = FindOption(name);
        if (!option) {
            split.Problem = QStringLiteral("unknown option \"%1\"")
                                .arg(equals < 0 ? argument : argument.left(equals));
            return split;
        }
        const auto index = static_cast<std::size_t>(*option);
        const QString shown = QStringLiteral("--") + Latin(Options[index].Name);
        if (split.Values[index]) {
            split.Problem = QStringLiteral("%1 is given twice").arg(shown);
            return split;
        }
        if (!Options[index].Value) {
            if (equals >= 0) {
                split.Problem = QStringLiteral("%1 takes no value").arg(shown);
                return split;
            }
            // An empty text marks the switch as given; leaving the slot without a value would read
            // as absent.
            split.Values[index] = QString();
            continue;
        }
        if (equals >= 0) {
            split.Values[index] = argument.sliced(equals + 1);
        } else if (at + 1 < arguments.size()) {
            // Whatever follows, "-INF" included.
            split.Values[index] = arguments[++at];
        } else {
            split.Problem =
                QStringLiteral("%1 needs a value (%2)").arg(shown, Latin(Options[index].Value));
            return split;
        }
    }
    return split;
}

}  // namespace

bool Writes(FilmsCommand command)
{
    // These commands change FILE, and for them "-" is refused as its name. A new command that
    // writes has to be added here.
    return command == FilmsCommand::Add || command == FilmsCommand::Import
           || command == FilmsCommand::Set || command == FilmsCommand::Remove;
}

ParsedArguments ParseFilmsArguments(const QStringList &arguments)
{
    ParsedArguments parsed;
    Split split = SplitArguments(arguments);
    // The version is answered before any command is looked up, but not when the splitting failed:
    // "--version --bad" reports the unknown option.
    if (split.Version && split.Problem.isEmpty()) {
        parsed.Text = QStringLiteral("%1 %2\n").arg(Latin(ProgramName), Latin(VIDEOTEKA_VERSION));
        return parsed;
    }
    // "help COMMAND" is "COMMAND --help".
    if (!split.Operands.isEmpty() && split.Operands.front() == QLatin1String("help")) {
        // The rest of the function expects the command's name in front, so the word is taken out:
        // "help set" goes on as "set --help". "help" alone shows the general help, and "help help"
        // ends as an unknown command.
        split.Operands.removeFirst();
        split.Help = true;
        if (split.Operands.size() > 1) {
            parsed.Problem = QStringLiteral("help: unexpected \"%1\"").arg(split.Operands[1]);
            return parsed;
        }
    }
    const CommandSpec *command =
        split.Operands.isEmpty() ? nullptr : FindCommand(split.Operands.front());
    if (!split.Operands.isEmpty() && !command) {
        parsed.Problem =
            QStringLiteral("unknown command \"%1\": %2").arg(split.Operands.front(), CommandList);
        return parsed;
    }
    // Help comes before split.Problem, so "list --help --bad" shows the help. In "list --bad
    // --help" the splitting stopped before it saw the flag, and the problem is reported.
    if (split.Help) {
        parsed.Text = command ? CommandHelp(*command) : GeneralHelp();
        return parsed;
    }
    if (!split.Problem.isEmpty()) {
        if (command)
            parsed.Command = Latin(command->Name);
        parsed.Problem =
            command ? Latin(command->Name) + QStringLiteral(": ") + split.Problem : split.Problem;
        return parsed;
    }
    if (!command) {
        parsed.Problem = QStringLiteral("no command: %1").arg(CommandList);
        return parsed;
    }
    const QString name = Latin(command->Name);
    parsed.Command = name;
    // Done before the values are read, so the code below may look at any option without asking
    // again whether the command takes it. With several that do not apply, the first in the table's
    // order is named, not the first typed.
    for (std::size_t i = 0; i < OptionCount; ++i) {
        if (split.Values[i] && !command->Takes.test(i)) {
            parsed.Problem =
                QStringLiteral("%1: --%2 does not apply to %1").arg(name, Latin(Options[i].Name));
            return parsed;
        }
    }
    FilmsRequest request;
    request.Command = command->Command;
    const QStringList &operands = split.Operands;
    // Operand 0 is the command's name and operand 1 is FILE, so fewer than two means that no file
    // was named.
    if (operands.size() < 2) {
        parsed.Problem = QStringLiteral("%1: no FILE").arg(name);
        return parsed;
    }
    request.File = operands[1];
    if (Writes(request.Command) && request.File == QLatin1String("-")) {
        parsed.Problem = QStringLiteral("%1: FILE \"-\" would be the standard input, which cannot "
                                        "be written; name a file")
                             .arg(name);
        return parsed;
    }
    const QStringList rest = operands.mid(2);
    // How many operands may follow FILE. For "remove" it is their own count, so the test below
    // cannot fail; for the others rest[most] is the first one too many: "set films.dat 3 4" allows
    // 1 and names "4".
    const qsizetype most = request.Command == FilmsCommand::Import   ? 1
                           : request.Command == FilmsCommand::Set    ? 1
                           : request.Command == FilmsCommand::Remove ? rest.size()
                                                                     : 0;
    if (rest.size() > most) {
        parsed.Problem = QStringLiteral("%1: unexpected \"%2\"").arg(name, rest[most]);
        return parsed;
    }
    if (request.Command == FilmsCommand::Import && !rest.isEmpty())
        request.Source = rest.front();
    if (request.Command == FilmsCommand::Set || request.Command == FilmsCommand::Remove) {
        if (rest.isEmpty()) {
            parsed.Problem = QStringLiteral("%1: no record number").arg(name);
            return parsed;
        }
        // Numbers and ranges are passed on as texts; nothing here checks that they are numbers.
        request.Records = rest;
    }
    // Returns a reference into `split`, which lives to the end of the function, so the references
    // taken below stay valid.
    const auto value = [&](Option option) -> const std::optional<QString> & {
        return split.Values[static_cast<std::size_t>(option)];
    };
    // One way of writing the fields at most; --csv may come with its delimiter.
    int formats = 0;
    for (const Option format : {Option::Csv, Option::Tsv, Option::Json, Option::Xlsx})
        formats += value(format) ? 1 : 0;
    // --delimiter is not counted above, because with --csv it is one choice and not two; the
    // second half refuses it beside the other formats.
    if (formats > 1
        || (value(Option::Delimiter)
            && (value(Option::Tsv) || value(Option::Json) || value(Option::Xlsx)))) {
        parsed.Problem = QStringLiteral("%1: --csv, --tsv, --json, --delimiter and --xlsx each "
                                        "choose how the fields are written; give one")
                             .arg(name);
        return parsed;
    }
    // --delimiter alone is enough to choose CSV. With --xlsx the format stays Tsv, and the choice
    // is carried by request.Workbook.
    request.Format = value(Option::Csv) || value(Option::Delimiter) ? FieldFormat::Csv
                     : value(Option::Json)                          ? FieldFormat::Json
                                                                    : FieldFormat::Tsv;
    if (const auto &delimiter = value(Option::Delimiter)) {
        // A tab is hard to type in a shell, so a backslash followed by "t", or the word "tab",
        // stands for it.
        const QString c = *delimiter == QLatin1String("\\t") || *delimiter == QLatin1String("tab")
                              ? QStringLiteral("\t")
                              : *delimiter;
        // The size is tested first, so c[0] is not read from an empty text. The limit of 0x7F
        // makes the cast to char below lossless.
        if (c.size() != 1 || c[0].unicode() > 0x7F || c[0] == u'"' || c[0] == u'\n'
            || c[0] == u'\r') {
            parsed.Problem = QStringLiteral("%1: --delimiter: \"%2\" is not one ASCII character "
                                            "other than a quote or a line break")
                                 .arg(name, *delimiter);
            return parsed;
        }
        request.Delimiter = static_cast<char>(c[0].unicode());
    }
    if (request.Format == FieldFormat::Json && (value(Option::Header) || value(Option::Columns))) {
        parsed.Problem =
            QStringLiteral("%1: JSON Lines name their fields: --header and --columns do not apply")
                .arg(name);
        return parsed;
    }
    if (const auto &columns = value(Option::Columns))
        request.Columns = *columns;
    if (const auto &encoding = value(Option::Encoding)) {
        if (!DecodingSource::IsKnownEncoding(*encoding)) {
            parsed.Problem = QStringLiteral("%1: --encoding: \"%2\" is no encoding known here "
                                            "(windows-1251, KOI8-R, UTF-16LE, ...)")
                                 .arg(name, *encoding);
            return parsed;
        }
        request.Encoding = *encoding;
    }
    if (const auto &base = value(Option::YearBase)) {
        const std::optional<long long> number = Digits(*base);
        // Digits has already refused signs, so only the upper bound is left to test; it also keeps
        // the cast to int in range.
        if (!number || *number > 9999) {
            parsed.Problem = QStringLiteral("%1: --year-base: \"%2\" is not a year from 0 to 9999")
                                 .arg(name, *base);
            return parsed;
        }
        request.YearBase = static_cast<int>(*number);
    }
    request.Exact = value(Option::Exact).has_value();
    request.Bom = value(Option::Bom).has_value();
    if (const auto &workbook = value(Option::Xlsx))
        request.Workbook = *workbook;
    request.Header = value(Option::Header).has_value();
    request.OverTail = value(Option::OverTail).has_value();
    request.Numbers = value(Option::Numbers).has_value();
    if (const auto &wait = value(Option::Wait)) {
        const std::optional<double> seconds = Seconds(*wait);
        if (!seconds) {
            parsed.Problem = QStringLiteral("%1: --wait: \"%2\" is not a number of seconds from 0 "
                                            "to 1000000")
                                 .arg(name, *wait);
            return parsed;
        }
        // The cast drops what is below a millisecond: "0.5" gives 500 and "0.0004" gives 0. The
        // limit of 1000000 seconds in Seconds keeps the product at 1000000000 or less.
        request.Wait = std::chrono::milliseconds(static_cast<long long>(*seconds * 1000));
    }
    if (const auto &page = value(Option::CodePage)) {
        const std::optional<long long> number = Digits(*page);
        // The size is tested before the cast to int, which could otherwise wrap a huge number onto
        // a real page: 4294968547 is 2^32 + 1251.
        if (!number || *number > 99999 || !IsKnownCodePage(static_cast<int>(*number))) {
            parsed.Problem = QStringLiteral("%1: --code-page: \"%2\" is not one of 1250 to 1258, "
                                            "874, 932, 936, 949, 950")
                                 .arg(name, *page);
            return parsed;
        }
        request.CodePage = static_cast<int>(*number);
    }
    for (std::size_t i = 0; i < FieldOptions.size(); ++i) {
        // A field not given stays without a value, which is how "set" tells a field to keep from
        // one to make empty. Only "add" insists on all five.
        request.Texts[i] = value(FieldOptions[i]);
        if (request.Command == FilmsCommand::Add && !request.Texts[i]) {
            parsed.Problem =
                QStringLiteral("add: --%1 is missing")
                    .arg(Latin(Options[static_cast<std::size_t>(FieldOptions[i])].Name));
            return parsed;
        }
    }
    // Has to follow the loop that fills Texts. An empty text counts as a change, so "--title="
    // alone passes.
    if (request.Command == FilmsCommand::Set
        && std::none_of(request.Texts.begin(), request.Texts.end(),
                        [](const auto &text) { return text.has_value(); })) {
        parsed.Problem = QStringLiteral("set: no field to change (--title, --genre, --country, "
                                        "--year or --duration)");
        return parsed;
    }
    // Reached only when every check has passed; each return before it leaves either a Problem or a
    // Text in `parsed` and the request out of it.
    parsed.Request = request;
    return parsed;
}
