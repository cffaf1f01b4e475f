#pragma once

#include <QString>

// Writes lines on the standard error, each after the program's name: "videoteka-films: ...".
// Used for failures and for what a command did beside its work (a file put back). Bytes of a
// name that are not UTF-8 show as \xNN, control and invisible characters escaped (ShownText).
void Notify(const QString &message);

// Whether a notice could not be written, which makes the command's status 1.
bool NoticeFailed();
