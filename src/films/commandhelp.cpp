/*
 * Builds the two help texts from command specifications. Both put a usage line first and the exit
 * status last. Between them, the general help sets a summary for each command at a fixed column,
 * while a command's own help passes its synopsis and details through Wrapped, which breaks lines
 * only between the units that Units forms.
 */
#include "commandhelp.h"

#include <QStringList>

namespace {

const char *const ProgramName = "videoteka-films";

QString Latin(const char *text) { return QString::fromUtf8(text); }

const QString ExitStatus =
    QStringLiteral("Exit status: 0 done; 1 a failure, or check found a break; 2 a usage error;\n"
                   "128 + N ended by signal N (141: the reader of the output has gone).\n");

// The words of a text, an option kept with its value and a bracketed group with itself.
QStringList Units(const QString &text)
{
    QStringList units;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A unit with more "[" than "]" takes in the next word, so "[--encoding" and "NAME]"
        // become one; a bracket never closed takes in the whole rest.
        const bool open = !units.isEmpty() && units.back().count(u'[') > units.back().count(u']');
        // Only a bare option takes a value: once "--encoding NAME" holds a space, the next word
        // starts its own unit. The letter test keeps out "|" or "80", which equal their own upper
        // case.
        const bool value = !units.isEmpty() && units.back().startsWith(QLatin1String("--"))
                           && !units.back().contains(u' ') && word == word.toUpper()
                           && word.front().isLetter();
        if (open || value)
            units.back() += u' ' + word;
        else
            units.append(word);
    }
    return units;
}

// A text cut between its units to 80 columns, the lines after the first indented by `indent`.
QString Wrapped(const QString &text, qsizetype indent)
{
    constexpr qsizetype Width = 80;
    QString wrapped;
    QString line;
    for (const QString &unit : Units(text)) {
        // The 1 is the joining space: after 70 characters a unit of 9 still fits, one of 10 starts
        // a new line. A unit wider than the line is not cut.
        if (!line.trimmed().isEmpty() && line.size() + 1 + unit.size() > Width) {
            wrapped += line + u'\n';
            line = QString(indent, u' ');
        } else if (!line.trimmed().isEmpty()) {
            line += u' ';
        }
        line += unit;
    }
    return wrapped + line + u'\n';
}

}  // namespace

QString GeneralHelp(std::span<const CommandSpec *const> commands)
{
    QString text = QStringLiteral("Usage: %1 COMMAND [OPTIONS] FILE ...\n"
                                  "Makes, checks, lists, imports and corrects the film record "
                                  "files of Videoteka.\n\nCommands:\n")
                       .arg(Latin(ProgramName));
    constexpr int Column = 23;
    for (const CommandSpec *command : commands) {
        QString line =
            QStringLiteral("  %1 %2").arg(Latin(command->Name), Latin(command->Operands));
        // A line of 22 characters gets one space, one of 23 a break. Nothing wraps the summary, so
        // it has 57 characters to stay within 80.
        line += line.size() < Column ? QString(Column - line.size(), u' ')
                                     : QLatin1Char('\n') + QString(Column, u' ');
        text += line + Latin(command->Summary) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nOptions:\n"
                           "  -h, --help     this text, or a command's with it\n"
                           "  -V, --version  the program's version\n\n"
                           "\"%1 help COMMAND\" shows a command's options and an example.\n")
                .arg(Latin(ProgramName));
    return text + ExitStatus;
}

QString CommandHelp(const CommandSpec &command)
{
    // The usage's lines after the first under the text after "Usage: ".
    QString text =
        Wrapped(QStringLiteral("Usage: %1 %2 %3")
                    .arg(Latin(ProgramName), Latin(command.Name), Latin(command.Synopsis)),
                7);
    text += Wrapped(Latin(command.Details), 0);
    text += QStringLiteral("\nOptions:\n") + OptionLines(command.Options);
    text += QStringLiteral("\nExample:\n  %1\n\n").arg(Latin(command.Example));
    return text + ExitStatus;
}
