#include "boxtitlebar.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The measures of Qt's own Wayland title bar: a bar above the window and a border on its other
// sides, the icon at the left, the caption centred, the buttons at the right.
constexpr int BarHeight = 30;
constexpr int Border = 3;
constexpr int Spacing = 5;
constexpr int IconSize = 22;
constexpr int IconTop = 4;
constexpr int ButtonSize = 18;
constexpr int ButtonsRightMargin = 8;
constexpr int CaptionPixelSize = 14;
// The close cross spans the button's height over this.
constexpr double CrossShare = 2.3;

// Greyed while the window is not the active one, as the desktop's own bars are.
QColor CaptionColor(const QWidget &widget)
{
    return widget.isActiveWindow()
               ? widget.palette().color(QPalette::Active, QPalette::WindowText)
               : widget.palette().color(QPalette::Disabled, QPalette::WindowText);
}

class CloseButton : public QAbstractButton {
public:
    explicit CloseButton(QWidget *parent) : QAbstractButton(parent)
    {
        // Keys stay with the window's own buttons.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(QStringLiteral("Закрыть"));
        resize(ButtonSize, ButtonSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(CaptionColor(*this));
        pen.setWidth(2);
        painter.setPen(pen);
        const double half = ButtonSize / CrossShare / 2;
        const QPointF centre = QRectF(rect()).center();
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    }
};

}  // namespace

BoxTitleBar *GiveOwnTitleBar(QWidget &window)
{
    if (!NeedsOwnTitleBar())
        return nullptr;
    // Frameless, Qt makes no title bar for the window; the bar and the border take the room Qt's
    // would have taken around the contents.
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setContentsMargins(window.contentsMargins()
                              + QMargins(Border, BarHeight, Border, Border));
    return new BoxTitleBar(window);
}

BoxTitleBar::BoxTitleBar(QWidget &window)
    : QWidget(&window), window_(window), close_(new CloseButton(this))
{
    QFont captionFont = QGuiApplication::font();
    captionFont.setPixelSize(CaptionPixelSize);
    setFont(captionFont);
    // As the platform's close button does: the window decides what closing it means.
    connect(close_, &QAbstractButton::clicked, &window, &QWidget::close);
    window.installEventFilter(this);
    Place();
}

int BoxTitleBar::WidthShowingCaption() const
{
    const QString caption = window_.windowTitle();
    if (caption.isEmpty())
        return 0;
    // Centred, the caption needs as much room on its left as the button takes on its right.
    const int captionWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(caption)));
    const int buttonSide = ButtonsRightMargin + ButtonSize + Spacing;
    return captionWidth + 2 * std::max(CaptionLeft(), buttonSide) + 1;
}

void BoxTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QIcon icon = window_.windowIcon();
    if (!icon.isNull())
        icon.paint(&painter, QRect(Border + Spacing, IconTop, IconSize, IconSize));

    const QString caption = window_.windowTitle();
    if (caption.isEmpty())
        return;
    // Centred in the whole bar, and cut short between the icon and the button.
    const QFontMetricsF metrics(font());
    const QSizeF size(metrics.horizontalAdvance(caption),
                      metrics.height() + std::max(metrics.leading(), 0.0));
    painter.setClipRect(
        QRect(QPoint(CaptionLeft(), 0), QPoint(close_->x() - Spacing, BarHeight - 1)));
    painter.setPen(CaptionColor(*this));
    const QPointF at(int((width() - size.width()) / 2),
                     int((BarHeight - size.height()) / 2) + metrics.ascent());
    painter.drawText(at, caption);
}

void BoxTitleBar::mousePressEvent(QMouseEvent *event)
{
    // The compositor moves the window while the button is held.
    if (event->button() == Qt::LeftButton && window_.windowHandle()) {
        window_.windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool BoxTitleBar::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        update();
        close_->update();
    }
    return QWidget::event(event);
}

bool BoxTitleBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &window_) {
        if (event->type() == QEvent::Resize)
            Place();
        else if (event->type() == QEvent::WindowTitleChange
                 || event->type() == QEvent::WindowIconChange)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void BoxTitleBar::Place()
{
    setGeometry(0, 0, window_.width(), BarHeight);
    close_->move(width() - ButtonsRightMargin - ButtonSize, (BarHeight - ButtonSize) / 2);
}

int BoxTitleBar::CaptionLeft() const
{
    const int left = Border + Spacing;
    return window_.windowIcon().isNull() ? left : left + IconSize + Spacing;
}
