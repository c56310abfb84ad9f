// Another program's window for the lock tests, and what the tests ask the X
// server about windows and grabs:
//
//   key_logger log FILE TITLE X Y [full-screen]
//                                   maps a red 320x200 window named TITLE at X, Y
//                                   (top left), or one over the whole screen that
//                                   asks the window manager for the full-screen
//                                   state, and writes to FILE, a line each, what
//                                   it receives: "key NAME", "button N", "focus-in
//                                   MODE", "focus-out MODE", "visibility STATE"; on SIGUSR1 it tries
//                                   to come to the front and take the keyboard
//                                   (raise, input focus, _NET_ACTIVE_WINDOW, a
//                                   keyboard grab) and writes "raise grab=STATUS"
//   key_logger grabs                tries to grab the keyboard and the pointer:
//                                   "keyboard=STATUS pointer=STATUS"
//   key_logger stack                the viewable children of the root window,
//                                   bottom to top: "ID override-redirect|managed"
//   key_logger cursor               whether the pointer shows: "cursor blank" when
//                                   its shape has no pixel that is not transparent,
//                                   else "cursor visible"
//
// Window ids are printed in decimal, as xdotool prints them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t raiseAsked = 0;
volatile std::sig_atomic_t endAsked = 0;
int wakeWrite = -1;

void onSignal(int signal) {
    if (signal == SIGUSR1) raiseAsked = 1;
    else endAsked = 1;
    const char byte = 0;
    [[maybe_unused]] const auto written = write(wakeWrite, &byte, 1);
}

const char* grabStatus(int status) {
    switch (status) {
    case GrabSuccess: return "Success";
    case AlreadyGrabbed: return "AlreadyGrabbed";
    case GrabInvalidTime: return "InvalidTime";
    case GrabNotViewable: return "NotViewable";
    case GrabFrozen: return "Frozen";
    default: return "?";
    }
}

const char* focusMode(int mode) {
    switch (mode) {
    case NotifyNormal: return "normal";
    case NotifyGrab: return "grab";
    case NotifyUngrab: return "ungrab";
    case NotifyWhileGrabbed: return "while-grabbed";
    default: return "?";
    }
}

const char* visibility(int state) {
    switch (state) {
    case VisibilityUnobscured: return "unobscured";
    case VisibilityPartiallyObscured: return "partial";
    case VisibilityFullyObscured: return "full";
    default: return "?";
    }
}

// The window asks for the front and the keyboard in every way a program can.
int tryToComeForward(Display* display, Window window) {
    XMapRaised(display, window);
    XRaiseWindow(display, window);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2;  // as a pager would ask: no focus stealing prevention
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &message);
    const int grab = XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (grab == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return grab;
}

int logWindow(const char* path, const char* title, int x, int y, bool fullScreen) {
    std::FILE* log = std::fopen(path, "a");
    if (log == nullptr) {
        std::perror(path);
        return 1;
    }
    std::setvbuf(log, nullptr, _IOLBF, 0);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_logger: no display\n");
        return 1;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 1;
    wakeWrite = pipeEnds[1];
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const int screen = DefaultScreen(display);
    XColor red{}, exact{};
    XAllocNamedColor(display, DefaultColormap(display, screen), "red", &red, &exact);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = red.pixel;
    attributes.event_mask = KeyPressMask | ButtonPressMask | FocusChangeMask | VisibilityChangeMask |
                            StructureNotifyMask | ExposureMask;
    const int width = fullScreen ? DisplayWidth(display, screen) : 320;
    const int height = fullScreen ? DisplayHeight(display, screen) : 200;
    if (fullScreen) x = y = 0;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                                        InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (fullScreen) {
        const Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&state), 1);
    }
    XStoreName(display, window, title);
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    hints.x = x;
    hints.y = y;
    XSetWMNormalHints(display, window, &hints);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, window, &wmHints);
    XMapWindow(display, window);
    XFlush(display);

    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {pipeEnds[0], POLLIN, 0}};
    while (!endAsked) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case KeyPress: {
                char name[64] = "?";
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                if (const char* text = XKeysymToString(sym)) std::snprintf(name, sizeof name, "%s", text);
                std::fprintf(log, "key %s%s\n", name, event.xkey.send_event ? " synthetic" : "");
                break;
            }
            case ButtonPress: std::fprintf(log, "button %u\n", event.xbutton.button); break;
            case FocusIn: std::fprintf(log, "focus-in %s\n", focusMode(event.xfocus.mode)); break;
            case FocusOut: std::fprintf(log, "focus-out %s\n", focusMode(event.xfocus.mode)); break;
            case VisibilityNotify: std::fprintf(log, "visibility %s\n", visibility(event.xvisibility.state)); break;
            case MapNotify: std::fprintf(log, "mapped\n"); break;
            default: break;
            }
        }
        if (raiseAsked) {
            raiseAsked = 0;
            std::fprintf(log, "raise grab=%s\n", grabStatus(tryToComeForward(display, window)));
            continue;
        }
        if (poll(waits, 2, -1) < 0 && errno != EINTR) break;
        if (waits[1].revents & POLLIN) {
            char bytes[16];
            [[maybe_unused]] const auto got = read(pipeEnds[0], bytes, sizeof bytes);
        }
    }
    XCloseDisplay(display);
    std::fclose(log);
    return 0;
}

int tryGrabs() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Window root = DefaultRootWindow(display);
    const int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                                     None, CurrentTime);
    if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    std::printf("keyboard=%s pointer=%s\n", grabStatus(keyboard), grabStatus(pointer));
    XCloseDisplay(display);
    return 0;
}

int printStack() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 1;
    for (unsigned i = 0; i < count; ++i) {  // XQueryTree lists bottom to top
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
        std::printf("%lu %s\n", children[i], a.override_redirect ? "override-redirect" : "managed");
    }
    if (children != nullptr) XFree(children);
    XCloseDisplay(display);
    return 0;
}

int printCursor() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) return 1;
    bool shows = false;
    for (int i = 0; i < image->width * image->height; ++i)
        if ((image->pixels[i] >> 24) != 0) shows = true;
    std::printf("cursor %s\n", shows ? "visible" : "blank");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "log" && (argc == 6 || (argc == 7 && std::strcmp(argv[6], "full-screen") == 0)))
        return logWindow(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), argc == 7);
    if (what == "grabs" && argc == 2) return tryGrabs();
    if (what == "stack" && argc == 2) return printStack();
    if (what == "cursor" && argc == 2) return printCursor();
    std::fprintf(stderr, "usage: key_logger log FILE TITLE X Y [full-screen] | grabs | stack | cursor\n");
    return 2;
}
