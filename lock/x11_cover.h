// The lock's X11 side: one cover over every monitor, above every other
// window and mapped whatever another client does; inside it the stage, the
// window the program shows its picture in, and the panel above the stage for
// the prompt or the line that says the screen is not locked yet. The keyboard
// and the pointer are grabbed on the cover; keys come as the keyboard's
// layout gives them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lock/lock_rules.h"

namespace quillo::lock {

class X11Cover {
public:
    struct Handlers {
        std::function<void(const KeyPress&)> key;
        std::function<void()> movement;
        std::function<void()> shown;         // the cover is mapped for the first time
        std::function<void(bool)> grabs;     // both held (true) or not any more
    };

    X11Cover();
    ~X11Cover();
    X11Cover(const X11Cover&) = delete;
    X11Cover& operator=(const X11Cover&) = delete;

    // Connects and makes the windows; false (with a message on standard
    // error) when the display cannot be had. `desktop`: the program shows the
    // screen's own picture, so the cover shows what is there until the
    // program's picture comes, rather than black.
    bool open(bool desktop, int language, Handlers handlers);
    int fd() const;
    bool broken() const;

    // Every event xcb holds, read or queued, until none is left.
    void drain();
    // The check on a timer: the cover on top and mapped, the grabs taken.
    void check();

    bool locked() const { return keyboard_ && pointer_; }
    // The program's picture is in the stage (a window of it mapped there).
    bool hasPicture() const { return picture_; }
    xcb_window_t stage() const { return stage_; }

    // The panel: the prompt with `characters` hidden characters, the line
    // of an input held elsewhere, or nothing.
    void showPrompt(std::size_t characters);
    void showNotice(const Text& line);
    void hidePanel();

    // The program's picture is gone: the stage is black.
    void blackStage();
    // Gives the desktop back: grabs released, cover gone, the program's
    // windows put back on the root unmapped so they outlive the cover.
    void finish();

private:
    struct State;
    void handle(const xcb_generic_event_t* event);
    void tryGrabs();
    void raise();
    void drawPanel();
    void placePanel(int width, int height);
    void followScreen();
    void coverScreen();

    std::unique_ptr<State> s_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_window_t cover_ = XCB_NONE;
    xcb_window_t stage_ = XCB_NONE;
    xcb_window_t panel_ = XCB_NONE;
    bool keyboard_ = false;
    bool pointer_ = false;
    bool picture_ = false;
};

}  // namespace quillo::lock
