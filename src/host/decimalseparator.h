#pragma once

#include <QChar>
#include <QString>

// The decimal separator of the user's number format, used when numbers become text.

// The separator current now: the one read at start-up, or the one set or read since.
QChar DecimalSeparator();

// Reads the separator from the user's locale (LC_NUMERIC) again.
void ReadDecimalSeparator();

// Sets the separator directly.
void SetDecimalSeparator(QChar separator);

// The separator a locale setting stands for: its one character, or "." when it is not exactly
// one character.
QChar DecimalSeparatorFromSetting(const QString &setting);
