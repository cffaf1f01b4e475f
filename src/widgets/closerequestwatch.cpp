/*
 * Intercepts close requests for one window on two paths and reports both through the same
 * callback. Qt close events arrive in eventFilter; on X11 the desktop's client message is caught
 * in nativeEventFilter before Qt sees it. The atoms that identify that message are looked up once
 * and shared by all watches.
 */
#include "closerequestwatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// The atoms of the desktop's close request on X11: a WM_PROTOCOLS client message whose first
// value is WM_DELETE_WINDOW. Zero where there is no X11 connection.
struct CloseAtoms {
    xcb_atom_t Protocols = 0;
    xcb_atom_t DeleteWindow = 0;
};

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if it does not exist yet. The name goes with its
    // length, without a terminating null.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return 0;
    const xcb_atom_t atom = reply->atom;
    // xcb hands the reply over to the caller, so it is freed once the atom has been copied out.
    std::free(reply);
    return atom;
}

const CloseAtoms &X11CloseAtoms()
{
    // Each lookup waits for the server, so the result is kept for the whole run. The first call
    // needs the application object to exist already.
    static const CloseAtoms atoms = [] {
        CloseAtoms found;
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (xcb_connection_t *connection = x11 ? x11->connection() : nullptr) {
            found.Protocols = InternAtom(connection, "WM_PROTOCOLS");
            found.DeleteWindow = InternAtom(connection, "WM_DELETE_WINDOW");
        }
        return found;
    }();
    return atoms;
}

}  // namespace

CloseRequestWatch::CloseRequestWatch(QWidget *window, std::function<void()> onRequest)
    : window_(window), onRequest_(std::move(onRequest))
{
    window->installEventFilter(this);
    if (X11CloseAtoms().Protocols != 0)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

CloseRequestWatch::~CloseRequestWatch()
{
    // The watch may outlive the application object, and then there is nothing to unregister from.
    // Removing a filter that was never installed does no harm.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
}

bool CloseRequestWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window_ || event->type() != QEvent::Close)
        return false;
    // An ignored close event makes close() return false and leaves the window open; returning true
    // below keeps the event from the window's own handler.
    event->ignore();
    onRequest_();
    return true;
}

bool CloseRequestWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !window_)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as close requests are. Masking it off lets
    // 0xA1 compare equal to the client message code 0x21.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    const CloseAtoms &atoms = X11CloseAtoms();
    // Format 32 is tested first because only then does the message data hold 32-bit values.
    // internalWinId does not create a native window, unlike winId.
    if (client->format != 32 || client->type != atoms.Protocols
        || client->data.data32[0] != atoms.DeleteWindow
        || client->window != window_->internalWinId())
        return false;
    onRequest_();
    // Stops Qt from handling the message, which could otherwise raise a close event and report the
    // same request twice.
    return true;
}
