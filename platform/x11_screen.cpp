/*
 * Reads the root window and the window in front through Qt's own xcb connection, using blocking
 * request and reply pairs. Each public function fetches the connection afresh and gives an empty
 * result, false or no action when there is none; no state is kept between calls. The screen size
 * and the snapshot both start from the root's geometry, while the full-screen check goes from the
 * active window to its state property and then to a comparison with the monitor rectangles.
 * Replies are held in owning pointers, so early returns free them.
 */
#include "platform/x11_screen.h"

#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWindow>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/xcb_support.h"

namespace quillo {

namespace {

template <typename T>
using Reply = XcbReply<T>;

xcb_connection_t* qtConnection() { return qtXcbConnection(); }

// The root of the screen $DISPLAY names (the one Qt opened).
xcb_window_t rootOf(xcb_connection_t* c) {
    // Screen 0 stands unless the display name gives another, as ":0.1" gives 1.
    int number = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &number) != 0) std::free(host);
    return screenNumbered(c, number)->root;
}

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name) { return internAtom(c, name, true); }

QRect rootRect(xcb_connection_t* c, xcb_window_t root) {
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    return g != nullptr ? QRect(0, 0, g->width, g->height) : QRect();
}

// The monitors RandR reports; the whole root where it reports none.
std::vector<QRect> monitors(xcb_connection_t* c, xcb_window_t root) {
    std::vector<QRect> result;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr != nullptr && randr->present) {
        // The final 1 asks for active monitors only. A failed request leaves the reply null and
        // the list empty, which leads to the whole root below.
        Reply<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (r != nullptr) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                result.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
            }
        }
    }
    // The list is never empty on return, but its one entry is a null rectangle if the root's
    // geometry could not be read either.
    if (result.empty()) result.push_back(rootRect(c, root));
    return result;
}

// The window's top-level ancestor: the child of the root that holds it (its
// frame, where a window manager put one around it).
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    // Climbs one parent per round trip. Starting at the root or at no window gives XCB_NONE, as
    // does a window that vanishes on the way.
    while (w != XCB_NONE && w != root) {
        Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (t == nullptr) return XCB_NONE;
        if (t->parent == root) return w;
        w = t->parent;
    }
    return XCB_NONE;
}

bool ownWindow(xcb_window_t w) {
    for (const QWindow* window : QGuiApplication::allWindows()) {
        // The handle is tested first because winId() would create a native window for a QWindow
        // that has none yet.
        if (window->handle() != nullptr && window->winId() == w) return true;
    }
    return false;
}

}  // namespace

QRect wholeScreen() {
    xcb_connection_t* c = qtConnection();
    return c != nullptr ? rootRect(c, rootOf(c)) : QRect();
}

QImage screenSnapshot() {
    xcb_connection_t* c = qtConnection();
    if (c == nullptr) return {};
    const xcb_window_t root = rootOf(c);
    const QRect area = rootRect(c, root);
    if (area.isEmpty()) return {};

    // Only the usual true-colour layout is read: 24 bits of depth in 32-bit
    // pels, red in the high byte, least significant byte first, as RGB32
    // keeps it in memory on a little-endian machine.
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || QSysInfo::ByteOrder != QSysInfo::LittleEndian) return {};
    // Asked again for the depth, which rootRect() does not pass on.
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (g == nullptr || (g->depth != 24 && g->depth != 32)) return {};
    bool pels32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
        // Depth alone does not fix the memory layout: depth 24 may also be packed in 24 bits per
        // pixel, which the 32-bit reads below would misread.
        if (f.data->depth == g->depth) pels32 = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    }
    if (!pels32) return {};

    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
        c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), ~0u),
        nullptr));
    if (image == nullptr) return {};
    const auto* data = xcb_get_image_data(image.get());
    // With 32-bit pixels and 32-bit padding the rows have no gaps: a width of 1920 gives 7680
    // bytes a row.
    const int stride = area.width() * 4;
    // Keeps the copy loop inside the reply's data.
    if (xcb_get_image_data_length(image.get()) < stride * area.height()) return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(data + y * stride);
        auto* to = reinterpret_cast<quint32*>(result.scanLine(y));
        // The top byte is undefined at depth 24, while Format_RGB32 expects 0xff there: 0x00336699
        // becomes 0xff336699.
        for (int x = 0; x < area.width(); ++x) to[x] = from[x] | 0xff000000u;
    }
    return result;
}

void flushWindowSystem() {
    // Only writes out the queued requests; it does not wait for the server to carry them out.
    if (xcb_connection_t* c = qtConnection()) xcb_flush(c);
}

bool FullScreenSessionCheck() {
    xcb_connection_t* c = qtConnection();
    if (c == nullptr) return false;
    const xcb_window_t root = rootOf(c);

    // The active window as the window manager names it; without one, the
    // top-level window that holds the input focus.
    xcb_window_t active = XCB_NONE;
    // No such atom means no client has ever named the property, so it cannot be set on the root
    // and the focus is used instead.
    const xcb_atom_t activeAtom = atomNamed(c, "_NET_ACTIVE_WINDOW");
    if (activeAtom != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
        // An absent property comes back with format 0 and no data, so the value is read only when
        // one whole 32-bit window id is there.
        if (p != nullptr && p->format == 32 && xcb_get_property_value_length(p.get()) >= 4) {
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(p.get()));
        }
    }
    if (active == XCB_NONE) {
        Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // None (0) and PointerRoot (1) are no window.
        if (f == nullptr || f->focus <= 1 || f->focus == root) return false;
        active = topLevelOf(c, f->focus, root);
    }
    // The program's own windows are left out, so that its own full-screen window does not count as
    // another program's.
    if (active == XCB_NONE || active == root || ownWindow(active)) return false;

    const xcb_atom_t stateAtom = atomNamed(c, "_NET_WM_STATE");
    const xcb_atom_t fullAtom = atomNamed(c, "_NET_WM_STATE_FULLSCREEN");
    if (stateAtom != XCB_ATOM_NONE && fullAtom != XCB_ATOM_NONE) {
        // The length is counted in 32-bit units, so this reads up to 64 atoms.
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            c, xcb_get_property(c, 0, active, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (p != nullptr && p->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
            // The length is in bytes: 12 bytes are 3 atoms.
            const int count = xcb_get_property_value_length(p.get()) / 4;
            // Only a hit decides here; a window without the state still goes on to the size test.
            if (std::find(atoms, atoms + count, fullAtom) != atoms + count) return true;
        }
    }

    // By its size: the window's own area (not its frame: a maximised
    // window's frame fills its monitor too) covers a whole monitor.
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, active), nullptr));
    // The geometry's x and y are relative to the parent, which may be a frame, so the window's
    // origin is translated to root coordinates to match the monitors.
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, active, root, 0, 0), nullptr));
    if (g == nullptr || t == nullptr) return false;
    const QRect area(t->dst_x, t->dst_y, g->width, g->height);
    const std::vector<QRect> all = monitors(c, root);
    // One fully covered monitor is enough: a 1920x1080 window at (1920, 0) covers a monitor with
    // that same rectangle, but at 1050 high it does not. A null rectangle is never contained, so
    // unreadable monitors give false.
    return std::any_of(all.begin(), all.end(), [&](const QRect& m) { return area.contains(m); });
}

}  // namespace quillo
