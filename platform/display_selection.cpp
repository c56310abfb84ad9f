#include "platform/display_selection.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace quillo {

GuardLock claimDisplaySelection() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c == nullptr || xcb_connection_has_error(c) != 0) return GuardLock::Unusable;

    const std::string name = "QUILLO_GUARD_" + std::to_string(getuid());
    xcb_intern_atom_reply_t* atomReply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (atomReply == nullptr) return GuardLock::Unusable;
    const xcb_atom_t atom = atomReply->atom;
    std::free(atomReply);

    // The owner: a window of our own that is never mapped.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return GuardLock::Unusable;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);

    auto ownerOf = [&] {
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr);
        const xcb_window_t owner = r != nullptr ? r->owner : XCB_NONE;
        std::free(r);
        return owner;
    };
    // Setting an owner takes the selection from whoever has it: look and take
    // with the server held, so two copies starting at once cannot both win.
    xcb_grab_server(c);
    const xcb_window_t before = ownerOf();
    if (before == XCB_NONE) xcb_set_selection_owner(c, window, atom, XCB_CURRENT_TIME);
    const xcb_window_t after = ownerOf();
    xcb_ungrab_server(c);
    xcb_flush(c);
    if (after == window) return GuardLock::Held;
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return after != XCB_NONE ? GuardLock::Taken : GuardLock::Unusable;
}

}  // namespace quillo
