#include "filmsrequest.h"

#include "codepage.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

const QString Commands = QStringLiteral(
    "Commands:\n"
    "  list FILE            one line per record: title, genre, country, year, duration\n"
    "  add FILE --title T --genre G --country C --year Y --duration D\n"
    "                       append one record; makes FILE when missing\n"
    "  import FILE [SOURCE] append one record per line of SOURCE (standard input when absent)\n"
    "  check FILE           report every break of the record format; exit 1 when there is one\n"
    "  set FILE N [--title T] [--genre G] [--country C] [--year Y] [--duration D]\n"
    "                       change the named fields of record N (from 1, as list --numbers shows)\n"
    "  remove FILE N...     take records out; N is a number or a range N-M\n"
    "FILE \"-\" lists or checks the standard input. Commands that write take FILE for writing\n"
    "alone, waiting for another to finish (--wait), and leave it whole or as it was.\n");

struct CommandName {
    const char *Name;
    FilmsCommand Command;
};
constexpr CommandName CommandNames[] = {
    {"list", FilmsCommand::List},   {"add", FilmsCommand::Add}, {"import", FilmsCommand::Import},
    {"check", FilmsCommand::Check}, {"set", FilmsCommand::Set}, {"remove", FilmsCommand::Remove},
};

const char *const CommandList = "list, add, import, check, set or remove";

}  // namespace

bool Writes(FilmsCommand command)
{
    return command == FilmsCommand::Add || command == FilmsCommand::Import
           || command == FilmsCommand::Set || command == FilmsCommand::Remove;
}

ParsedArguments ParseFilmsArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes, checks, lists and imports film record files of Videoteka.\n\n")
        + Commands);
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
    const QCommandLineOption numbers(
        QStringLiteral("numbers"),
        QStringLiteral("list starts each line with its record's number, from 1"));
    const QCommandLineOption wait(
        QStringLiteral("wait"),
        QStringLiteral("commands that write wait at most SECONDS (10) for another to finish"),
        QStringLiteral("SECONDS"));
    const QCommandLineOption codePage(
        QStringLiteral("code-page"),
        QStringLiteral("the ANSI code page of the texts in FILE (1250 to 1258, 874, 932, 936, "
                       "949, 950) instead of the locale's"),
        QStringLiteral("N"));
    const char *const fieldNames[5] = {"title", "genre", "country", "year", "duration"};
    const char *const fieldHelp[5] = {
        "add, set: the title, at most 20 bytes in the code page",
        "add, set: the genre, at most 20 bytes",
        "add, set: the country, at most 15 bytes",
        "add, set: the year, 0 to 255",
        "add, set: the running time, a number, NAN, INF or -INF",
    };
    std::vector<QCommandLineOption> fields;
    fields.reserve(5);
    for (int i = 0; i < 5; ++i)
        fields.emplace_back(QLatin1String(fieldNames[i]), QLatin1String(fieldHelp[i]),
                            QString::fromLatin1(fieldNames[i]).toUpper());
    parser.addOptions({csv, header, overTail, numbers, wait, codePage});
    for (const QCommandLineOption &field : fields)
        parser.addOption(field);
    parser.addPositionalArgument(QStringLiteral("command"), QLatin1String(CommandList));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the record file"));
    parser.addPositionalArgument(QStringLiteral("SOURCE"),
                                 QStringLiteral("import: the text to read"),
                                 QStringLiteral("[SOURCE]"));
    parser.addPositionalArgument(QStringLiteral("N"),
                                 QStringLiteral("set, remove: record numbers, from 1"),
                                 QStringLiteral("[N...]"));

    ParsedArguments parsed;
    if (!parser.parse(arguments)) {
        parsed.Problem = parser.errorText();
        return parsed;
    }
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
        parsed.Problem = QStringLiteral("no command: %1").arg(QLatin1String(CommandList));
        return parsed;
    }
    FilmsRequest request;
    bool known = false;
    for (const CommandName &name : CommandNames) {
        if (positional.front() == QLatin1String(name.Name)) {
            request.Command = name.Command;
            known = true;
        }
    }
    if (!known) {
        parsed.Problem = QStringLiteral("unknown command \"%1\": %2")
                             .arg(positional.front(), QLatin1String(CommandList));
        return parsed;
    }
    if (positional.size() < 2) {
        parsed.Problem = QStringLiteral("%1: no FILE").arg(positional.front());
        return parsed;
    }
    request.File = positional[1];
    const QStringList rest = positional.mid(2);
    switch (request.Command) {
    case FilmsCommand::Import:
        if (!rest.isEmpty())
            request.Source = rest.front();
        break;
    case FilmsCommand::Set:
    case FilmsCommand::Remove:
        request.Records = rest;
        break;
    default:
        break;
    }
    const qsizetype most = request.Command == FilmsCommand::Import   ? 1
                           : request.Command == FilmsCommand::Set    ? 1
                           : request.Command == FilmsCommand::Remove ? rest.size()
                                                                     : 0;
    if (rest.size() > most) {
        parsed.Problem =
            QStringLiteral("%1: unexpected \"%2\"").arg(positional.front(), rest[most]);
        return parsed;
    }
    if ((request.Command == FilmsCommand::Set || request.Command == FilmsCommand::Remove)
        && rest.isEmpty()) {
        parsed.Problem = QStringLiteral("%1: no record number").arg(positional.front());
        return parsed;
    }
    request.Format = parser.isSet(csv) ? FieldFormat::Csv : FieldFormat::Tsv;
    request.Header = parser.isSet(header);
    request.OverTail = parser.isSet(overTail);
    request.Numbers = parser.isSet(numbers);
    if (parser.isSet(wait)) {
        bool number = false;
        const double seconds = parser.value(wait).toDouble(&number);
        if (!number || !(seconds >= 0) || seconds > 1e6) {
            parsed.Problem =
                QStringLiteral("--wait: \"%1\" is not a number of seconds").arg(parser.value(wait));
            return parsed;
        }
        request.Wait = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    if (parser.isSet(codePage)) {
        bool number = false;
        request.CodePage = parser.value(codePage).toInt(&number);
        if (!number || !IsKnownCodePage(request.CodePage)) {
            parsed.Problem = QStringLiteral("--code-page: \"%1\" is not one of 1250 to 1258, 874, "
                                            "932, 936, 949, 950")
                                 .arg(parser.value(codePage));
            return parsed;
        }
    }
    const bool takesFields =
        request.Command == FilmsCommand::Add || request.Command == FilmsCommand::Set;
    for (int i = 0; i < 5; ++i) {
        const QCommandLineOption &field = fields[static_cast<std::size_t>(i)];
        if (!takesFields) {
            if (parser.isSet(field)) {
                parsed.Problem =
                    QStringLiteral("--%1 belongs to add and set").arg(QLatin1String(fieldNames[i]));
                return parsed;
            }
            continue;
        }
        if (parser.isSet(field))
            request.Texts[static_cast<std::size_t>(i)] = parser.value(field);
        else if (request.Command == FilmsCommand::Add) {
            parsed.Problem =
                QStringLiteral("add: --%1 is missing").arg(QLatin1String(fieldNames[i]));
            return parsed;
        }
    }
    if (request.Command == FilmsCommand::Set
        && std::none_of(request.Texts.begin(), request.Texts.end(),
                        [](const auto &text) { return text.has_value(); })) {
        parsed.Problem = QStringLiteral("set: no field to change (--title, --genre, --country, "
                                        "--year or --duration)");
        return parsed;
    }
    parsed.Request = request;
    return parsed;
}
