#pragma once

#include <QString>
#include <QStringList>

// The command line as the bytes the user gave: a file name that is not valid UTF-8 keeps its
// bytes as escapes (host/filenamebytes.h), so that it names the file it was given for.

// Every argument, the program name first, as QCoreApplication::arguments() lists them; valid
// UTF-8 decodes exactly as it does there.
QStringList ArgumentsFromBytes(int argc, char **argv);

// A name as messages show it: each escaped byte as \xNN (lower-case hex), all else as it is.
QString ShownName(const QString &name);
