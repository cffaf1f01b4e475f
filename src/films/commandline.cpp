/*
 * Turns the program's raw arguments into strings, and strings into text fit for messages:
 * ShownText runs ShownName first, then passes each character of the result to Escape.
 */
#include "commandline.h"

#include "filenamebytes.h"

#include <QByteArrayView>

QStringList ArgumentsFromBytes(int argc, char **argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int index = 0; index < argc; ++index)
        arguments.append(host::FileNameFromBytes(QByteArrayView(argv[index])));
    return arguments;
}

QString ShownName(const QString &name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        // An escaped byte takes one character of the name, so the loop steps by one; the byte 0xE9
        // shows as "\xe9".
        if (const std::optional<std::uint8_t> byte = host::EscapedByteAt(name, at))
            shown += QStringLiteral("\\x%1").arg(*byte, 2, 16, QChar(u'0'));
        else
            shown += name[at];
    }
    return shown;
}

namespace {

// How a character of the input shows in a message, or an empty text when as it is.
QString Escape(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
        return QStringLiteral("\\t");
    case u'\r':
        return QStringLiteral("\\r");
    case u'\n':
        return QStringLiteral("\\n");
    default:
        break;
    }
    // Tested before the categories, since these characters are Other_Control too: ESC becomes
    // "\x1b" here but would be "U+001B" below, where 0x85 becomes "U+0085".
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
        return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
    default:
        return {};
    }
}

}  // namespace

QString ShownText(const QString &text, bool keepLineBreaks)
{
    const QString named = ShownName(text);
    QString shown;
    shown.reserve(named.size());
    for (const QChar c : named) {
        // An empty result means the character stays as it is, so a kept line break takes the same
        // path; a "\r" before it is still written out.
        const QString escaped = c == u'\n' && keepLineBreaks ? QString() : Escape(c);
        if (escaped.isEmpty())
            shown += c;
        else
            shown += escaped;
    }
    return shown;
}
