#include "captionwidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

int WindowWidthShowingCaption(const QString &caption)
{
    if (caption.isEmpty())
        return 0;
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    QStyleOptionTitleBar bar;
    bar.fontMetrics = metrics;
    bar.text = caption;
    bar.titleBarFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    // As high as the style draws a title bar, and as a line of its font with a margin above and
    // below: desktops grow the bar and its buttons with the font.
    const int barHeight =
        std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar),
                 metrics.height() * 3 / 2);
    // Three square buttons and a margin on one side of the caption. Desktops that centre the
    // caption in the bar need as much room on the other side, where the icon is.
    const int buttons = 3 * barHeight + barHeight / 2;
    return metrics.horizontalAdvance(caption) + 2 * buttons;
}
