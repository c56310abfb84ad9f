// A client that watches how fast a screen saver answers input: it sees the
// input as the X server hands it on (XInput2 raw events, delivered to the
// root even while another client holds a grab) and the saver's window come
// or go (the root's structure events), and prints the time between them.
//
//   saver_watch gone  [TIMEOUT_MS]   from the first key or motion to the
//                                    unmap or destroy of a window that covers
//                                    the root and bypasses the window manager
//                                    (the saver's, mapped when this starts)
//   saver_watch shown [TIMEOUT_MS]   from the first key or motion to the map of
//                                    such a window
//
// It prints "ready" once it watches, then the milliseconds ("12.345") or
// "timeout".
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

bool coversRoot(Display* display, Window window, bool mustBeViewable) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, window, &a)) return false;
    if (mustBeViewable && a.map_state != IsViewable) return false;
    return a.override_redirect && a.x <= 0 && a.y <= 0 && a.x + a.width >= DisplayWidth(display, DefaultScreen(display)) &&
           a.y + a.height >= DisplayHeight(display, DefaultScreen(display));
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if ((what != "gone" && what != "shown") || argc > 3) {
        std::fprintf(stderr, "usage: saver_watch gone|shown [TIMEOUT_MS]\n");
        return 2;
    }
    const int timeoutMs = argc == 3 ? std::atoi(argv[2]) : 5000;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler(ignoreErrors);
    int opcode = 0, event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        std::fprintf(stderr, "saver_watch: no XInput 2.2\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(display, root, &mask, 1);
    XSelectInput(display, root, SubstructureNotifyMask);

    std::set<Window> covers;  // for "gone": the covers up now
    if (what == "gone") {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, root, &r, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i)
            if (coversRoot(display, children[i], true)) covers.insert(children[i]);
        if (children != nullptr) XFree(children);
        if (covers.empty()) {
            std::fprintf(stderr, "saver_watch: no saver window is up\n");
            return 1;
        }
    }
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);

    Clock::time_point input{};
    bool seenInput = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd wait{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            const auto now = Clock::now();
            if (e.type == GenericEvent && e.xcookie.extension == opcode) {
                if (!seenInput && (e.xcookie.evtype == XI_RawKeyPress || e.xcookie.evtype == XI_RawMotion)) {
                    seenInput = true;
                    input = now;
                }
                continue;
            }
            if (!seenInput) continue;
            bool done = false;
            if (what == "gone" && e.type == UnmapNotify) done = covers.count(e.xunmap.window) > 0;
            if (what == "gone" && e.type == DestroyNotify) done = covers.count(e.xdestroywindow.window) > 0;
            if (what == "shown" && e.type == MapNotify) done = coversRoot(display, e.xmap.window, false);
            if (done) {
                std::printf("%.3f\n", std::chrono::duration<double, std::milli>(now - input).count());
                return 0;
            }
        }
        poll(&wait, 1, 20);
    }
    std::printf("timeout\n");
    return 0;
}
