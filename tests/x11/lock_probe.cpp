// The other clients the lock's tests need, and what the saver asks the X
// server about the screen.
//
//   lock_probe window NAME [W H [override]]
//                                a plain window of another program (not
//                                managed with "override"); prints
//                                "window ID", then "key CODE" and "button N"
//                                for every key and button it receives
//   lock_probe raiser NAME PERIOD_MS
//                                a window that maps itself raised and raises
//                                itself again at once, then every PERIOD_MS
//                                (0: only that once); prints "window ID"
//   lock_probe ontop WINDOW SECONDS
//                                looks every 10 ms whether the top-level window
//                                holding WINDOW is the top of the stack and
//                                prints "longest MS looks N off M": the longest
//                                time it was not, how often it looked, how
//                                often it was not
//   lock_probe grab keyboard|pointer [SECONDS]
//                                grabs on the root and prints the server's
//                                answer; holds a grab it got SECONDS long
//   lock_probe fullscreen [own]  prints FullScreenSessionCheck() as 1 or 0
//                                (with "own" while a window of its own
//                                covers the screen and has the focus)
//   lock_probe snapshot FILE     writes screenSnapshot() as PNG
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/x11_screen.h"

namespace {

xcb_connection_t* connect(xcb_window_t& root) {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c) != 0) {
        std::fprintf(stderr, "lock_probe: no X server\n");
        std::exit(2);
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen; ++i) xcb_screen_next(&it);
    root = it.data->root;
    return c;
}

int runWindow(const char* name, int width, int height, bool override) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0x00ffff,  // cyan
                                    override ? 1u : 0u,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(name)), name);
    xcb_map_window(c, w);
    xcb_flush(c);
    std::printf("window %u\n", w);
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const int type = e->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) std::printf("key %u\n", reinterpret_cast<xcb_key_press_event_t*>(e)->detail);
        if (type == XCB_BUTTON_PRESS) std::printf("button %u\n", reinterpret_cast<xcb_button_press_event_t*>(e)->detail);
        std::fflush(stdout);
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}

int runGrab(const std::string& what, int seconds) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    std::uint8_t status = 0xff;
    if (what == "keyboard") {
        auto* r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        if (r != nullptr) status = r->status;
        std::free(r);
    } else {
        auto* r = xcb_grab_pointer_reply(c,
                                         xcb_grab_pointer(c, 0, root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                                         nullptr);
        if (r != nullptr) status = r->status;
        std::free(r);
    }
    const char* names[] = {"Success", "AlreadyGrabbed", "InvalidTime", "NotViewable", "Frozen"};
    std::printf("grab %s %s\n", what.c_str(), status <= 4 ? names[status] : "no-reply");
    std::fflush(stdout);
    if (status == XCB_GRAB_STATUS_SUCCESS && seconds > 0) {
        sleep(static_cast<unsigned>(seconds));
        std::printf("released\n");
        std::fflush(stdout);
    }
    xcb_disconnect(c);
    return status == XCB_GRAB_STATUS_SUCCESS ? 0 : 1;
}

xcb_window_t topOfStack(xcb_connection_t* c, xcb_window_t root) {
    auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    xcb_window_t top = XCB_NONE;
    if (t != nullptr && xcb_query_tree_children_length(t) > 0) top = xcb_query_tree_children(t)[xcb_query_tree_children_length(t) - 1];
    std::free(t);
    return top;
}

int runRaiser(const char* name, int periodMs) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0xff0000, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 50, 50, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(name)), name);
    const std::uint32_t top = XCB_STACK_MODE_ABOVE;
    // Mapped raised, and raised again at once: as soon as the server has
    // done the first, so that the lock sees the second while it answers the
    // first.
    xcb_map_window(c, w);
    xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &top);
    for (int i = 0; i < 3; ++i) {
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        xcb_flush(c);
    }
    std::printf("window %u\n", w);
    std::fflush(stdout);
    for (;;) {
        if (periodMs <= 0) {
            pause();
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        xcb_configure_window(c, w, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        // The frame too, where a window manager put one around it.
        auto* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (t != nullptr && t->parent != root) xcb_configure_window(c, t->parent, XCB_CONFIG_WINDOW_STACK_MODE, &top);
        std::free(t);
        xcb_flush(c);
        if (xcb_connection_has_error(c) != 0) return 1;
    }
}

int runOnTop(xcb_window_t window, double seconds) {
    xcb_window_t root;
    xcb_connection_t* c = connect(root);
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    auto offSince = start;
    bool off = false;
    long longest = 0;
    int looks = 0, offLooks = 0;
    while (std::chrono::steady_clock::now() < until) {
        const auto now = std::chrono::steady_clock::now();
        const bool onTop = topOfStack(c, root) == window;
        ++looks;
        if (!onTop) ++offLooks;
        if (!onTop && !off) offSince = now;
        off = !onTop;
        if (off) {
            const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - offSince).count());
            if (ms > longest) longest = ms;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("longest %ld looks %d off %d\n", longest, looks, offLooks);
    xcb_disconnect(c);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "raiser" && argc > 3) return runRaiser(argv[2], std::atoi(argv[3]));
    if (mode == "ontop" && argc > 3)
        return runOnTop(static_cast<xcb_window_t>(std::strtoul(argv[2], nullptr, 0)), std::atof(argv[3]));
    if (mode == "window" && argc > 2)
        return runWindow(argv[2], argc > 4 ? std::atoi(argv[3]) : 300, argc > 4 ? std::atoi(argv[4]) : 200,
                         argc > 5 && std::string(argv[5]) == "override");
    if (mode == "grab" && argc > 2) return runGrab(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    if (mode == "fullscreen") {
        QApplication app(argc, argv);
        // "own": with a window of the probe's own over the whole screen,
        // holding the focus.
        QWidget own;
        if (argc > 2 && std::string(argv[2]) == "own") {
            own.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            own.setGeometry(quillo::wholeScreen());
            own.show();
            QEventLoop wait;  // not the application's: its end would close the window
            QTimer::singleShot(500, &wait, &QEventLoop::quit);
            wait.exec();
            xcb_window_t root;
            xcb_connection_t* c = connect(root);
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(own.winId()), XCB_CURRENT_TIME);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            xcb_disconnect(c);
        }
        std::printf("%d\n", quillo::FullScreenSessionCheck() ? 1 : 0);
        return 0;
    }
    if (mode == "snapshot" && argc > 2) {
        QApplication app(argc, argv);
        const QImage image = quillo::screenSnapshot();
        return !image.isNull() && image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: see the head of lock_probe.cpp\n");
    return 2;
}
