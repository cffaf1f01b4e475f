/*
 * Turns the text of a record number into an integer from 1 to the file's record count, or refuses
 * it. Text that is not digits and a number out of range both end in the same FilmsError, which
 * says that nothing was written. The file is not touched here, so callers must check their numbers
 * before they write for that to hold.
 */
#include "recordnumbers.h"

#include "filmserror.h"

#include <optional>

namespace {

// A record number as the user wrote it: decimal digits alone.
std::optional<std::int64_t> RecordNumber(QStringView text)
{
    constexpr qsizetype MostDigits = 18;  // fits an int64_t whatever the digits
    if (text.isEmpty() || text.size() > MostDigits)
        return std::nullopt;
    std::int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

QString NothingWritten(const QString &file)
{
    return QStringLiteral("%1: nothing was written.").arg(file);
}

void RefuseNumber(const QString &file, const QString &text, std::int64_t count, const QString &why)
{
    throw FilmsError(QStringLiteral("\"%1\" %2 (%3 holds %4 %5); %6")
                         .arg(text, why, file)
                         .arg(count)
                         .arg(count == 1 ? QStringLiteral("record") : QStringLiteral("records"),
                              NothingWritten(file)));
}

std::int64_t CheckedNumber(const QString &file, const QString &text, QStringView part,
                           std::int64_t count)
{
    const std::optional<std::int64_t> number = RecordNumber(part);
    if (!number)
        RefuseNumber(file, text, count, QStringLiteral("is not a record number"));
    // Zero parses but is refused here, and with a count of 0 so is every number; "007" passes as
    // 7.
    if (*number < 1 || *number > count)
        RefuseNumber(file, text, count, QStringLiteral("is not the number of a record"));
    return *number;
}
