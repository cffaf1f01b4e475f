#pragma once

#include "titlebarchoice.h"

#include <QWidget>

class QAbstractButton;

// A title bar a fixed-size window draws itself where the platform's own would offer more than the
// window can do. On Wayland, Qt draws title bars in the program, and its only decoration plugin on
// Debian 12 ("bradient") gives every window minimize and maximize buttons whatever its flags;
// weston and GNOME draw no title bars of their own. A window given this bar is frameless and
// shows, in the look of Qt's own bar, its icon, its caption and a close button only; pressing the
// bar moves the window.

class BoxTitleBar : public QWidget {
    Q_OBJECT

public:
    explicit BoxTitleBar(QWidget &window);

    // The least width of the window at which the bar shows its caption whole.
    int WidthShowingCaption() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Place();
    int CaptionLeft() const;

    QWidget &window_;
    QAbstractButton *close_;
};

// Makes `window` frameless with a BoxTitleBar along its top when it needs one (titlebarchoice.h);
// otherwise leaves it as it is. Before the window first shows. Returns the bar, or null.
BoxTitleBar *GiveOwnTitleBar(QWidget &window);
