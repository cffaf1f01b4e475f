/*
 * Turns result codes and raw messages into the texts a user sees. MakeInOutError pairs a code with
 * its table text, so a catcher can test the number instead of the words. The other two functions
 * are independent string helpers that keep no state.
 */
#include "failure.h"

#include <utility>

EInOutError::EInOutError(QString message, std::int32_t errorCode)
    : Exception(std::move(message)), ErrorCode(errorCode) {}

QString InOutErrorMessage(std::int32_t code)
{
    switch (code) {
    case 2:
        return QStringLiteral("File not found");
    case 3:
        return QStringLiteral("Path not found");
    case 4:
        return QStringLiteral("Too many open files");
    case 5:
        return QStringLiteral("File access denied");
    case 100:
        return QStringLiteral("Read beyond end of file");
    case 101:
        return QStringLiteral("Disk full");
    case 106:
        return QStringLiteral("Invalid numeric input");
    default:
        return QStringLiteral("I/O error %1").arg(code);
    }
}

EInOutError MakeInOutError(std::int32_t code) { return EInOutError(InOutErrorMessage(code), code); }

QString ErrorBoxText(const QString &message)
{
    // Only a text ending in "." or in a character of lower code counts as finished.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationTitleFromPath(const QString &executablePath)
{
    const QString fileName =
        executablePath.sliced(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    // Without a dot indexOf gives -1, and left(-1) returns the whole name. "/opt/FILMS.v2.exe" is
    // cut to "FILMS" and ends as "Films".
    const QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    if (name.isEmpty())
        return name;
    // A surrogate pair is one character in two units, so both stay out of the lower-casing.
    const qsizetype firstLength = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.sliced(firstLength).toLower();
}
