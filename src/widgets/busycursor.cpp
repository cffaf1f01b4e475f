#include "busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

constexpr qint64 BusyCursorDelay = 200;  // milliseconds

BusyCursorScope *Innermost = nullptr;

}  // namespace

BusyCursorScope::BusyCursorScope() : outer_(Innermost)
{
    clock_.start();
    Innermost = this;
}

BusyCursorScope::~BusyCursorScope()
{
    Innermost = outer_;
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}

void BusyCursorScope::Poll()
{
    BusyCursorScope *scope = Innermost;
    if (!scope || scope->shown_ || scope->clock_.elapsed() < BusyCursorDelay)
        return;
    scope->shown_ = true;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // The event loop may not run before the command ends: the display is told now.
    QGuiApplication::sync();
}
