#include "guardedapplication.h"

#include "busycursor.h"
#include "errorbox.h"
#include "errorboxroom.h"
#include "exceptions.h"
#include "refusedrequest.h"

#include <QWidget>

#include <cstdio>
#include <new>

namespace {

QString &StoredTitle()
{
    static QString value;
    return value;
}

QString MessageOf(const std::exception &error)
{
    if (const auto *exception = dynamic_cast<const Exception *>(&error))
        return exception->Message();
    // The desktop's own text for it; what() would name the C++ type.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return QStringLiteral("Out of memory");
    return QString::fromLocal8Bit(error.what());
}

}  // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    StoredTitle() = ApplicationTitleFromPath(applicationFilePath());
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const RefusedRequest &) {
        // Refused on purpose; the one who asked has been answered.
    } catch (const std::exception &error) {
        ShowException(error);
    }
    return true;
}

QString GuardedApplication::Title() { return StoredTitle(); }

QString ApplicationTitleFromPath(const QString &executablePath)
{
    const QString fileName =
        executablePath.sliced(executablePath.lastIndexOf(QLatin1Char('/')) + 1);
    QString name = fileName.left(fileName.indexOf(QLatin1Char('.')));
    if (name.isEmpty())
        return name;
    const qsizetype firstLength = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.sliced(firstLength).toLower();
}

void RunGuarded(const std::function<void()> &command)
{
    try {
        const BusyCursorScope busy;  // gone before any error box
        command();
    } catch (const std::exception &error) {
        ShowException(error);
    }
}

void ShowException(const std::exception &error)
{
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The failure may be that the process has used up its descriptors or its memory, and the box
    // needs some of both.
    try {
        RunInErrorBoxRoom(
            [&] { ShowErrorBox(GuardedApplication::Title(), ErrorBoxText(MessageOf(error))); });
    } catch (const std::exception &) {
        // Not even the box could be made. What failed goes where a program without a window would
        // say it, with nothing more to allocate, and the program goes on.
        std::fprintf(stderr, "%s\n", error.what());
    }
}
