/*
 * Turns the command line into one of three results: a Problem to report, a Text to print for help
 * or version, or a complete Request. Options are declared first, then parsed, and the checks run
 * from the command to its file arguments, the code page and the film fields. The first failed
 * check returns at once, so one problem is reported at a time. No file is opened here.
 */
#include "filmsrequest.h"

#include "codepage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <vector>

namespace {

const QString Commands = QStringLiteral(
    "Commands:\n"
    "  list FILE            one line per record: title, genre, country, year, duration\n"
    "  add FILE --title T --genre G --country C --year Y --duration D\n"
    "                       append one record; makes FILE when missing\n"
    "  import FILE [SOURCE] append one record per line of SOURCE (standard input when absent)\n"
    "  check FILE           report every break of the record format; exit 1 when there is one\n"
    "FILE \"-\" lists or checks the standard input.\n");

struct CommandName {
    const char *Name;
    FilmsCommand Command;
};
// The names are also written out in the help text and in the "list, add, import or check"
// messages, so a new command has to be added there as well.
constexpr CommandName CommandNames[] = {
    {"list", FilmsCommand::List},
    {"add", FilmsCommand::Add},
    {"import", FilmsCommand::Import},
    {"check", FilmsCommand::Check},
};

}  // namespace

ParsedArguments ParseFilmsArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes, checks, lists and imports film record files of Videoteka.\n\n")
        + Commands);
    // The option is kept because parse(), unlike process(), doesn't act on help or version itself;
    // both are tested by hand below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption csv(QStringLiteral("csv"),
                                 QStringLiteral("list writes, import reads RFC 4180 CSV"));
    const QCommandLineOption header(
        QStringLiteral("header"),
        QStringLiteral("list first writes the header texts; import skips the first line"));
    const QCommandLineOption overTail(
        QStringLiteral("over-tail"),
        QStringLiteral("add and import write over a partial last record"));
    const QCommandLineOption codePage(
        QStringLiteral("code-page"),
        QStringLiteral("the ANSI code page of the texts in FILE (1250 to 1258, 874, 932, 936, "
                       "949, 950) instead of the locale's"),
        QStringLiteral("N"));
    // The order matters: an index here is also the index into request.Texts, which AddFilm takes
    // as title, genre, country, year and duration. The help texts follow the same order.
    const char *const fieldNames[5] = {"title", "genre", "country", "year", "duration"};
    const char *const fieldHelp[5] = {
        "add: the title, at most 20 bytes in the code page",
        "add: the genre, at most 20 bytes",
        "add: the country, at most 15 bytes",
        "add: the year, 0 to 255",
        "add: the running time, a number, NAN, INF or -INF",
    };
    std::vector<QCommandLineOption> fields;
    fields.reserve(5);
    // The third argument names the value, as in "--title TITLE"; without it the option would be a
    // plain switch and take no text.
    for (int i = 0; i < 5; ++i)
        fields.emplace_back(QLatin1String(fieldNames[i]), QLatin1String(fieldHelp[i]),
                            QString::fromLatin1(fieldNames[i]).toUpper());
    parser.addOptions({csv, header, overTail, codePage});
    for (const QCommandLineOption &field : fields)
        parser.addOption(field);
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, add, import or check"));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the record file"));
    parser.addPositionalArgument(QStringLiteral("SOURCE"),
                                 QStringLiteral("import: the text to read"),
                                 QStringLiteral("[SOURCE]"));

    ParsedArguments parsed;
    // parse() reports a failure by returning false, where process() would print it and end the
    // program. An unknown option is therefore a Problem even when --help is given too.
    if (!parser.parse(arguments)) {
        parsed.Problem = parser.errorText();
        return parsed;
    }
    // Tested before the positional arguments, so --help works without a command or a file.
    if (parser.isSet(help)) {
        parsed.Text = parser.helpText();
        return parsed;
    }
    if (parser.isSet(version)) {
        parsed.Text = QCoreApplication::applicationName() + QLatin1Char(' ')
                      + QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return parsed;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        parsed.Problem = QStringLiteral("no command: list, add, import or check");
        return parsed;
    }
    FilmsRequest request;
    bool known = false;
    for (const CommandName &name : CommandNames) {
        // The match is exact and case-sensitive: "List" is an unknown command.
        if (positional.front() == QLatin1String(name.Name)) {
            request.Command = name.Command;
            known = true;
        }
    }
    if (!known) {
        parsed.Problem = QStringLiteral("unknown command \"%1\": list, add, import or check")
                             .arg(positional.front());
        return parsed;
    }
    // Counts the command itself, and so is also the index of the first argument too many: "list a
    // b" has three, and positional[2] is the "b" named in the message.
    const qsizetype most = request.Command == FilmsCommand::Import ? 3 : 2;
    if (positional.size() < 2) {
        parsed.Problem = QStringLiteral("%1: no FILE").arg(positional.front());
        return parsed;
    }
    if (positional.size() > most) {
        parsed.Problem =
            QStringLiteral("%1: unexpected \"%2\"").arg(positional.front(), positional[most]);
        return parsed;
    }
    request.File = positional[1];
    // Only import gets here with three arguments. Otherwise Source keeps its initial value.
    if (positional.size() == 3)
        request.Source = positional[2];
    request.Format = parser.isSet(csv) ? FieldFormat::Csv : FieldFormat::Tsv;
    request.Header = parser.isSet(header);
    request.OverTail = parser.isSet(overTail);
    if (parser.isSet(codePage)) {
        bool number = false;
        request.CodePage = parser.value(codePage).toInt(&number);
        // toInt clears `number` for text that isn't a whole number, such as "1252x"; a number that
        // parses must still be a known code page.
        if (!number || !IsKnownCodePage(request.CodePage)) {
            parsed.Problem = QStringLiteral("--code-page: \"%1\" is not one of 1250 to 1258, 874, "
                                            "932, 936, 949, 950")
                                 .arg(parser.value(codePage));
            return parsed;
        }
    }
    for (int i = 0; i < 5; ++i) {
        const QCommandLineOption &field = fields[static_cast<std::size_t>(i)];
        // The film fields are all required for add and all refused elsewhere: "list films.dat
        // --year 90" gives "--year belongs to add".
        if (request.Command != FilmsCommand::Add) {
            if (parser.isSet(field)) {
                parsed.Problem =
                    QStringLiteral("--%1 belongs to add").arg(QLatin1String(fieldNames[i]));
                return parsed;
            }
            continue;
        }
        // Tests presence, not content: an empty value counts as given.
        if (!parser.isSet(field)) {
            parsed.Problem =
                QStringLiteral("add: --%1 is missing").arg(QLatin1String(fieldNames[i]));
            return parsed;
        }
        // Stored as typed; lengths and number ranges are left to the encoder that AddFilm uses.
        request.Texts[static_cast<std::size_t>(i)] = parser.value(field);
    }
    // Set only after the last check, so a result with a Problem or a Text carries no half-filled
    // request.
    parsed.Request = request;
    return parsed;
}
