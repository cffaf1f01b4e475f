/*
 * Runs the program once as a child process and gathers its exit code and both outputs.
 * Environment, folder and size limit must be set before the start; the input goes in after it, and
 * the waits have no time limit.
 */
#include "filmsprogram.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/resource.h>

FilmsRun RunFilms(const QStringList &arguments, const FilmsRunOptions &options)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LANG"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LC_ALL"), options.Locale);
    process.setProcessEnvironment(environment);
    if (!options.Folder.isEmpty())
        process.setWorkingDirectory(options.Folder);
    const long long limit = options.FileSizeLimit;
    // Runs in the child before the program is loaded, so the limit leaves the test process alone.
    process.setChildProcessModifier([limit] {
        if (limit >= 0) {
            const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            ::setrlimit(RLIMIT_FSIZE, &size);
        }
    });
    process.start(QStringLiteral(VIDEOTEKA_FILMS_PROGRAM), arguments);
    FilmsRun run;
    if (!process.waitForStarted(-1))
        return run;
    process.write(options.Input);
    // Gives the program its end of input; without it a program reading to the end would wait
    // forever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    // A program killed by a signal gives -1, as does one that never started.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}
