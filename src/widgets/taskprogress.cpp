#include "taskprogress.h"

#include "boxtitlebar.h"
#include "busycursor.h"
#include "inputlock.h"

#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QResizeEvent>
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
// The count, the bar and what screen readers are told of them change at most this often: each
// change is an event to a screen reader, and ten a second flood it.
constexpr qint64 ShownInterval = 500;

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

// The progress dialog lays its label, bar and button out over its whole area: the label at the
// top, taking what height is spare, the bar below it, the button at the bottom. With a title bar
// of its own along the top (boxtitlebar.h), they go into the area within its margins instead.
class ProgressWindow : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

    QSize sizeHint() const override
    {
        return QProgressDialog::sizeHint().grownBy(contentsMargins());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QProgressDialog::resizeEvent(event);
        const QMargins margins = contentsMargins();
        if (margins.isNull() || width() <= 0)
            return;
        const int inner = width() - margins.left() - margins.right();
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (qobject_cast<BoxTitleBar *>(child))
                continue;
            QRect place = child->geometry();
            if (place.width() > width() / 2) {
                // The label and the bar span the window: they span the inner area.
                place.adjust(margins.left(), 0, -margins.right(), 0);
            } else {
                // The button keeps its width, at the same share of the room beside it.
                const int room = std::max(width() - place.width(), 1);
                place.moveLeft(margins.left()
                               + place.left() * std::max(inner - place.width(), 0) / room);
            }
            // The label gives up the margins' height; what lies below it moves up past the
            // bottom margin.
            if (qobject_cast<QLabel *>(child))
                place.adjust(0, margins.top(), 0, -margins.bottom());
            else
                place.translate(0, -margins.bottom());
            child->setGeometry(place);
        }
    }
};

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
    dialog_ = new ProgressWindow(owner_);
    dialog_->setWindowTitle(texts_.Title);
    dialog_->setCancelButtonText(texts_.Cancel);
    // A screen reader announces the window by its title and its text.
    dialog_->setAccessibleName(texts_.Title);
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
    ShowCount(std::max(all_(), qint64(0)));
    // Its size is fixed by its contents, so it can be neither minimized nor maximized: where the
    // platform's title bar would offer both, it takes one of its own, whose close button cancels.
    GiveOwnTitleBar(*dialog_);
    dialog_->show();
    dialog_->activateWindow();  // the keys go to it, as to a modal window: Esc cancels
}

void TaskProgress::ShowCount(qint64 all)
{
    const QString label = texts_.Label(done_, all);
    dialog_->setLabelText(label);
    dialog_->setAccessibleDescription(label);
    // A file that grew past what the bar can count, or shrank below what was read, fills it.
    bar_->setRange(0, all > 0 ? ProgressValue(std::max(all, done_)) : 0);
    bar_->setValue(ProgressValue(done_));
    nextShown_ = clock_.elapsed() + ShownInterval;
}

void TaskProgress::Update()
{
    if (clock_.elapsed() >= nextShown_)
        ShowCount(std::max(all_(), qint64(0)));
    QApplication::processEvents();
    // Cancelled, or hidden or gone some other way (a dialog hides itself on Esc): each stops the
    // task.
    if (!dialog_ || dialog_->wasCanceled() || !dialog_->isVisible())
        stop_ = true;
}
