// The activity monitor on a display of its own, for activity.sh and
// bench/monitor_idle:
//
//   activity_probe monitor [input=idle] [mouseFocus=N] [minutes=N] [cornerX=N] [cornerY=N] [cornerOn=N]
//                          [state=N]
//       runs the ActivityMonitor (input=idle: on the screen saver
//       extension's idle time instead of XInput2) and prints one line per hook it calls
//       ("restartIdleTimer 12345", the monotonic clock in ms). Lines on
//       standard input change it: "state N" sets SaverState, "set KEY=N ..."
//       the settings (then settingsChanged). Ends on SIGTERM or SIGINT.
//   activity_probe idle
//       the same program without the monitor, for the bench's baseline.
//   activity_probe grab
//       another client holding the keyboard grab; prints "grabbed".
//   activity_probe window NAME X Y W H
//       a plain top-level window named NAME; prints its id.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "core/settings.h"
#include "platform/screen.h"
#include "saver/activity_monitor.h"
#include "saver/saver_state.h"

using namespace quillo;

namespace {

std::mutex printing;
InputSource input = InputSource::RawEvents;

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void say(const char* what) {
    const std::lock_guard lock(printing);
    std::printf("%s %lld\n", what, nowMs());
    std::fflush(stdout);
}

bool setting(const std::string& word) {
    if (word == "input=idle") {
        input = InputSource::IdleTime;
        return true;
    }
    const auto eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = word.substr(0, eq);
    const long value = std::stol(word.substr(eq + 1));
    if (key == "mouseFocus") AppSettings.mouseFocus = static_cast<std::uint32_t>(value);
    else if (key == "minutes") AppSettings.saverIdleMinutes = static_cast<std::uint16_t>(value);
    else if (key == "cornerX") AppSettings.activateCornerX = static_cast<std::int32_t>(value);
    else if (key == "cornerY") AppSettings.activateCornerY = static_cast<std::int32_t>(value);
    else if (key == "cornerOn") AppSettings.activateCornerOn = static_cast<std::uint32_t>(value);
    else if (key == "state") SaverState = static_cast<std::uint16_t>(value);
    else return false;
    return true;
}

// Blocks SIGTERM and SIGINT in every thread started from here on and waits
// for one of them.
sigset_t endSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

int runMonitor(int argc, char** argv, bool withMonitor) {
    const sigset_t set = endSignals();
    for (int i = 2; i < argc; ++i)
        if (!setting(argv[i])) {
            std::fprintf(stderr, "unknown setting %s\n", argv[i]);
            return 2;
        }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    readScreenFacts();
    ActivityMonitor monitor;
    if (withMonitor) {
        const bool started = monitor.start({
            .restartIdleTimer = [] { say("restartIdleTimer"); },
            .stopIdleTimer = [] { say("stopIdleTimer"); },
            .endSaver = [] { say("endSaver"); },
            .startFromCorner = [] { say("startFromCorner"); },
        }, input);
        if (!started) {
            std::fprintf(stderr, "the monitor did not start\n");
            return 1;
        }
    }
    say(withMonitor && input == InputSource::IdleTime ? "ready idle-time" : "ready");
    std::thread commands([&monitor] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.rfind("state ", 0) == 0) {
                SaverState = static_cast<std::uint16_t>(std::stoi(line.substr(6)));
            } else if (line.rfind("set ", 0) == 0) {
                // Settings belong to the main thread in the program; here
                // the main thread only waits for the end.
                std::size_t at = 4;
                while (at < line.size()) {
                    const std::size_t space = line.find(' ', at);
                    setting(line.substr(at, space == std::string::npos ? std::string::npos : space - at));
                    at = space == std::string::npos ? line.size() : space + 1;
                }
                monitor.settingsChanged();
            }
            say(("done " + line).c_str());
        }
    });
    commands.detach();
    int signal = 0;
    sigwait(&set, &signal);
    monitor.stop();
    say("stopped");
    std::fflush(stdout);
    _exit(0);
}

xcb_window_t makeWindow(xcb_connection_t* c, const xcb_screen_t* screen, int x, int y, int w, int h,
                        bool overrideRedirect) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, overrideRedirect ? 1u : 0u,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return window;
}

int runGrab() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = makeWindow(c, screen, 0, 0, 1, 1, true);
    xcb_map_window(c, window);
    for (int attempt = 0; attempt < 100; ++attempt) {
        xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
            c, xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool grabbed = r != nullptr && r->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(r);
        if (grabbed) {
            std::printf("grabbed\n");
            std::fflush(stdout);
            while (xcb_generic_event_t* e = xcb_wait_for_event(c)) std::free(e);
            return 0;
        }
        usleep(50000);
    }
    std::fprintf(stderr, "no keyboard grab\n");
    return 1;
}

int runWindow(int argc, char** argv) {
    if (argc != 7) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window =
        makeWindow(c, screen, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), false);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(argv[2])), argv[2]);
    xcb_map_window(c, window);
    xcb_flush(c);
    std::printf("%u\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) std::free(e);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "monitor") return runMonitor(argc, argv, true);
    if (mode == "idle") return runMonitor(argc, argv, false);
    if (mode == "grab") return runGrab();
    if (mode == "window") return runWindow(argc, argv);
    std::fprintf(stderr, "usage: activity_probe monitor|idle|grab|window ...\n");
    return 2;
}
