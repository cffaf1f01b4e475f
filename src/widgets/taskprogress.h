#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class InputLock;
class QProgressBar;
class QProgressDialog;

// Keeps the program alive while a long task runs to its end on the GUI thread. The task calls
// Step() after each of its steps. A task that takes longer than a moment shows the busy cursor
// of its command (widgets/busycursor.h);
// one that takes longer still shows a progress window over `owner`, with the steps done, the steps
// in all, a bar and a cancel button, and from then on lets the event loop run about ten times a
// second, so that the windows repaint and the user can cancel; the count it shows changes twice a
// second, so that a screen reader is not flooded with its changes. While the progress window is up,
// the program's other windows take no input (widgets/inputlock.h). A task that ends sooner shows
// nothing at all.
//
// Cancel, Esc, closing the progress window and a request to close `owner` each make Step()
// return false, and the task stops after its current step. `owner` is closed once the task is
// over when a close request stopped it.
class TaskProgress {
public:
    struct Texts {
        QString Title;                                          // of the progress window
        QString Cancel;                                         // the button's caption
        std::function<QString(qint64 done, qint64 all)> Label;  // `all` is 0 when unknown
    };

    // `all` tells the steps in all; asked each time the window is brought up to date.
    TaskProgress(QWidget *owner, Texts texts, std::function<qint64()> all);
    ~TaskProgress();
    TaskProgress(const TaskProgress &) = delete;
    TaskProgress &operator=(const TaskProgress &) = delete;

    // Counts a step of `size` units (the label and the bar count units); true while the task is
    // to go on. Cheap: the clock is read every few steps.
    bool Step(qint64 size = 1)
    {
        done_ += size;
        if (--untilCheck_ > 0)
            return true;
        return Check();
    }

    // Brings the innermost running task's cursor, window and event loop up to date as a step
    // would, without counting one: for a step that waits long, such as a write to a slow pipe.
    // Outside any task it keeps the busy cursor going.
    static void Poll();

    // Off, later tasks only count their steps: no cursor, no window, no event loop. For
    // measuring what the progress costs.
    static void SetEnabled(bool enabled);

private:
    bool Check();
    void ShowWindow();
    // Writes the count into the label, the bar and what screen readers read of the window.
    void ShowCount(qint64 all);
    void Update();

    TaskProgress *outer_;
    QPointer<QWidget> owner_;
    Texts texts_;
    std::function<qint64()> all_;
    QElapsedTimer clock_;
    qint64 done_ = 0;
    int untilCheck_;
    int stepsPerCheck_ = 1;
    qint64 lastCheck_ = 0;  // clock time of the last reading
    bool stop_ = false;
    bool closeOwner_ = false;
    qint64 nextUpdate_ = 0;             // clock time of the next run of the event loop
    qint64 nextShown_ = 0;              // clock time of the next change of the count shown
    QPointer<QProgressDialog> dialog_;  // a child of `owner`, deleted when the task ends
    QProgressBar *bar_ = nullptr;
    std::unique_ptr<InputLock> lock_;
};
