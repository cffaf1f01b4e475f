#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Keeps the user's input from every window of the program but `open` (the progress window of a
// task) while `open` shows, as a modal window would, and hands the desktop's request to close
// `owner` to the task, which a modal window would not: Qt drops that request for a window that a
// modal window blocks. The request, and close() calls on `owner`, are held back and reported
// through `onCloseRequest` for as long as the lock lives; `owner` stays open.
class InputLock : public QObject {
    Q_OBJECT

public:
    InputLock(QWidget *owner, QWidget *open, std::function<void()> onCloseRequest);
    ~InputLock() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool IsOpen(QObject *receiver) const;

    QPointer<QWidget> owner_;
    QPointer<QWidget> open_;
    std::function<void()> onCloseRequest_;
};
