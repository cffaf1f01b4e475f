#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The built videoteka-films, run as a user runs it: in a folder, with an environment of its own
// (the C locale unless told otherwise: Windows-1251 and "." as the separator).
struct FilmsRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

struct FilmsRunOptions {
    QString Folder;    // the current folder; empty for the test's own
    QByteArray Input;  // the standard input
    QString Locale = QStringLiteral("C");
    long long FileSizeLimit = -1;  // bytes, as `ulimit -f` sets it; -1 for none
};

FilmsRun RunFilms(const QStringList &arguments, const FilmsRunOptions &options = {});
