#include "appendcommands.h"
#include "codepage.h"
#include "commandline.h"
#include "decimalseparator.h"
#include "failure.h"
#include "failurewords.h"
#include "filesignals.h"
#include "filmcommands.h"
#include "filmserror.h"
#include "filmsrequest.h"
#include "hosterrors.h"
#include "interruption.h"
#include "notices.h"
#include "progressbar.h"
#include "recordedits.h"
#include "recordstream.h"
#include "standardstreams.h"
#include "textoutput.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace {

const char *const ProgramName = "videoteka-films";

// Whether the command reads its records or text from the standard input.
bool ReadsStandardInput(const FilmsRequest &request)
{
    if (request.Command == FilmsCommand::Import)
        return request.Source.isEmpty() || request.Source == QLatin1String("-");
    return (request.Command == FilmsCommand::List || request.Command == FilmsCommand::Check)
           && request.File == QLatin1String("-");
}

int Run(const FilmsRequest &request)
{
    if (Writes(request.Command))
        RefuseIfNotRegular(request.File);
    TextOutput out(STDOUT_FILENO);
    switch (request.Command) {
    case FilmsCommand::List: {
        ListOptions options;
        options.Format = request.Format;
        options.Header = request.Header;
        options.Numbers = request.Numbers;
        options.Delimiter = request.Delimiter;
        options.YearBase = request.YearBase.value_or(0);
        options.Exact = request.Exact;
        options.Bom = request.Bom;
        options.Workbook = request.Workbook;
        ListFilms(request.File, options, out);
    }
        return 0;
    case FilmsCommand::Check:
        return CheckFilms(request.File, out) ? 0 : 1;
    case FilmsCommand::Add: {
        std::array<QString, 5> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = request.Texts[i].value_or(QString());
        AddFilm(request.File, texts, request.OverTail, request.Wait, request.YearBase);
        return 0;
    }
    case FilmsCommand::Import: {
        ImportOptions options;
        options.Format = request.Format;
        options.Header = request.Header;
        options.OverTail = request.OverTail;
        options.Wait = request.Wait;
        options.Delimiter = request.Delimiter;
        options.Encoding = request.Encoding;
        options.Columns = request.Columns;
        options.YearBase = request.YearBase;
        ImportFilms(request.File, request.Source, options);
    }
        return 0;
    case FilmsCommand::Set:
        SetFilm(request.File, request.Records.front(), request.Texts, request.Wait,
                request.YearBase);
        return 0;
    case FilmsCommand::Remove:
        RemoveFilms(request.File, request.Records, request.Wait);
        return 0;
    }
    return 1;
}

// SIGINT, not 2: a signal is named as the shell names it.
QString SignalName(int signal)
{
    const char *const abbreviation = ::sigabbrev_np(signal);
    return abbreviation ? QStringLiteral("SIG") + QLatin1String(abbreviation)
                        : QString::number(signal);
}

// Whether the process has used up its descriptors.
bool NoDescriptorLeft()
{
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe == -1)
        return errno == EMFILE || errno == ENFILE;
    ::close(probe);
    return false;
}

int Start(const QStringList &arguments, const StandardStreams &streams)
{
    const ParsedArguments parsed = ParseFilmsArguments(arguments);
    if (!parsed.Text.isEmpty()) {
        if (streams.OutputClosed) {
            Notify(QStringLiteral("standard output is closed."));
            return 1;
        }
        TextOutput out(STDOUT_FILENO);
        try {
            out.Write(QStringView(parsed.Text));
            out.Flush();
        } catch (const Exception &error) {
            Notify(error.Message());
            return 1;
        }
        return 0;
    }
    if (!parsed.Request) {
        const QString help =
            parsed.Command.isEmpty()
                ? QStringLiteral("%1 --help").arg(QLatin1String(ProgramName))
                : QStringLiteral("%1 help %2").arg(QLatin1String(ProgramName), parsed.Command);
        Notify(parsed.Problem + QStringLiteral(".\nTry \"%1\".").arg(help));
        return 2;
    }
    const FilmsRequest &request = *parsed.Request;
    if (streams.OutputClosed
        && (request.Command == FilmsCommand::List || request.Command == FilmsCommand::Check)) {
        Notify(QStringLiteral("standard output is closed."));
        return 1;
    }
    if (streams.InputClosed && ReadsStandardInput(request)) {
        Notify(QStringLiteral("standard input is closed."));
        return 1;
    }
    // A command that writes stops at a safe point, where it puts the file back; the others end at
    // once, with the bar wiped.
    if (Writes(request.Command))
        CatchInterruptions();
    else
        ProgressBar::WipeOnSignals();
    try {
        // The code page and the separator as the window takes them at start-up.
        if (request.CodePage != 0)
            ChooseAnsiCodePage(request.CodePage);
        AnsiCodePage();
        ReadDecimalSeparator();
        return Run(request);
    } catch (const Interruption &interruption) {
        Notify(QStringLiteral("interrupted by %1; %2 is as it was.")
                   .arg(SignalName(interruption.Signal), request.File));
        ProgressBar::WipeForExit();
        return 128 + interruption.Signal;
    } catch (const Exception &error) {
        Notify(error.Message());
    } catch (const std::system_error &error) {
        // The code page's converter could not be had. iconv says EINVAL when it had no
        // descriptor for its tables; with none left, say so as a file call would.
        Notify(NoDescriptorLeft() ? QStringLiteral("cannot load the code page: ")
                                        + WhyInWords(host::TooManyOpenFiles) + QStringLiteral(" (")
                                        + ErrorBoxText(InOutErrorMessage(host::TooManyOpenFiles))
                                        + QLatin1Char(')')
                                  : QString::fromLocal8Bit(error.what()));
    }
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    // First of all, so that nothing opened from here on takes the number of a closed one.
    const StandardStreams streams = OpenClosedStandardStreams();
    // A failed write is reported, never ends the program by a signal.
    host::IgnoreFileSignals();
    // Before Qt sees them: a file name keeps the bytes it was given.
    const QStringList arguments = ArgumentsFromBytes(argc, argv);
    // Qt's own options ("-platform") are no options of this program: Qt is shown only the name.
    int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(ProgramName));
    const int status = Start(arguments, streams);
    return status == 0 && NoticeFailed() ? 1 : status;
}
