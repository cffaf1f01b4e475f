#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <utility>

namespace {

ErrorBoxPresenter &Presenter()
{
    static ErrorBoxPresenter current;
    return current;
}

void ShowMessageBox(QWidget *owner, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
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
