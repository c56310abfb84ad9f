// The display's input as the activity monitor sees it, on an X connection of
// its own (not Qt's), so that its thread can block on it: the pointer, key
// presses and clicks of the whole display, the top-level window under the
// pointer, and activating a window with the keyboard focus.
//
// Input comes from XInput2 raw events selected on the root window (with XI
// 2.1 or later the server delivers them even while another client grabs the
// keyboard or the pointer): the connection is readable when input arrived,
// and silent while the desktop is idle. A server without XInput2 2.1 falls
// back to the MIT-SCREEN-SAVER extension's idle time, which has to be asked
// for at a slow poll.
#pragma once

#include <cstdint>
#include <memory>

namespace quillo {

// Where the primary screen lies in the X root window, to turn X's positions
// (from the top left of the root) into the program's (pels from the lower
// left of the primary screen).
struct ScreenFrame {
    int originX = 0;
    int originY = 0;
    int height = 0;  // 0: the height of the X screen
};

// The primary screen as Qt and ScreenHeight report it; called on the main
// thread. Without a Qt application: the whole X screen.
ScreenFrame primaryScreenFrame();

enum class InputSource {
    RawEvents,  // XInput2: the connection's fd says when input arrived
    IdleTime,   // MIT-SCREEN-SAVER: inputSinceLastAsk at every IdleTimePollMs
};

inline constexpr int IdleTimePollMs = 250;

struct InputArrived {
    bool pointer = false;  // pointer motion
    bool keys = false;     // a key pressed or a button clicked
};

struct PointerLook {
    bool ok = false;
    int x = 0;  // program coordinates
    int y = 0;
    std::uint32_t topLevel = 0;  // the top-level window under the pointer, when asked for; 0 unknown
};

class InputActivity {
public:
    // Connects to $DISPLAY and selects the input; nullptr when there is no
    // display, or neither XInput2 2.1 nor MIT-SCREEN-SAVER. `wanted`
    // RawEvents takes the best the server has; IdleTime takes the fallback
    // even where XInput2 is there (for its tests and its measurement).
    static std::unique_ptr<InputActivity> open(const ScreenFrame& frame,
                                               InputSource wanted = InputSource::RawEvents);
    ~InputActivity();
    InputActivity(const InputActivity&) = delete;
    InputActivity& operator=(const InputActivity&) = delete;

    InputSource source() const;
    // Readable when the server sent something; take() reads it.
    int fd() const;

    // Reads every event the connection holds without waiting; false once the
    // connection is broken (the server went away).
    bool take(InputArrived& arrived);

    // IdleTime only: whether the server saw input since the last call.
    bool inputSinceLastAsk();

    // Where the pointer is and, with withWindow, the top-level window under
    // it: the client window (the one with WM_STATE) inside the root's child
    // under the pointer, or the root's child itself where no window manager
    // framed it; the root window when the pointer is over the bare desktop.
    PointerLook lookAtPointer(bool withWindow);

    // Brings the window to the top and gives it the keyboard focus: through
    // the window manager's _NET_ACTIVE_WINDOW where one supports it, else
    // raised and focused directly. The root window gets the focus only.
    void activate(std::uint32_t window);

    struct Connection;

private:
    explicit InputActivity(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> c_;
};

}  // namespace quillo
