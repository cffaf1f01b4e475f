#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Catches the requests to close a window while a task runs on the GUI thread, so that the task
// can stop first: a close() call and the desktop's close request, also while a modal window
// blocks the watched one (Qt itself drops the desktop's request then). Each request calls
// `onRequest` and is held back; the window stays open.
class CloseRequestWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    CloseRequestWatch(QWidget *window, std::function<void()> onRequest);
    ~CloseRequestWatch() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> onRequest_;
};
