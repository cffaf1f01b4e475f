#include "codepage.h"
#include "commandline.h"
#include "decimalseparator.h"
#include "failure.h"
#include "failurewords.h"
#include "filesignals.h"
#include "filmsarguments.h"
#include "filmserror.h"
#include "hosterrors.h"
#include "interruption.h"
#include "notices.h"
#include "progressbar.h"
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

int Run(Command &command)
{
    if (command.WritesFile())
        RefuseIfNotRegular(command.File());
    TextOutput out(STDOUT_FILENO);
    return command.Run(out);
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

// Why the code page's converter could not be had. iconv says EINVAL when it had no descriptor
// for its tables; with none left, it is said as a file call would say it.
QString CodePageFailure(const std::system_error &error)
{
    if (!NoDescriptorLeft())
        return QString::fromLocal8Bit(error.what());
    return QStringLiteral("cannot load the code page: ") + WhyInWords(host::TooManyOpenFiles)
           + QStringLiteral(" (") + ErrorBoxText(InOutErrorMessage(host::TooManyOpenFiles))
           + QLatin1Char(')');
}

// --help, "help COMMAND" or --version.
int WriteText(const QString &text, const StandardStreams &streams)
{
    if (streams.OutputClosed) {
        Notify(QStringLiteral("standard output is closed."));
        return 1;
    }
    TextOutput out(STDOUT_FILENO);
    try {
        out.Write(QStringView(text));
        out.Flush();
    } catch (const Exception &error) {
        Notify(error.Message());
        return 1;
    }
    return 0;
}

int RefuseUsage(const ParsedArguments &parsed)
{
    const QString help =
        parsed.CommandName.isEmpty()
            ? QStringLiteral("%1 --help").arg(QLatin1String(ProgramName))
            : QStringLiteral("%1 help %2").arg(QLatin1String(ProgramName), parsed.CommandName);
    Notify(parsed.Problem + QStringLiteral(".\nTry \"%1\".").arg(help));
    return 2;
}

// Whether the standard streams the command needs are open; says so when not.
bool StreamsThere(const Command &command, const StandardStreams &streams)
{
    if (streams.OutputClosed && command.WritesStandardOutput()) {
        Notify(QStringLiteral("standard output is closed."));
        return false;
    }
    if (streams.InputClosed && command.ReadsStandardInput()) {
        Notify(QStringLiteral("standard input is closed."));
        return false;
    }
    return true;
}

int RunCommand(Command &command)
{
    // A command that writes stops at a safe point, where it puts the file back; the others end at
    // once, with the bar wiped.
    if (command.WritesFile())
        CatchInterruptions();
    else
        ProgressBar::WipeOnSignals();
    try {
        // The code page and the separator as the window takes them at start-up.
        if (command.CodePage() != 0)
            ChooseAnsiCodePage(command.CodePage());
        AnsiCodePage();
        ReadDecimalSeparator();
        return Run(command);
    } catch (const Interruption &interruption) {
        Notify(QStringLiteral("interrupted by %1; %2 is as it was.")
                   .arg(SignalName(interruption.Signal), command.File()));
        ProgressBar::WipeForExit();
        return 128 + interruption.Signal;
    } catch (const Exception &error) {
        Notify(error.Message());
    } catch (const std::system_error &error) {
        Notify(CodePageFailure(error));
    }
    return 1;
}

int Start(const QStringList &arguments, const StandardStreams &streams)
{
    const ParsedArguments parsed = ParseFilmsArguments(arguments);
    if (!parsed.Text.isEmpty())
        return WriteText(parsed.Text, streams);
    if (!parsed.Chosen)
        return RefuseUsage(parsed);
    if (!StreamsThere(*parsed.Chosen, streams))
        return 1;
    return RunCommand(*parsed.Chosen);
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
