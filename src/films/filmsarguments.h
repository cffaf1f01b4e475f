#pragma once

#include "command.h"

#include <QString>
#include <QStringList>

#include <memory>

// What the arguments (program name first) ask for: a command read with its options, a usage
// error, or the text of --help, "help COMMAND" or --version to write and end with.
struct ParsedArguments {
    std::unique_ptr<Command> Chosen;
    QString Problem;      // a usage error
    QString Text;         // --help or --version output
    QString CommandName;  // the command named, when known, for the hint after a usage error
};
ParsedArguments ParseFilmsArguments(const QStringList &arguments);
