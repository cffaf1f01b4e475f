/*
 * Writes Qt values in readable form for test messages. The QByteArray version decides once for the
 * whole array whether high bytes are shown as they are or escaped.
 */
#include "qtprinters.h"

#include <ostream>

void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    // Invalid UTF-8 decodes to replacement characters and so doesn't survive the round trip.
    const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    *out << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7F) || (utf8 && byte >= 0x80)) {
            *out << c;
        } else if (c == '\n') {
            *out << "\\n";
        } else {
            // The high half comes first: 0xC0 becomes \xc0.
            constexpr char Digits[] = "0123456789abcdef";
            *out << "\\x" << Digits[byte >> 4] << Digits[byte & 15];
        }
    }
    *out << '"';
}

void PrintTo(const QPoint &point, std::ostream *out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}

void PrintTo(const QRect &rect, std::ostream *out)
{
    *out << '(' << rect.left() << ", " << rect.top() << ")-(" << rect.right() << ", "
         << rect.bottom() << ')';
}
