/*
 * Decides from the platform's name and the top margins of the visible windows' frames whether a
 * window is to carry a title bar of its own. A name kept for the whole process can stand in for
 * the application's; while it is set, the margins no longer count.
 */
#include "titlebarchoice.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

QString &PlatformSet()
{
    // A local static is made on first use, whatever order other files' statics are set up in.
    static QString name;
    return name;
}

QList<QMargins> ShownFrameMargins()
{
    QList<QMargins> margins;
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            margins.append(window->frameMargins());
    }
    return margins;
}

}  // namespace

bool TakesOwnTitleBar(const QString &platformName)
{
    // A prefix test, so that a variant such as "wayland-egl" counts too.
    return platformName.startsWith(QLatin1String("wayland"));
}

QString SetTitleBarPlatform(QString platformName)
{
    return std::exchange(PlatformSet(), std::move(platformName));
}

bool ProgramDrawsTitleBars(const QList<QMargins> &shownFrameMargins)
{
    return shownFrameMargins.isEmpty()
           || std::any_of(shownFrameMargins.begin(), shownFrameMargins.end(),
                          [](const QMargins &margins) { return margins.top() > 0; });
}

bool NeedsOwnTitleBar(const QString &platformName, bool platformSet,
                      const QList<QMargins> &shownFrameMargins)
{
    return TakesOwnTitleBar(platformName)
           && (platformSet || ProgramDrawsTitleBars(shownFrameMargins));
}

bool NeedsOwnTitleBar()
{
    const bool set = !PlatformSet().isEmpty();
    return NeedsOwnTitleBar(set ? PlatformSet() : QGuiApplication::platformName(), set,
                            ShownFrameMargins());
}
