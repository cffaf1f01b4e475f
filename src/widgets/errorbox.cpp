#include "errorbox.h"

#include "boxtitlebar.h"
#include "captionwidth.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace {

ErrorBoxPresenter &Presenter()
{
    static ErrorBoxPresenter current;
    return current;
}

// The desktop's message box is at least as wide as its title bar needs to show the caption whole;
// Qt's keeps room for a caption only fifty pixels wider than its text. The box sizes itself to
// its layout, which the button row spans: the row gets the width, and the button stays in place.
// A title bar of the box's own lies outside the layout, in the box's margins.
void FitCaption(QMessageBox &box, const QString &caption, const BoxTitleBar *bar)
{
    const QMargins frame = box.contentsMargins();
    const int frameWidth = frame.left() + frame.right();
    int width = WindowWidthShowingCaption(caption);
    if (bar)
        width = std::max(width, bar->WidthShowingCaption() - frameWidth);
    if (const QScreen *screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - frameWidth);
    auto *buttons = box.findChild<QDialogButtonBox *>();
    if (!buttons || !box.layout())
        return;
    const QMargins margins = box.layout()->contentsMargins();
    buttons->setMinimumWidth(std::max(width - margins.left() - margins.right(), 0));
}

void ShowMessageBox(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    // Fixed in size, the box can be neither minimized nor maximized: where the platform's title
    // bar would offer both, it takes one of its own.
    const BoxTitleBar *bar = GiveOwnTitleBar(box);
    FitCaption(box, caption, bar);
    box.exec();
}

}  // namespace

void ShowErrorBox(const QString &caption, const QString &text)
{
    // The box belongs to the window that was active; while it shows, the program's windows take
    // no input, and afterwards that window and its focused control get the focus back.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QPointer<QWidget> focused = QApplication::focusWidget();

    if (Presenter())
        Presenter()(owner, caption, text);
    else
        ShowMessageBox(owner, caption, text);

    if (owner)
        owner->activateWindow();
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
}

ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter replacement)
{
    return std::exchange(Presenter(), std::move(replacement));
}
