/*
 * Turns exceptions thrown while an event or a guarded command runs into an error box, after which
 * the program goes on. Both notify and RunGuarded hand what they catch to ShowException, which
 * uses the title stored by the constructor. Only exceptions derived from std::exception are
 * caught.
 */
#include "platform/guardedapplication.h"

#include "failure.h"
#include "platform/errorbox.h"

#include <QWidget>

namespace {

QString &title()
{
    static QString value;
    return value;
}

QString messageOf(const std::exception &error)
{
    // The program's own exceptions carry a QString, which is taken as it is; others give only
    // bytes, read in the local encoding.
    if (const auto *exception = dynamic_cast<const Exception *>(&error))
        return exception->Message();
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    title() = ApplicationTitleFromPath(applicationFilePath());
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        ShowException(error);
    }
    // Reached only after an exception: the event counts as handled.
    return true;
}

QString GuardedApplication::Title() { return title(); }

void RunGuarded(const std::function<void()> &command)
{
    try {
        command();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

void ShowException(const std::exception &error)
{
    // A handler that threw may have left its widget holding the mouse, which would keep clicks
    // from reaching the box.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    ShowErrorBox(GuardedApplication::Title(), ErrorBoxText(messageOf(error)));
}
