#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;

// A title bar a fixed-size window draws itself where the platform's own would offer more than the
// window can do. On Wayland, Qt draws title bars in the program, and its only decoration plugin on
// Debian 12 ("bradient") gives every window minimize and maximize buttons whatever its flags;
// weston and GNOME draw no title bars of their own. A window given this bar is frameless and
// shows, in the look of Qt's own bar, its icon, its caption and a close button only; pressing the
// bar moves the window.

// Whether windows on the platform named so take a title bar of their own: on Wayland.
bool TakesOwnTitleBar(const QString &platformName);

// The platform name the choice is made for: the application's, unless one is set here. An empty
// name goes back to the application's. Returns the name set before.
QString SetTitleBarPlatform(QString platformName);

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

// Makes `window` frameless with a BoxTitleBar along its top, when its platform takes one and the
// program draws title bars there (not where the compositor draws them); otherwise leaves it as it
// is. Before the window first shows. Returns the bar, or null.
BoxTitleBar *GiveOwnTitleBar(QWidget &window);
