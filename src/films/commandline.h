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

// A text from the input as messages show it: ShownName's escapes, and each character that would
// act on the terminal or not show (control characters, format characters such as U+FEFF, line and
// paragraph separators) written out: "\t", "\r", "\n", "\x1b", "U+FEFF". With
// `keepLineBreaks`, "\n" stays a line break, for a message of several lines.
QString ShownText(const QString &text, bool keepLineBreaks = false);
