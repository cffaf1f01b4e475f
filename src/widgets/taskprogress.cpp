#include "taskprogress.h"

#include "busycursor.h"
#include "inputlock.h"

#include <QApplication>
#include <QMetaObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopedValueRollback>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// When the progress window appears, in milliseconds from the start.
constexpr qint64 WindowDelay = 500;
// Steps between readings of the clock: as many as take about a millisecond, so that a task of
// quick steps pays for few readings and one of slow steps is seen after each.
constexpr int MostStepsPerCheck = 4096;
constexpr qint64 CheckInterval = 1;
// The event loop runs at most this often, and takes at most a hundredth of the time: a slow
// repaint spaces the runs further apart, up to a limit that keeps the cancel button quick.
constexpr qint64 UpdateInterval = 100;
constexpr qint64 UpdateShare = 100;
constexpr qint64 LongestUpdateInterval = 250;

TaskProgress *Innermost = nullptr;
bool Polling = false;

bool &Enabled()
{
    static bool enabled = true;
    return enabled;
}

int ProgressValue(qint64 steps)
{
    return int(std::clamp<qint64>(steps, 0, std::numeric_limits<int>::max()));
}

}  // namespace

TaskProgress::TaskProgress(QWidget *owner, Texts texts, std::function<qint64()> all)
    : outer_(Innermost), owner_(owner), texts_(std::move(texts)), all_(std::move(all)),
      untilCheck_(1)
{
    Innermost = this;
    clock_.start();
    if (!Enabled())
        untilCheck_ = std::numeric_limits<int>::max();
}

TaskProgress::~TaskProgress()
{
    Innermost = outer_;
    lock_.reset();
    delete dialog_.data();  // held by the owner window until then
    if (closeOwner_ && owner_)
        QMetaObject::invokeMethod(owner_.data(), &QWidget::close, Qt::QueuedConnection);
}

void TaskProgress::SetEnabled(bool enabled) { Enabled() = enabled; }

void TaskProgress::Poll()
{
    // The event loop run from here must not run it again should some handler wait in turn.
    if (Polling)
        return;
    const QScopedValueRollback polling(Polling, true);
    if (Innermost)
        Innermost->Check();
    else
        BusyCursorScope::Poll();
}

bool TaskProgress::Check()
{
    if (!Enabled()) {
        untilCheck_ = std::numeric_limits<int>::max();
        return !stop_;
    }
    const qint64 now = clock_.elapsed();
    if (now - lastCheck_ < CheckInterval)
        stepsPerCheck_ = std::min(stepsPerCheck_ * 2, MostStepsPerCheck);
    else if (now - lastCheck_ > 4 * CheckInterval)
        stepsPerCheck_ = std::max(stepsPerCheck_ / 2, 1);
    lastCheck_ = now;
    untilCheck_ = stepsPerCheck_;
    BusyCursorScope::Poll();
    if (!dialog_ && !stop_ && now >= WindowDelay)
        ShowWindow();
    if (dialog_ && now >= nextUpdate_) {
        Update();
        const qint64 after = clock_.elapsed();
        nextUpdate_ =
            after + std::clamp((after - now) * UpdateShare, UpdateInterval, LongestUpdateInterval);
    }
    return !stop_;
}

void TaskProgress::ShowWindow()
{
    // A window of the owner's, shown over it; not modal, since a modal window would keep the
    // owner's close request from the task on some platforms: the lock keeps input out instead.
    dialog_ = new QProgressDialog(owner_);
    dialog_->setWindowTitle(texts_.Title);
    dialog_->setCancelButtonText(texts_.Cancel);
    bar_ = new QProgressBar;
    bar_->setAccessibleName(texts_.Title);  // what a screen reader says of the bar
    dialog_->setBar(bar_);
    // The task decides when the window goes; it must not reset or hide itself at the maximum.
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    lock_ = std::make_unique<InputLock>(owner_, dialog_, [this] {
        stop_ = true;
        closeOwner_ = true;
    });
    dialog_->setLabelText(texts_.Label(done_, std::max(all_(), qint64(0))));
    dialog_->show();
    dialog_->activateWindow();  // the keys go to it, as to a modal window: Esc cancels
}

void TaskProgress::Update()
{
    const qint64 all = std::max(all_(), qint64(0));
    dialog_->setLabelText(texts_.Label(done_, all));
    // A file that grew past what the bar can count, or shrank below what was read, fills it.
    bar_->setRange(0, all > 0 ? ProgressValue(std::max(all, done_)) : 0);
    bar_->setValue(ProgressValue(done_));
    QApplication::processEvents();
    // Cancelled, or hidden or gone some other way (a dialog hides itself on Esc): each stops the
    // task.
    if (!dialog_ || dialog_->wasCanceled() || !dialog_->isVisible())
        stop_ = true;
}
