#include "inputlock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <utility>

namespace {

// What the user does with the mouse, the keyboard, a pen or a touch screen: whatever could press
// a button, type into a field or scroll.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

}  // namespace

InputLock::InputLock(QWidget *owner, QWidget *open, std::function<void()> onCloseRequest)
    : owner_(owner), open_(open), onCloseRequest_(std::move(onCloseRequest))
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputLock::~InputLock()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool InputLock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && watched == owner_) {
        event->ignore();  // the window stays open
        onCloseRequest_();
        return true;
    }
    // As a modal window does, the open window keeps the rest from the user only while it shows.
    return IsUserInput(event->type()) && open_ && open_->isVisible() && !IsOpen(watched);
}

// Input reaches a window first (from the window system), then its widgets; a shortcut reaches
// the shortcut or action that a widget holds.
bool InputLock::IsOpen(QObject *receiver) const
{
    for (QObject *object = receiver; object; object = object->parent()) {
        if (object->isWidgetType())
            return static_cast<QWidget *>(object)->window() == open_;
        if (object->isWindowType())
            return static_cast<QWindow *>(object) == open_->windowHandle();
    }
    return true;  // input for no window of the program
}
