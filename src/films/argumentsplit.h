#pragma once

#include "optioncatalog.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The arguments after the program's name, split into options and operands against the option
// catalog, before the command is known: which options a command takes is its own table's matter.
struct SplitArguments {
    std::array<std::optional<QString>, OptionCount> Values;  // a switch's value is empty
    QStringList Operands;                                    // the command's name first
    bool Help = false;
    bool Version = false;
    QString Problem;  // the first usage error met; the split stops there

    const std::optional<QString> &Value(Option option) const
    {
        return Values[static_cast<std::size_t>(option)];
    }
};

// Splits `arguments`, the program's name first.
SplitArguments SplitCommandLine(const QStringList &arguments);
