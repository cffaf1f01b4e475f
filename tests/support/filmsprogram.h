#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// The built videoteka-films, run as a user runs it: in a folder, with an environment of its own
// (the C locale unless told otherwise: Windows-1251 and "." as the separator).
struct FilmsRun {
    int ExitCode = -1;  // 128 + the signal's number when a signal ended it, as a shell says
    QByteArray Out;
    QByteArray Err;
    long PeakMemoryKiB = -1;  // the most resident memory it took, when measured
};

struct FilmsRunOptions {
    QString Folder;    // the current folder; empty for the test's own
    QByteArray Input;  // the standard input
    QString Locale = QStringLiteral("C");
    long long FileSizeLimit = -1;    // bytes, as `ulimit -f` sets it; -1 for none
    long long DescriptorLimit = -1;  // as `ulimit -n` sets it; -1 for none
    bool MeasurePeakMemory = false;  // FilmsRun::PeakMemoryKiB
};

FilmsRun RunFilms(const QStringList &arguments, const FilmsRunOptions &options = {});

// The same, started and left running, for several at once or a signal on the way; the standard
// input is written and closed.
std::unique_ptr<QProcess> StartFilms(const QStringList &arguments,
                                     const FilmsRunOptions &options = {});
// Waits for a started run to end.
FilmsRun FinishFilms(QProcess &process);
