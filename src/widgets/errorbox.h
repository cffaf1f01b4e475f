#pragma once

#include <QString>

#include <functional>

class QWidget;

// The modal error box: error icon, one OK button, owned by the program's active window, and wide
// enough for the desktop's title bar to show its caption whole.
// Tests replace what shows it through SetErrorBoxPresenter.

using ErrorBoxPresenter =
    std::function<void(QWidget *owner, const QString &caption, const QString &text)>;

// Shows the box and returns once it has been dismissed.
void ShowErrorBox(const QString &caption, const QString &text);

// Puts a presenter in place of the real box; an empty one restores the real box.
// Returns the presenter that was in place.
ErrorBoxPresenter SetErrorBoxPresenter(ErrorBoxPresenter presenter);
