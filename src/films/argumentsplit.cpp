/*
 * Walks the command line once, left to right, sorting each argument into the operands, the help
 * and version flags, or the value slot of a catalog option. Split drives the loop, and the two
 * Take methods handle options, moving the shared index at_ past a value they consume. The first
 * problem text set ends the loop, so later arguments go unread.
 */
#include "argumentsplit.h"

namespace {

// Good for one Split, as split_ is not cleared between calls. The list is held by reference and
// must outlive the object.
class Splitter {
public:
    explicit Splitter(const QStringList &arguments) : arguments_(arguments) {}

    SplitArguments Split()
    {
        bool operandsOnly = false;
        for (at_ = 1; at_ < arguments_.size() && split_.Problem.isEmpty(); ++at_) {
            const QString &argument = arguments_[at_];
            // Tested first, so that after "--" even "-h" is an operand. A lone "-" is one too.
            if (operandsOnly || argument == QLatin1String("-") || !argument.startsWith(u'-'))
                split_.Operands.append(argument);
            else if (argument == QLatin1String("--"))
                operandsOnly = true;
            else if (argument == QLatin1String("-h") || argument == QLatin1String("--help"))
                split_.Help = true;
            else if (argument == QLatin1String("-V") || argument == QLatin1String("--version"))
                split_.Version = true;
            else if (argument.startsWith(QLatin1String("-d")))
                TakeShortDelimiter(argument);
            else
                TakeLongOption(argument);
        }
        return split_;
    }

private:
    // An empty optional means the option was not given; a switch that was given holds an empty
    // string instead, so a repeat is still noticed.
    std::optional<QString> &Slot(Option option)
    {
        return split_.Values[static_cast<std::size_t>(option)];
    }

    // "-d C" and "-dC" are "--delimiter C".
    void TakeShortDelimiter(const QString &argument)
    {
        // "-d;" gives ";" at once. For "-d" ";" the index moves on, so that Split does not take
        // ";" for an operand.
        std::optional<QString> &value = Slot(Option::Delimiter);
        if (value)
            split_.Problem = QStringLiteral("--delimiter is given twice");
        else if (argument.size() > 2)
            value = argument.sliced(2);
        else if (at_ + 1 < arguments_.size())
            value = arguments_[++at_];
        else
            split_.Problem = QStringLiteral("-d needs a value (C)");
    }

    // "--name", "--name=value" or "--name value".
    void TakeLongOption(const QString &argument)
    {
        // Only the first "=" divides: "--name=a=b" has the value "a=b".
        const qsizetype equals = argument.indexOf(u'=');
        // For "--delimiter=;" equals is 11, so 9 characters are taken after the dashes. A
        // single-dash argument leaves the name empty.
        const QStringView name =
            argument.startsWith(QLatin1String("--"))
                ? QStringView(argument).sliced(2, (equals < 0 ? argument.size() : equals) - 2)
                : QStringView();
        const std::optional<Option> option = FindOption(name);
        if (!option) {
            split_.Problem = QStringLiteral("unknown option \"%1\"")
                                 .arg(equals < 0 ? argument : argument.left(equals));
            return;
        }
        const QString shown = ShownOption(*option);
        std::optional<QString> &value = Slot(*option);
        // Null marks a switch, which takes no value.
        const char *const valueName = SpecOf(*option).Value;
        if (value)
            split_.Problem = QStringLiteral("%1 is given twice").arg(shown);
        else if (!valueName && equals >= 0)
            split_.Problem = QStringLiteral("%1 takes no value").arg(shown);
        else if (!valueName)
            value = QString();
        else if (equals >= 0)
            value = argument.sliced(equals + 1);
        else if (at_ + 1 < arguments_.size())
            value = arguments_[++at_];  // whatever follows, "-INF" included
        else
            split_.Problem =
                QStringLiteral("%1 needs a value (%2)").arg(shown, QString::fromUtf8(valueName));
    }

    const QStringList &arguments_;
    qsizetype at_ = 1;
    SplitArguments split_;
};

}  // namespace

SplitArguments SplitCommandLine(const QStringList &arguments)
{
    return Splitter(arguments).Split();
}
