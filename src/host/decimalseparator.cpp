#include "decimalseparator.h"

#include <QLocale>

namespace {

// Numbers use "." until the user's setting has been read.
QChar Current = QLatin1Char('.');

}  // namespace

QChar DecimalSeparator() { return Current; }

void ReadDecimalSeparator()
{
    // Read afresh each time, not from Qt's system locale, which keeps what it saw first.
    QString name;
    for (const char *variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            break;
    }
    const QLocale locale = name.isEmpty() ? QLocale::c() : QLocale(name);
    Current = DecimalSeparatorFromSetting(locale.decimalPoint());
}

void SetDecimalSeparator(QChar separator) { Current = separator; }

QChar DecimalSeparatorFromSetting(const QString &setting)
{
    return setting.size() == 1 ? setting.front() : QLatin1Char('.');
}
