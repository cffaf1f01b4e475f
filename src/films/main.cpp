/*
 * Runs one films command and turns its outcome into an exit status. The arguments are parsed
 * first, and help text or a usage error ends the program before Run is reached. Otherwise the code
 * page and the decimal separator are set up, and Run passes the request to its command. The status
 * is 0 on success, 1 when a check fails or an Exception is caught, and 2 for a usage error.
 */
#include "codepage.h"
#include "decimalseparator.h"
#include "filesignals.h"
#include "filmcommands.h"
#include "filmserror.h"
#include "filmsrequest.h"
#include "textoutput.h"

#include <QCoreApplication>

#include <unistd.h>

#include <cstdio>

namespace {

const char *const ProgramName = "videoteka-films";

// Splits the message so that each non-empty line gets the program name: a usage problem and its
// "Try" hint come out as two marked lines.
void PrintError(const QString &message)
{
    std::string text;
    for (const QString &line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        text += ProgramName;
        text += ": ";
        AppendUtf8(text, line);
        text += '\n';
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int Run(const FilmsRequest &request)
{
    // Local to Run, so when a command throws, its destructor tries to write the waiting text
    // before the handler in main prints the error.
    TextOutput out(STDOUT_FILENO);
    switch (request.Command) {
    case FilmsCommand::List:
        ListFilms(request.File, {request.Format, request.Header}, out);
        return 0;
    case FilmsCommand::Check:
        return CheckFilms(request.File, out) ? 0 : 1;
    case FilmsCommand::Add:
        AddFilm(request.File, request.Texts, request.OverTail);
        return 0;
    case FilmsCommand::Import: {
        const bool standardInput = request.Source.isEmpty() || request.Source == QLatin1String("-");
        ImportFilms(request.File, ReadImportSource(request.Source),
                    standardInput ? QStringLiteral("standard input") : request.Source,
                    {request.Format, request.Header, request.OverTail});
        return 0;
    }
    }
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    // A failed write is reported, never ends the program by a signal.
    host::IgnoreFileSignals();
    // Has to exist before QCoreApplication::arguments() is called below.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    QCoreApplication::setApplicationVersion(QStringLiteral(VIDEOTEKA_VERSION));

    const ParsedArguments parsed = ParseFilmsArguments(QCoreApplication::arguments());
    if (!parsed.Text.isEmpty()) {
        const QByteArray text = parsed.Text.toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        return 0;
    }
    if (!parsed.Request) {
        PrintError(parsed.Problem
                   + QStringLiteral("\nTry \"%1 --help\".").arg(QLatin1String(ProgramName)));
        return 2;
    }
    const FilmsRequest &request = *parsed.Request;
    // The code page and the separator as the window takes them at start-up.
    if (request.CodePage != 0)
        ChooseAnsiCodePage(request.CodePage);
    AnsiCodePage();
    ReadDecimalSeparator();
    try {
        return Run(request);
    } catch (const Exception &error) {
        PrintError(error.Message());
    }
    return 1;
}
