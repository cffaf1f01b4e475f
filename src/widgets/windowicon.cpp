#include "windowicon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

// The sizes desktops ask a window for above 32, up to what a 4K task switcher shows.
constexpr int LargerSizes[] = {48, 64, 128, 256};

}  // namespace

QIcon WindowIcon(const QString &image, const QString &scalable)
{
    QIcon icon;
    icon.addFile(image, QSize(32, 32));
    QSvgRenderer renderer(scalable);
    if (!renderer.isValid())
        return icon;
    for (const int size : LargerSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
