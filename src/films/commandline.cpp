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
        if (const std::optional<std::uint8_t> byte = host::EscapedByteAt(name, at))
            shown += QStringLiteral("\\x%1").arg(*byte, 2, 16, QChar(u'0'));
        else
            shown += name[at];
    }
    return shown;
}
