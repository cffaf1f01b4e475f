#pragma once

#include <QString>

// Writes lines on the standard error, each after the program's name: "videoteka-films: ...".
// Used for failures and for what a command did beside its work (a file put back). A write that
// fails is no failure of the command. Bytes of a name that are not UTF-8 show as \xNN.
void Notify(const QString &message);
