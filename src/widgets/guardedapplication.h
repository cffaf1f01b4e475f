#pragma once

#include "exceptions.h"  // ErrorBoxText

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

// The application object. Every event it delivers is guarded: an exception that escapes a handler
// is shown in the error box, and the program goes on.
class GuardedApplication : public QApplication {
    Q_OBJECT

public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The error box caption: the executable's name before its first ".", lower case after the
    // first character. Fixed at start-up.
    static QString Title();
};

// The application title for an executable path: its file name cut before the first ".",
// with every character but the first in lower case.
QString ApplicationTitleFromPath(const QString &executablePath);

// Runs a command inside the guard, with the busy cursor once it runs long (widgets/busycursor.h).
void RunGuarded(const std::function<void()> &command);

// Shows an exception that escaped a command: ends any mouse grab, then shows the error box with
// the message and the application title.
void ShowException(const std::exception &error);
