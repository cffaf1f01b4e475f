#pragma once

#include <QPushButton>

// A push button that Enter presses as well as Space while it has the focus, as on the desktop
// the program's layout comes from. It is never a default button.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(const QString &text, QWidget *parent = nullptr);

    // The width the style leaves for the caption: the button less its frame and the margin it keeps
    // around the text.
    int CaptionRoom() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
