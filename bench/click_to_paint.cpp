// Click-to-painted time on an X display, for bench/list_speed:
//
//   click_to_paint X Y [SETTLE_MS]
//
// Presses the left button at (X, Y) with xdotool and lets the pressed look
// settle, takes a picture of the whole screen, releases the button (a push
// button acts on the release), then takes pictures as fast as the server
// gives them until the screen has changed and then not changed for
// SETTLE_MS (default 1500). Prints the milliseconds from just before the
// release to the last change, i.e. until the final picture was on the
// screen. Without a compositor, what a window has drawn is what the root
// window shows. (xdotool's own "click" waits about 100 ms between press and
// release, so it is not used.)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "click_to_paint: %s\n", what);
    std::exit(1);
}

class ScreenPicture {
public:
    explicit ScreenPicture(Display* display) : display_(display) {
        const int screen = DefaultScreen(display);
        root_ = RootWindow(display, screen);
        width_ = DisplayWidth(display, screen);
        height_ = DisplayHeight(display, screen);
        if (!XShmQueryExtension(display)) fail("the X server has no MIT-SHM");
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                 nullptr, &shm_, width_, height_);
        if (image_ == nullptr) fail("no shared image");
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height_, IPC_CREAT | 0600);
        if (shm_.shmid < 0) fail("no shared memory");
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (!XShmAttach(display, &shm_)) fail("cannot attach the shared memory");
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
    ~ScreenPicture() {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }

    // Takes a picture; true when it differs from `last`, which it replaces.
    bool takeAndCompare(std::vector<char>& last) {
        if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes)) fail("cannot read the screen");
        const std::size_t size = static_cast<std::size_t>(image_->bytes_per_line) * height_;
        if (last.size() == size && std::memcmp(last.data(), image_->data, size) == 0) return false;
        last.assign(image_->data, image_->data + size);
        return true;
    }

private:
    Display* display_;
    Window root_;
    int width_, height_;
    XShmSegmentInfo shm_{};
    XImage* image_;
};

void xdotool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("xdotool"));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        execvp("xdotool", argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("xdotool failed");
}

// Milliseconds from just before the release until the last change on the screen.
double clickToPainted(Display* display, int x, int y, std::chrono::milliseconds settle) {
    ScreenPicture screen(display);
    xdotool({"mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
    usleep(300 * 1000);
    std::vector<char> last;
    screen.takeAndCompare(last);
    const Clock::time_point start = Clock::now();
    xdotool({"mouseup", "1"});
    Clock::time_point lastChange{};
    for (;;) {
        // Stamped after the picture is complete: the change was on the screen by then.
        const bool changed = screen.takeAndCompare(last);
        const Clock::time_point now = Clock::now();
        if (changed) lastChange = now;
        if (lastChange != Clock::time_point{} && now - lastChange > settle) break;
        if (now - start > std::chrono::seconds(20))
            fail(lastChange == Clock::time_point{} ? "the click changed nothing on the screen in 20 s"
                                                   : "the screen did not settle within 20 s");
    }
    return std::chrono::duration<double, std::milli>(lastChange - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: click_to_paint X Y [SETTLE_MS]\n");
        return 2;
    }
    const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    const auto settle = std::chrono::milliseconds(argc == 4 ? std::atoi(argv[3]) : 1500);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) fail("cannot open the display");
    const double ms = clickToPainted(display, x, y, settle);
    XCloseDisplay(display);
    std::printf("%.0f\n", ms);
    return 0;
}
