// Waits until a window's program has handled every event sent to it so far: pings the window
// (_NET_WM_PING, which Qt answers from its event loop) and waits for the answer, twice, so that
// what the first pass of the event loop queued has been handled too.
//   wait_idle WINDOW-ID [SECONDS]   exit status 0 once answered, 1 if not within SECONDS (20), 3
//                                   when the window is gone or goes meanwhile
#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

long long NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

enum class Answer { Given, None, WindowGone };

// Pings `window` with `stamp` and waits for its answer, which comes back to the root window.
Answer Ping(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
            xcb_atom_t protocols, xcb_atom_t ping, std::uint32_t stamp, long long deadline)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = stamp;
    event.data.data32[2] = window;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
    while (true) {
        while (xcb_generic_event_t *got = xcb_poll_for_event(connection)) {
            const int type = got->response_type & 0x7f;
            Answer answer = Answer::None;
            if (type == 0) {
                // An error: the ping went to a window that no longer is.
                answer = Answer::WindowGone;
            } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
                const auto *gone = reinterpret_cast<xcb_unmap_notify_event_t *>(got);
                if (gone->window == window)
                    answer = Answer::WindowGone;
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(got);
                if (message->window == root && message->data.data32[0] == ping
                    && message->data.data32[1] == stamp)
                    answer = Answer::Given;
            }
            std::free(got);
            if (answer != Answer::None)
                return answer;
        }
        if (xcb_connection_has_error(connection))
            return Answer::None;
        const long long left = deadline - NowMs();
        if (left <= 0)
            return Answer::None;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3)
        return 2;
    const auto window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const long long deadline = NowMs() + 1000LL * (argc == 3 ? std::atoi(argv[2]) : 20);
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The answers come as events sent to the root window for its structure's listeners; the
    // window's own structure tells when it goes.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t *missing = xcb_request_check(
        connection,
        xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    if (missing) {
        std::free(missing);
        xcb_disconnect(connection);
        return 3;
    }
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
    // Stamps of this process's own, told apart from a window manager's pings.
    const auto first = std::uint32_t(NowMs()) | 1U;
    Answer answer = Ping(connection, root, window, protocols, ping, first, deadline);
    if (answer == Answer::Given)
        answer = Ping(connection, root, window, protocols, ping, first + 2, deadline);
    xcb_disconnect(connection);
    return answer == Answer::Given ? 0 : answer == Answer::WindowGone ? 3 : 1;
}
