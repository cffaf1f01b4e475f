/*
 * Turns the program's arguments into one outcome: a command that has read its own options, a usage
 * problem, or a text to print. The line is split first, a leading "help" becomes the help flag,
 * the first operand then picks a command from the table, and that command alone reads the options.
 * A problem found while splitting is held back until help and an unknown command have been dealt
 * with, so the order of the tests decides which message is given.
 */
#include "filmsarguments.h"

#include "addcommand.h"
#include "argumentsplit.h"
#include "checkcommand.h"
#include "commandhelp.h"
#include "importcommand.h"
#include "listcommand.h"
#include "removecommand.h"
#include "setcommand.h"

#include <algorithm>
#include <array>

namespace {

// In the general help's order.
const std::array<const CommandSpec *, 6> Commands = {&ListCommand::Spec,   &AddCommand::Spec,
                                                     &ImportCommand::Spec, &CheckCommand::Spec,
                                                     &SetCommand::Spec,    &RemoveCommand::Spec};

const QString CommandList = QStringLiteral("list, add, import, check, set or remove");

const CommandSpec *FindCommand(const QString &name)
{
    for (const CommandSpec *command : Commands) {
        if (name == QLatin1String(command->Name))
            return command;
    }
    return nullptr;
}

// The first option given, in the catalog's order, that the command's table lacks.
std::optional<Option> NotApplying(const SplitArguments &split, const CommandSpec &command)
{
    for (std::size_t i = 0; i < OptionCount; ++i) {
        const auto option = static_cast<Option>(i);
        // A given option missing from the command's table is refused before the command is made,
        // so its Read does not run with it.
        if (split.Value(option)
            && std::find(command.Options.begin(), command.Options.end(), option)
                   == command.Options.end())
            return option;
    }
    return std::nullopt;
}

// "help COMMAND" is "COMMAND --help"; false with the problem set when more follows.
bool TakeHelpCommand(SplitArguments &split, ParsedArguments &parsed)
{
    if (split.Operands.isEmpty() || split.Operands.front() != QLatin1String("help"))
        return true;
    // With the word gone the command's name stands in front, where the caller looks for it: "help
    // add" leaves "add" with Help set, and "help" alone leaves no operand and gives the general
    // help.
    split.Operands.removeFirst();
    split.Help = true;
    if (split.Operands.size() > 1) {
        parsed.Problem = QStringLiteral("help: unexpected \"%1\"").arg(split.Operands[1]);
        return false;
    }
    return true;
}

// The command's own options, once it is known and the split has found no problem.
void ReadCommand(const SplitArguments &split, const CommandSpec &spec, ParsedArguments &parsed)
{
    const QString name = QString::fromUtf8(spec.Name);
    if (const std::optional<Option> option = NotApplying(split, spec)) {
        parsed.Problem =
            QStringLiteral("%1: %2 does not apply to %1").arg(name, ShownOption(*option));
        return;
    }
    std::unique_ptr<Command> command = spec.Make();
    OptionReader reader(name, split);
    command->Read(reader);
    // The command is handed over only when its reading left no problem; otherwise the local
    // pointer frees it and Chosen stays empty.
    if (reader.Problem().isEmpty())
        parsed.Chosen = std::move(command);
    else
        parsed.Problem = reader.Problem();
}

}  // namespace

ParsedArguments ParseFilmsArguments(const QStringList &arguments)
{
    ParsedArguments parsed;
    SplitArguments split = SplitCommandLine(arguments);
    if (split.Version && split.Problem.isEmpty()) {
        parsed.Text = QStringLiteral("videoteka-films %1\n").arg(QLatin1String(VIDEOTEKA_VERSION));
        return parsed;
    }
    if (!TakeHelpCommand(split, parsed))
        return parsed;
    const CommandSpec *command =
        split.Operands.isEmpty() ? nullptr : FindCommand(split.Operands.front());
    if (!split.Operands.isEmpty() && !command) {
        parsed.Problem =
            QStringLiteral("unknown command \"%1\": %2").arg(split.Operands.front(), CommandList);
        return parsed;
    }
    // Tested before split.Problem, so help wins when both are set.
    if (split.Help) {
        parsed.Text = command ? CommandHelp(*command) : GeneralHelp(Commands);
        return parsed;
    }
    if (!command) {
        parsed.Problem = split.Problem.isEmpty() ? QStringLiteral("no command: %1").arg(CommandList)
                                                 : split.Problem;
        return parsed;
    }
    // Set before the two checks below, so that a usage error in either still carries the command's
    // name.
    parsed.CommandName = QString::fromUtf8(command->Name);
    if (!split.Problem.isEmpty())
        parsed.Problem = parsed.CommandName + QStringLiteral(": ") + split.Problem;
    else
        ReadCommand(split, *command, parsed);
    return parsed;
}
