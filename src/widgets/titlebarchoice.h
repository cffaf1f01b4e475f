#pragma once

#include <QList>
#include <QMargins>
#include <QString>

// Whether a window takes a title bar of its own (boxtitlebar.h) rather than the platform's. On
// Wayland the program draws its title bars itself where the compositor leaves them to it (weston,
// GNOME), and Qt's bar there offers more than a fixed-size window can do; a compositor that draws
// bars itself (KDE's) and X11 keep the desktop's frame.

// Whether windows on the platform named so may take a title bar of their own: on Wayland.
bool TakesOwnTitleBar(const QString &platformName);

// The platform name the choice is made for: the application's, unless one is set here. An empty
// name goes back to the application's. Returns the name set before. A platform set here stands
// for Wayland as weston and GNOME give it, whatever the windows shown.
QString SetTitleBarPlatform(QString platformName);

// Whether the program draws its windows' title bars, told by the frame margins of the windows it
// shows: Qt's own bar gives a shown window a top margin, while a compositor that draws title bars
// itself leaves it none. With no window shown there is nothing to tell by, and Qt draws them, as
// it does on weston and GNOME.
bool ProgramDrawsTitleBars(const QList<QMargins> &shownFrameMargins);

// The choice for a window about to show, from the platform's answers: its name, whether that name
// was set for a test, and the frame margins of the windows shown.
bool NeedsOwnTitleBar(const QString &platformName, bool platformSet,
                      const QList<QMargins> &shownFrameMargins);

// The same for the application's platform and its windows now.
bool NeedsOwnTitleBar();
