#include "platform/decimalseparator.h"

namespace {
QChar current = QLatin1Char('.');
}

QChar DecimalSeparator() { return current; }
void ReadDecimalSeparator() {}
void SetDecimalSeparator(QChar separator) { current = separator; }
QChar DecimalSeparatorFromSetting(const QString &setting)
{
    return setting.size() == 1 ? setting.front() : QLatin1Char('.');
}
