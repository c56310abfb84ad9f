// Start-to-window time on an X display, for bench/footprint:
//
//   window_mapped [--end] REGEX PROGRAM [ARGS...]
//
// Watches the root window of $DISPLAY, then starts PROGRAM and waits until a
// top-level window whose title (_NET_WM_NAME, else WM_NAME) matches the
// extended REGEX is mapped, or one already mapped takes such a title. Prints
// the milliseconds from just before the start (to 0.1 ms) and the program's
// process id; the program's standard output goes to standard error, so that
// only those two numbers are on standard output. With --end it then ends the program (SIGTERM, waited for), so
// the next start finds none of it; otherwise it leaves the program running.
// Fails when the program ends first or nothing matches within 20 s. The
// server tells of the map itself, so no polling step is added to the time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "window_mapped: %s\n", what);
    std::exit(1);
}

std::string titleOf(Display* display, Window window) {
    static const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && type == utf8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    } else {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    if (data != nullptr) XFree(data);
    return title;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window gone meanwhile

// Ends the program and waits for it: SIGTERM, after 10 s SIGKILL.
void end(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool thenEnd = argc > 1 && std::string(argv[1]) == "--end";
    if (thenEnd) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_mapped [--end] REGEX PROGRAM [ARGS...]\n");
        return 2;
    }
    const std::regex wanted(argv[1], std::regex::extended);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the display");
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto t0 = Clock::now();
    pid_t child = 0;
    posix_spawn_file_actions_t outputs;
    posix_spawn_file_actions_init(&outputs);
    posix_spawn_file_actions_adddup2(&outputs, STDERR_FILENO, STDOUT_FILENO);
    if (posix_spawnp(&child, argv[2], &outputs, nullptr, argv + 2, environ) != 0) fail("cannot start the program");
    posix_spawn_file_actions_destroy(&outputs);

    std::set<Window> mapped;
    const auto deadline = t0 + std::chrono::seconds(20);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Window candidate = None;
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
            } else if (event.type == MapNotify && event.xmap.event == root) {
                mapped.insert(event.xmap.window);
                candidate = event.xmap.window;
            } else if (event.type == PropertyNotify && mapped.count(event.xproperty.window) > 0) {
                candidate = event.xproperty.window;
            } else if (event.type == UnmapNotify && event.xunmap.event == root) {
                mapped.erase(event.xunmap.window);
            }
            if (candidate != None && std::regex_search(titleOf(display, candidate), wanted)) {
                const std::chrono::duration<double, std::milli> took = Clock::now() - t0;
                std::printf("%.1f %d\n", took.count(), static_cast<int>(child));
                std::fflush(stdout);
                if (thenEnd) end(child);
                return 0;
            }
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) fail("the program ended before its window was mapped");
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) fail("no such window within 20 s");
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left < 10 ? left : 10));
    }
}
