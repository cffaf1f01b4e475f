#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <iosfwd>

// How Google Test prints Qt values in its failure messages: a QString as its UTF-8 text in quotes,
// bytes likewise, a point as (x, y), a rectangle by its top left and bottom right corners, (left,
// top)-(right, bottom), both inside it as Qt counts them.
void PrintTo(const QString &text, std::ostream *out);
// Bytes as text in quotes, with the bytes of no printable ASCII character as \xNN; UTF-8 stays
// readable as long as it is valid.
void PrintTo(const QByteArray &bytes, std::ostream *out);
void PrintTo(const QPoint &point, std::ostream *out);
void PrintTo(const QRect &rect, std::ostream *out);
