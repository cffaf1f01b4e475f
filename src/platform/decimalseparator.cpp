#include "platform/decimalseparator.h"

#include <QLocale>

namespace {

// Numbers use "." until the user's setting has been read.
QChar current = QLatin1Char('.');

}  // namespace

QChar DecimalSeparator() { return current; }

void ReadDecimalSeparator()
{
    // The system locale follows LC_ALL, then LC_NUMERIC, then LANG.
    current = DecimalSeparatorFromSetting(QLocale::system().decimalPoint());
}

void SetDecimalSeparator(QChar separator) { current = separator; }

QChar DecimalSeparatorFromSetting(const QString &setting)
{
    return setting.size() == 1 ? setting.front() : QLatin1Char('.');
}
