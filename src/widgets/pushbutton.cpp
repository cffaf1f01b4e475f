/*
 * Makes a plain Enter click the focused button directly and leaves other keys to Qt, and measures
 * the width left for the caption under the current style.
 */
#include "pushbutton.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>

PushButton::PushButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

int PushButton::CaptionRoom() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    return contents.width() - style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this);
}

void PushButton::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Auto-repeat is excluded so that holding Enter down clicks once, not over and over.
    if (enter && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
