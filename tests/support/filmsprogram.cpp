/*
 * Runs the built program as a child process and gathers its exit code, both output streams and,
 * when asked, its peak memory. RunFilms is StartFilms followed by FinishFilms on the same process;
 * a caller that needs something to happen during the run calls the two itself.
 */
#include "filmsprogram.h"

#include <QProcessEnvironment>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

std::unique_ptr<QProcess> StartFilms(const QStringList &arguments, const FilmsRunOptions &options)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty LC_ALL counts as unset, so with an empty Locale an inherited LANG would decide;
    // removing all four keeps the test machine's locale out.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LANG"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("LC_ALL"), options.Locale);
    process->setProcessEnvironment(environment);
    if (!options.Folder.isEmpty())
        process->setWorkingDirectory(options.Folder);
    const long long size = options.FileSizeLimit;
    const long long descriptors = options.DescriptorLimit;
    // The modifier runs in the child between fork and exec, so the limits bind the program and not
    // the test process.
    process->setChildProcessModifier([size, descriptors] {
        if (size >= 0) {
            const rlimit limit{static_cast<rlim_t>(size), static_cast<rlim_t>(size)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (descriptors >= 0) {
            // What the test runner leaves open would count against the limit: the program gets
            // only its standard streams, as from a shell.
            for (int fd = 3; fd < 1024; ++fd) {
                const int flags = ::fcntl(fd, F_GETFD);
                if (flags != -1 && (flags & FD_CLOEXEC) == 0)
                    ::close(fd);
            }
            const rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
    if (options.MeasurePeakMemory)
        process->start(QStringLiteral(VIDEOTEKA_PEAK_MEMORY_PROGRAM),
                       QStringList{QStringLiteral(VIDEOTEKA_FILMS_PROGRAM)} + arguments);
    else
        process->start(QStringLiteral(VIDEOTEKA_FILMS_PROGRAM), arguments);
    if (process->waitForStarted(-1)) {
        process->write(options.Input);
        // Without the close, a program that reads its input to the end would wait forever.
        process->closeWriteChannel();
    }
    return process;
}

FilmsRun FinishFilms(QProcess &process)
{
    FilmsRun run;
    // A program that never started leaves the defaults, with ExitCode -1.
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return run;
    process.waitForFinished(-1);
    // QProcess gives the signal's number as the exit code of a crash.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                : 128 + process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    // The measure's own line, when it was taken, comes last.
    const QByteArray peak = "peak resident memory: ";
    const qsizetype at = run.Err.lastIndexOf(peak);
    if (at >= 0 && run.Err.endsWith(" KiB\n")) {
        // The 5 characters chopped are " KiB" and the line feed: "2048 KiB" and its line end give
        // 2048.
        run.PeakMemoryKiB = run.Err.mid(at + peak.size()).chopped(5).toLong();
        run.Err.truncate(at);
    }
    return run;
}

FilmsRun RunFilms(const QStringList &arguments, const FilmsRunOptions &options)
{
    const std::unique_ptr<QProcess> process = StartFilms(arguments, options);
    return FinishFilms(*process);
}
