#include "qtprinters.h"

#include <ostream>

void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << '(' << rect.left() << ", " << rect.top() << ")-(" << rect.right() << ", "
         << rect.bottom() << ')';
}
