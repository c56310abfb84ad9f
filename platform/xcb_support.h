// What the platform's xcb code shares: replies freed on every way out, Qt's
// own connection, atoms by name and the screens of a connection.
#pragma once

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace quillo {

// A reply or event from xcb, freed with free().
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// The connection Qt draws and receives its events through; null without one
// (another platform plugin) or once it has broken.
inline xcb_connection_t* qtXcbConnection() {
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    return c != nullptr && xcb_connection_has_error(c) == 0 ? c : nullptr;
}

// The atom of `name`; with `onlyIfExists`, none where no client made it yet.
inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name, bool onlyIfExists = false) {
    XcbReply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Screen `number` of the connection, or its first where it has no such one.
inline const xcb_screen_t* screenNumbered(xcb_connection_t* c, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    const xcb_screen_t* first = it.data;
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == number) return it.data;
    }
    return first;
}

}  // namespace quillo
