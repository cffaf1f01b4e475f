#pragma once

#include <QIcon>
#include <QString>

// A window's icon from its 32 × 32 image and the scalable picture of the same icon: the image
// itself at 32 pixels (and scaled down below), and the picture drawn afresh at each larger size a
// desktop shows it at, so that a task switcher at scale 2 shows it sharp, not the image blown up.
QIcon WindowIcon(const QString &image, const QString &scalable);
