/*
 * Builds message text only, from the counts and codes the caller passes in; showing or raising it
 * is left to the caller.
 */
#include "recordreading.h"

#include "failurewords.h"

QString PartialLast(std::int64_t records, std::size_t bytes)
{
    return QStringLiteral("after record %1: a partial last record of %2 %3")
        .arg(records)
        .arg(bytes)
        .arg(bytes == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"));
}

QString ReadFailure(const QString &name, std::int64_t record, std::int32_t code)
{
    return FailureMessage(QStringLiteral("%1: record %2").arg(name).arg(record),
                          QStringLiteral("cannot read"), code);
}
