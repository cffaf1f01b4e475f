#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include <iosfwd>

// How Google Test prints Qt values in its failure messages: a QString as its UTF-8 text in quotes,
// a point as (x, y), a rectangle by its top left and bottom right corners, (left, top)-(right,
// bottom), both inside it as Qt counts them.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QPoint &point, std::ostream *out);
void PrintTo(const QRect &rect, std::ostream *out);
