#include "platform/input_activity.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QGuiApplication>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/screen.h"
#include "platform/xcb_support.h"

namespace quillo {

ScreenFrame primaryScreenFrame() {
    ScreenFrame frame;
    if (QGuiApplication::instance() == nullptr) return frame;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return frame;
    frame.originX = screen->geometry().x();
    frame.originY = screen->geometry().y();
    frame.height = ScreenHeight > 0 ? ScreenHeight : screen->geometry().height();
    return frame;
}

namespace {

template <typename T>
XcbReply<T> reply(T* r) {
    return XcbReply<T>(r);
}

}  // namespace

struct InputActivity::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    ScreenFrame frame;
    InputSource source = InputSource::RawEvents;
    std::uint8_t xinputOpcode = 0;
    std::chrono::steady_clock::time_point lastAsk;
    long long lastIdleMs = 0;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netSupported = XCB_ATOM_NONE;
    xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
    // The root's child last found under the pointer and the client inside it.
    xcb_window_t lastFrame = XCB_WINDOW_NONE;
    xcb_window_t lastClient = XCB_WINDOW_NONE;

    ~Connection() {
        if (c != nullptr) xcb_disconnect(c);
    }

    bool hasWmState(xcb_window_t w) const {
        const auto r = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        return r && r->type != XCB_ATOM_NONE;
    }

    // The client window inside a frame: the first window with WM_STATE,
    // breadth first, a few levels down (window managers nest one or two).
    xcb_window_t clientIn(xcb_window_t frameWindow) const {
        std::vector<xcb_window_t> level{frameWindow};
        for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
            std::vector<xcb_window_t> next;
            for (xcb_window_t w : level) {
                if (hasWmState(w)) return w;
                const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
                if (!tree) continue;
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                next.insert(next.end(), children, children + xcb_query_tree_children_length(tree.get()));
            }
            level = std::move(next);
        }
        return XCB_WINDOW_NONE;
    }

    xcb_window_t windowProperty(xcb_window_t w, xcb_atom_t property) const {
        const auto r = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
        if (!r || r->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(r.get()) < 4) return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
    }

    // A running EWMH window manager that handles _NET_ACTIVE_WINDOW: its
    // check window names itself, and the root lists the atom as supported.
    bool windowManagerActivates() const {
        const xcb_window_t check = windowProperty(root, netSupportingWmCheck);
        if (check == XCB_WINDOW_NONE || windowProperty(check, netSupportingWmCheck) != check) return false;
        const auto r = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, netSupported, XCB_ATOM_ATOM, 0, 4096), nullptr));
        if (!r || r->type != XCB_ATOM_ATOM) return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r.get()));
        const int count = xcb_get_property_value_length(r.get()) / 4;
        for (int i = 0; i < count; ++i)
            if (atoms[i] == netActiveWindow) return true;
        return false;
    }
};

InputActivity::InputActivity(std::unique_ptr<Connection> connection) : c_(std::move(connection)) {}
InputActivity::~InputActivity() = default;

