#pragma once

#include "command.h"

#include <QString>

#include <span>

// The texts of --help and "help COMMAND", within the terminal's 80 columns.

QString GeneralHelp(std::span<const CommandSpec *const> commands);
QString CommandHelp(const CommandSpec &command);