std::unique_ptr<InputActivity> InputActivity::open(const ScreenFrame& frame, InputSource wanted) {
    auto conn = std::make_unique<Connection>();
    int screenNumber = 0;
    conn->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn->c)) return nullptr;
    xcb_connection_t* c = conn->c;
    const xcb_screen_t* screen = screenNumbered(c, screenNumber);
    if (screen == nullptr) return nullptr;
    conn->root = screen->root;
    conn->frame = frame;
    if (conn->frame.height <= 0) conn->frame.height = screen->height_in_pixels;

    conn->wmState = internAtom(c, "WM_STATE");
    conn->netSupported = internAtom(c, "_NET_SUPPORTED");
    conn->netSupportingWmCheck = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    conn->netActiveWindow = internAtom(c, "_NET_ACTIVE_WINDOW");

    // XInput2 raw events. The version this client announces decides the
    // delivery: from 2.1 on, raw events reach the root's listeners during
    // another client's grab too (2.0 only while nothing is grabbed).
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    if (wanted == InputSource::RawEvents && xi != nullptr && xi->present) {
        const auto version = reply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1))) {
            struct {
                xcb_input_event_mask_t head;
                std::uint32_t bits;
            } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                   XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                       XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
            const xcb_void_cookie_t selected = xcb_input_xi_select_events_checked(c, conn->root, 1, &mask.head);
            xcb_generic_error_t* error = xcb_request_check(c, selected);
            if (error == nullptr) {
                conn->xinputOpcode = xi->major_opcode;
                conn->source = InputSource::RawEvents;
                return std::unique_ptr<InputActivity>(new InputActivity(std::move(conn)));
            }
            std::free(error);
        }
    }

    // No usable XInput2: the screen saver extension's idle time, asked for
    // at a slow poll (IdleTimePollMs), which is all it offers without events.
    const xcb_query_extension_reply_t* ss = xcb_get_extension_data(c, &xcb_screensaver_id);
    if (ss == nullptr || !ss->present) return nullptr;
    const auto info = reply(xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, conn->root), nullptr));
    if (!info) return nullptr;
    conn->lastAsk = std::chrono::steady_clock::now();
    conn->lastIdleMs = info->ms_since_user_input;
    conn->source = InputSource::IdleTime;
    return std::unique_ptr<InputActivity>(new InputActivity(std::move(conn)));
}

InputSource InputActivity::source() const { return c_->source; }

int InputActivity::fd() const { return xcb_get_file_descriptor(c_->c); }

bool InputActivity::take(InputArrived& arrived) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_->c)) {
        // Errors of the requests sent without a reply (a window gone before
        // it was focused) arrive here too and mean nothing further.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (ge->extension == c_->xinputOpcode) {
                if (ge->event_type == XCB_INPUT_RAW_MOTION) arrived.pointer = true;
                if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS || ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS)
                    arrived.keys = true;
            }
        }
        std::free(event);
    }
    return xcb_connection_has_error(c_->c) == 0;
}

bool InputActivity::inputSinceLastAsk() {
    const auto info = reply(xcb_screensaver_query_info_reply(c_->c, xcb_screensaver_query_info(c_->c, c_->root), nullptr));
    const auto now = std::chrono::steady_clock::now();
    const long long elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - c_->lastAsk).count();
    c_->lastAsk = now;
    if (!info) return false;
    // Without input the idle time has grown by the time since the last ask;
    // less means input reset it in between. The margin keeps the two clocks'
    // jitter from counting.
    const long long idle = info->ms_since_user_input;
    const bool input = idle + 10 < c_->lastIdleMs + elapsed;
    c_->lastIdleMs = idle;
    return input;
}

PointerLook InputActivity::lookAtPointer(bool withWindow) {
    PointerLook look;
    const auto p = reply(xcb_query_pointer_reply(c_->c, xcb_query_pointer(c_->c, c_->root), nullptr));
    if (!p || !p->same_screen) return look;
    look.ok = true;
    look.x = p->root_x - c_->frame.originX;
    look.y = c_->frame.height - 1 - (p->root_y - c_->frame.originY);
    if (!withWindow) return look;
    if (p->child == XCB_WINDOW_NONE) {
        look.topLevel = c_->root;
    } else if (p->child == c_->lastFrame) {
        look.topLevel = c_->lastClient;
    } else {
        const xcb_window_t client = c_->clientIn(p->child);
        look.topLevel = client != XCB_WINDOW_NONE ? client : p->child;
        // A frame whose client is not inside yet is looked at again next time.
        c_->lastFrame = client != XCB_WINDOW_NONE ? p->child : xcb_window_t{XCB_WINDOW_NONE};
        c_->lastClient = client;
    }
    return look;
}

void InputActivity::activate(std::uint32_t window) {
    xcb_connection_t* c = c_->c;
    if (window == c_->root) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, c_->root, XCB_CURRENT_TIME);
    } else if (c_->windowManagerActivates()) {
        // Source 2: on the user's behalf, as a pager asks, which window
        // managers honour without their focus-stealing rules.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = c_->netActiveWindow;
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        message.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(c, 0, c_->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const xcb_window_t top = window == c_->lastClient && c_->lastFrame != XCB_WINDOW_NONE ? c_->lastFrame : window;
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, top, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}

}  // namespace quillo
