/*
 * Puts a black or see-through window over the whole screen, grabs the keyboard and pointer, and
 * draws the password prompt or a notice in a small panel on top, through xcb, xkbcommon and cairo.
 * open() creates the nested windows and maps the cover; the rest is driven by events, which
 * drain() pulls and handle() turns into calls to the handlers. Grabbing starts when the server
 * reports the cover mapped, and check() repairs stacking, mapping and missing grabs without
 * waiting for an event. State carries the keymap, screen areas and panel content between these
 * calls, and finish() releases the grabs before destroying the windows.
 */
#include "lock/x11_cover.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/randr.h>
// The header names a field `explicit`, a word C++ keeps for itself.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillo::lock {

namespace {

// xcb hands out replies from malloc, so they must go back through free, not delete.
template <typename T>
struct Freed {
    void operator()(T* p) const { std::free(p); }
};
// An empty Reply means the request failed or the connection broke, so a holder is tested before it
// is read.
template <typename T>
using Reply = std::unique_ptr<T, Freed<T>>;

// The dialog's look: the colours of the program's dialogs.
constexpr double Face = 0xEF / 255.0;  // window and button face
constexpr std::uint32_t TitleRgb = 0x308CC6;

// Splits 0xRRGGBB into cairo's range of 0 to 1: 0x308CC6 gives 48/255, 140/255 and 198/255.
void rgb(cairo_t* cr, std::uint32_t v) {
    cairo_set_source_rgb(cr, ((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0);
}

// Waits for the server's answer, a full round trip. The 0 asks the server to create an unknown
// name, so XCB_ATOM_NONE comes back just when the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Sets the old WM_NAME and the UTF-8 _NET_WM_NAME to the same bytes. The length counts bytes
// without the terminator.
void nameWindow(xcb_connection_t* c, xcb_window_t w, const char* name) {
    const auto n = static_cast<std::uint32_t>(std::strlen(name));
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, n, name);
    // Kept for the life of the process, so the two round trips are paid on the first call and
    // repeated only if that one got no atom.
    static xcb_atom_t netName = XCB_ATOM_NONE, utf8 = XCB_ATOM_NONE;
    if (netName == XCB_ATOM_NONE) {
        netName = atom(c, "_NET_WM_NAME");
        utf8 = atom(c, "UTF8_STRING");
    }
    if (netName != XCB_ATOM_NONE) xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netName, utf8, 8, n, name);
}

// A rectangle in pixels, in the root window's coordinates.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

}  // namespace

// What has to last from one event to the next. The xkb, compose and cairo objects are owned here
// as plain pointers and released by ~X11Cover().
struct X11Cover::State {
    Handlers on;
    xcb_screen_t* screen = nullptr;
    // The root window's visual. The windows copy their visual from their parent, so it is also the
    // one cairo needs to draw on the panel.
    xcb_visualtype_t* visual = nullptr;
    bool desktop = false;
    int language = 0;
    // The invisible cursor; it is given to the cover and again to the pointer grab.
    xcb_cursor_t blank = XCB_NONE;
    // Follows the cover's MapNotify and UnmapNotify. tryGrabs() does nothing while it is false,
    // because the server refuses grabs on a window that is not viewable.
    bool mapped = false;
    // Keeps on.shown to a single call, although the cover may be mapped again later.
    bool shownOnce = false;
    bool keyboardSaid = false;  // "held by another program" said on standard error
    bool pointerSaid = false;
    Area whole;
    Area primary;  // the monitor the panel is centred on
    // The extension's first event number, given by the server at run time; it is meaningful only
    // while randr is true.
    std::uint8_t randrEvent = 0;
    bool randr = false;
    // The keyboard.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    // Null when the keymap or the state could not be built; open() fails then and key presses are
    // ignored.
    xkb_state* keys = nullptr;
    // Dead keys and the compose key, as the locale's table has them, so a
    // password set with an accent typed that way can be typed here too.
    xkb_compose_table* composeTable = nullptr;
    // Stays null when the locale has no compose table; keys are then read without sequences.
    xkb_compose_state* compose = nullptr;
    std::int32_t device = -1;
    // 0 means the extension was not set up. All xkb events share this one number and differ in
    // their second byte.
    std::uint8_t xkbEvent = 0;
    // The panel's content.
    enum class Panel { None, Prompt, Notice } panel = Panel::None;
    // How many dots to draw. The panel gets the count and not the entry's text.
    std::size_t characters = 0;
    // Borrowed, not copied: later repaints read through it, so the Text must outlive the notice.
    const Text* notice = nullptr;
    int panelWidth = 0, panelHeight = 0;
    // Made by the first drawPanel() and reused for later panels, with its size adjusted each time.
    cairo_surface_t* surface = nullptr;

    // Builds the keymap and state afresh from the server, on opening and after each layout change.
    // The new state starts from the modifiers and group in force at that moment, so a Caps Lock
    // already on counts.
    void loadKeymap(xcb_connection_t* c) {
        if (keys != nullptr) xkb_state_unref(keys);
        if (keymap != nullptr) xkb_keymap_unref(keymap);
        // Cleared before the rebuild, so a keymap that cannot be compiled leaves null and not a
        // pointer to the released state.
        keys = nullptr;
        keymap = xkb_x11_keymap_new_from_device(xkb, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap != nullptr) keys = xkb_x11_state_new_from_device(keymap, c, device);
    }
};

X11Cover::X11Cover() : s_(std::make_unique<State>()) {}

X11Cover::~X11Cover() {
    // The surface goes before the connection, since cairo may still send requests through it when
    // it is destroyed.
    if (s_->surface != nullptr) cairo_surface_destroy(s_->surface);
    if (s_->compose != nullptr) xkb_compose_state_unref(s_->compose);
    if (s_->composeTable != nullptr) xkb_compose_table_unref(s_->composeTable);
    if (s_->keys != nullptr) xkb_state_unref(s_->keys);
    if (s_->keymap != nullptr) xkb_keymap_unref(s_->keymap);
    if (s_->xkb != nullptr) xkb_context_unref(s_->xkb);
    if (c_ != nullptr) xcb_disconnect(c_);
}

// A quiet descriptor does not prove that no events wait: a round trip, such as those in check(),
// may already have moved them into xcb's own queue, where drain() finds them.
int X11Cover::fd() const { return xcb_get_file_descriptor(c_); }
bool X11Cover::broken() const { return xcb_connection_has_error(c_) != 0; }

// Returns false when the display cannot be opened or the keyboard cannot be read. Success means
// the cover was requested, not that the screen is locked: the shown and grabs handlers are called
// later, from event handling.
bool X11Cover::open(bool desktop, int language, Handlers handlers) {
    State& s = *s_;
    s.on = std::move(handlers);
    s.desktop = desktop;
    s.language = language;
    int number = 0;
    // xcb_connect returns an object even on failure, so the error is asked for separately and the
    // destructor still has something to disconnect.
    c_ = xcb_connect(nullptr, &number);
    if (xcb_connection_has_error(c_) != 0) {
        std::fprintf(stderr, "Quillo!: the screen lock cannot open the display\n");
        return false;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // The display string may name a screen, as ":0.1" does; the roots are stepped through until
    // that one.
    for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
    s.screen = it.data;
    root_ = s.screen->root;
    for (auto d = xcb_screen_allowed_depths_iterator(s.screen); d.rem > 0 && s.visual == nullptr; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == s.screen->root_visual) s.visual = v.data;

    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c_, &xcb_randr_id);
    if (randr != nullptr && randr->present) {
        s.randr = true;
        s.randrEvent = randr->first_event;
        xcb_randr_select_input(c_, root_, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
    }
    // Substructure events tell of other top-level windows being mapped, moved or restacked, which
    // handle() answers by raising the cover; the structure event tells of the root's own change of
    // size.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootEvents);

    // No pointer shape over the cover.
    const xcb_pixmap_t bits = xcb_generate_id(c_);
    // A new pixmap has undefined content, so its single bit is cleared first. Serving as both
    // shape and mask, a 0 bit shows nothing. The cursor outlives the pixmap, which can be freed
    // straight away.
    xcb_create_pixmap(c_, 1, bits, root_, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c_);
    const std::uint32_t zero = 0;
    xcb_create_gc(c_, gc, bits, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t dot{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c_, bits, gc, 1, &dot);
    const xcb_cursor_t blank = xcb_generate_id(c_);
    s.blank = blank;
    xcb_create_cursor(c_, blank, bits, bits, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c_, gc);
    xcb_free_pixmap(c_, bits);

    // Has to come before the windows are created, as it supplies their size.
    followScreen();
    const Area& w = s.whole;
    // A desktop saver's cover shows what the screen shows until the picture
    // comes (no background); every other one is black at once.
    const std::uint32_t backMask = desktop ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL;
    const std::uint32_t back = desktop ? std::uint32_t{XCB_BACK_PIXMAP_NONE} : s.screen->black_pixel;
    cover_ = xcb_generate_id(c_);
    // The values must stand in the order of their mask bits: background, override-redirect,
    // events, cursor. Override-redirect (the 1) keeps the window manager from placing, framing or
    // restacking the cover.
    const std::uint32_t coverValues[] = {
        back, 1,
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_VISIBILITY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
        blank};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, cover_, root_, static_cast<std::int16_t>(w.x),
                      static_cast<std::int16_t>(w.y), static_cast<std::uint16_t>(w.width),
                      static_cast<std::uint16_t>(w.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      backMask | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, coverValues);
    nameWindow(c_, cover_, "Quillo! - Screen Saver");
    // The 24 bytes are two names of 11 letters, each with its terminating zero: WM_CLASS holds
    // instance and class one after the other, so the last zero counts too.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, cover_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 24,
                        "quillo-lock\0Quillo-lock");

    stage_ = xcb_generate_id(c_);
    // Substructure events on the stage report when a window inside it is mapped or destroyed,
    // which is how the arrival and the loss of the picture are noticed.
    const std::uint32_t stageValues[] = {back, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, stage_, cover_, 0, 0, static_cast<std::uint16_t>(w.width),
                      static_cast<std::uint16_t>(w.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      backMask | XCB_CW_EVENT_MASK, stageValues);
    nameWindow(c_, stage_, "Quillo! - Screen Saver stage");
    xcb_map_window(c_, stage_);

    // Created after the stage and therefore above it. It stays unmapped at 1 by 1, as X allows no
    // empty window, until showPrompt() or showNotice() gives it a size.
    panel_ = xcb_generate_id(c_);
    const std::uint32_t panelValues[] = {s.screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, panel_, cover_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, panelValues);

    xcb_map_window(c_, cover_);
    // Sends the cover on its way before the keyboard setup below, which waits for several answers.
    xcb_flush(c_);

    // Keys as the keyboard's layout gives them, kept up with its changes.
    std::uint8_t first = 0;
    if (xkb_x11_setup_xkb_extension(c_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &first, nullptr) == 1) {
        s.xkbEvent = first;
        s.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        s.device = xkb_x11_get_core_keyboard_device_id(c_);
        s.loadKeymap(c_);
        const char* locale = std::getenv("LC_ALL");
        // An empty variable counts as unset: with LC_ALL="" and no LC_CTYPE, LANG decides, and "C"
        // is the last resort.
        if (locale == nullptr || *locale == '\0') locale = std::getenv("LC_CTYPE");
        if (locale == nullptr || *locale == '\0') locale = std::getenv("LANG");
        if (locale == nullptr || *locale == '\0') locale = "C";
        s.composeTable = xkb_compose_table_new_from_locale(s.xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
        if (s.composeTable != nullptr) s.compose = xkb_compose_state_new(s.composeTable, XKB_COMPOSE_STATE_NO_FLAGS);
        // State events bring modifier and group changes from the server, so the state is not
        // worked out from key presses; the other two announce a new layout and lead to
        // loadKeymap().
        const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
        const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                    XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                    XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        xcb_xkb_select_events(c_, static_cast<xcb_xkb_device_spec_t>(s.device), events, 0, events, parts, parts,
                              nullptr);
    }
    // One test for each way the setup can fail: no extension, no device, no keymap or no state. A
    // missing compose table is not counted as a failure.
    if (s.keys == nullptr) {
        std::fprintf(stderr, "Quillo!: the screen lock cannot read the keyboard's layout\n");
        return false;
    }
    return true;
}


// Refreshes the screen's and the panel monitor's areas without touching a window. If the geometry
// cannot be read, the previous area stays; without monitor data, the panel is centred on the whole
// screen.
void X11Cover::followScreen() {
    State& s = *s_;
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, root_), nullptr));
    if (g) s.whole = {0, 0, g->width, g->height};
    s.primary = s.whole;
    if (!s.randr) return;
    Reply<xcb_randr_get_monitors_reply_t> m(
        xcb_randr_get_monitors_reply(c_, xcb_randr_get_monitors(c_, root_, 1), nullptr));
    if (!m) return;
    bool found = false;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(m.get()); it.rem > 0; xcb_randr_monitor_info_next(&it)) {
        const Area a{it.data->x, it.data->y, it.data->width, it.data->height};
        if (a.width <= 0 || a.height <= 0) continue;
        // The first monitor with an area is the fallback and the primary one replaces it: of A and
        // B with B primary, A is taken first, then B, and the loop ends.
        if (!found || it.data->primary) s.primary = a;
        found = true;
        if (it.data->primary) break;
    }
}

// The screen changed size (a monitor came or went): the cover, the stage and
// the panel follow it.
void X11Cover::coverScreen() {
    State& s = *s_;
    followScreen();
    const std::uint32_t place[] = {0, 0, static_cast<std::uint32_t>(s.whole.width),
                                   static_cast<std::uint32_t>(s.whole.height)};
    const std::uint16_t mask =
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    xcb_configure_window(c_, cover_, mask, place);
    // The same numbers serve the stage, since the cover starts at 0,0 and the stage at the cover's
    // own corner.
    xcb_configure_window(c_, stage_, mask, place);
    // The panel keeps its size and is centred again; a hidden one is placed when it is next shown.
    if (s.panel != State::Panel::None) placePanel(s.panelWidth, s.panelHeight);
}

// Without a sibling named, this puts the cover above all windows of the root. It only queues the
// request; drain() and check() flush it.
void X11Cover::raise() {
    const std::uint32_t top = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c_, cover_, XCB_CONFIG_WINDOW_STACK_MODE, &top);
}

// Asks for whichever grab is missing and keeps one already won, so the two may be obtained in
// separate calls. The grabs handler is told when the locked state changes, not on each attempt.
void X11Cover::tryGrabs() {
    State& s = *s_;
    if (!s.mapped) return;
    const bool before = locked();
    if (!keyboard_) {
        Reply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
            c_, xcb_grab_keyboard(c_, 0, cover_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        keyboard_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        // Printed once per wait, however often the attempt is repeated; both flags are reset when
        // the lock is complete.
        if (!keyboard_ && !s.keyboardSaid) {
            std::fprintf(stderr, "Quillo!: the keyboard is held by another program; the screen is not locked yet, "
                                 "the lock keeps trying\n");
            s.keyboardSaid = true;
        }
    }
    if (!pointer_) {
        const std::uint16_t events =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        Reply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
            c_,
            xcb_grab_pointer(c_, 0, cover_, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, s.blank,
                             XCB_CURRENT_TIME),
            nullptr));
        pointer_ = r && r->status == XCB_GRAB_STATUS_SUCCESS;
        if (!pointer_ && !s.pointerSaid) {
            std::fprintf(stderr, "Quillo!: the pointer is held by another program; the screen is not locked yet, "
                                 "the lock keeps trying\n");
            s.pointerSaid = true;
        }
    }
    // Still waiting: the notice names what is missing, the keyboard first if both are. Winning the
    // keyboard alone does not change the locked state, but it turns the notice to the pointer.
    if (locked() == before) {
        if (!locked()) showNotice(keyboard_ ? PointerHeld : KeyboardHeld);
        return;
    }
    if (locked() && (s.keyboardSaid || s.pointerSaid)) {
        std::fprintf(stderr, "Quillo!: the keyboard and the pointer are grabbed now; the screen is locked\n");
        s.keyboardSaid = s.pointerSaid = false;
    }
    if (s.on.grabs) s.on.grabs(locked());
}

// Compares the server's actual state with what the cover needs and corrects it, for changes whose
// events have not been handled yet.
void X11Cover::check() {
    State& s = *s_;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, cover_), nullptr));
    if (a && a->map_state == XCB_MAP_STATE_UNMAPPED) {
        // With mapped false, the tryGrabs() below returns at once; the attempt follows when the
        // MapNotify for this request is handled.
        s.mapped = false;
        keyboard_ = pointer_ = false;
        xcb_map_window(c_, cover_);
    }
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
    if (t) {
        const int n = xcb_query_tree_children_length(t.get());
        // The server lists children from bottom to top, so the last one is the topmost.
        if (n > 0 && xcb_query_tree_children(t.get())[n - 1] != cover_) raise();
    }
    if (!locked()) tryGrabs();
    xcb_flush(c_);
}

// Handles all waiting events without blocking, then sends the requests the handlers queued. Each
// event is freed here, so handle() must not keep a pointer to it.
void X11Cover::drain() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        handle(e);
        std::free(e);
    }
    xcb_flush(c_);
}

void X11Cover::handle(const xcb_generic_event_t* e) {
    State& s = *s_;
    const std::uint8_t type = e->response_type & 0x7F;
    if (s.xkbEvent != 0 && type == s.xkbEvent) {
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(e)[1];
        if (xkbType == XCB_XKB_STATE_NOTIFY) {
            const auto* n = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(e);
            xkb_state_update_mask(s.keys, n->baseMods, n->latchedMods, n->lockedMods,
                                  static_cast<xkb_layout_index_t>(n->baseGroup),
                                  static_cast<xkb_layout_index_t>(n->latchedGroup), n->lockedGroup);
        } else if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            s.loadKeymap(c_);
        }
        return;
    }
    // Extension events are numbered from the base the server assigned, so they cannot be cases of
    // the switch below.
    if (s.randr && type == s.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
        coverScreen();
        return;
    }
    switch (type) {
    case XCB_KEY_PRESS: {
        if (s.keys == nullptr || !s.on.key) return;
        const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
        KeyPress key;
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(s.keys, k->detail);
        if (sym == XKB_KEY_Return || sym == XKB_KEY_KP_Enter || sym == XKB_KEY_ISO_Enter) key.kind = KeyPress::Kind::Enter;
        if (sym == XKB_KEY_BackSpace) key.kind = KeyPress::Kind::BackSpace;
        if (sym == XKB_KEY_Escape) key.kind = KeyPress::Kind::Escape;
        char text[64] = {};
        int n = 0;
        xkb_compose_status composed = XKB_COMPOSE_NOTHING;
        // Feeding is refused for modifier keys, so a Shift in the middle of a sequence does not
        // break it; such a key takes the plain path and gives no text.
        if (s.compose != nullptr && xkb_compose_state_feed(s.compose, sym) == XKB_COMPOSE_FEED_ACCEPTED)
            composed = xkb_compose_state_get_status(s.compose);
        if (composed == XKB_COMPOSE_COMPOSING || composed == XKB_COMPOSE_CANCELLED) {
            // The key that breaks a sequence is swallowed with it, and the reset lets the next key
            // start fresh.
            if (composed == XKB_COMPOSE_CANCELLED) xkb_compose_state_reset(s.compose);
            return;  // part of a sequence: no character yet
        }
        if (composed == XKB_COMPOSE_COMPOSED) {
            // A dead acute followed by e arrives here as one character, é, and the reset makes
            // room for the next sequence.
            n = xkb_compose_state_get_utf8(s.compose, text, sizeof text);
            xkb_compose_state_reset(s.compose);
        } else {
            n = xkb_state_key_get_utf8(s.keys, k->detail, text, sizeof text);
        }
        // Both calls return the length needed, not the length written, so a result that did not
        // fit is dropped and not taken over cut short.
        if (n > 0 && static_cast<std::size_t>(n) < sizeof text) key.text.assign(text, static_cast<std::size_t>(n));
        // The query gives -1 when the keymap has no such modifier, hence the comparison with 0.
        key.control = xkb_state_mod_name_is_active(s.keys, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0;
        s.on.key(key);
        // The key may be part of the password, so both copies made here are overwritten as soon as
        // the handler returns.
        std::memset(text, 0, sizeof text);
        if (!key.text.empty()) std::memset(key.text.data(), 0, key.text.size());
        return;
    }
    case XCB_MOTION_NOTIFY:
        if (s.on.movement) s.on.movement();
        return;
    case XCB_EXPOSE:
        // A count of 0 marks the last of a run of expose events; the whole panel is then drawn
        // once.
        if (reinterpret_cast<const xcb_expose_event_t*>(e)->window == panel_ &&
            reinterpret_cast<const xcb_expose_event_t*>(e)->count == 0)
            drawPanel();
        return;
    case XCB_VISIBILITY_NOTIFY:
        // Visibility disregards a window's own children, so the stage and the panel do not set
        // this off.
        if (reinterpret_cast<const xcb_visibility_notify_event_t*>(e)->state != XCB_VISIBILITY_UNOBSCURED) raise();
        return;
    case XCB_MAP_NOTIFY: {
        const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
        if (m->window == cover_) {
            // The cover's mapping is reported twice, to the cover itself and to the root, as both
            // selected such events; the second report stops here.
            if (s.mapped) return;
            s.mapped = true;
            raise();
            if (!s.shownOnce) {
                // Runs before tryGrabs(), so the handler hears that the cover is up ahead of the
                // first news about the grabs.
                s.shownOnce = true;
                if (s.on.shown) s.on.shown();
            }
            tryGrabs();
        } else if (m->event == root_) {
            raise();  // a window came up: it goes below the cover
        } else if (m->event == stage_) {
            // Windows mapped directly in the stage are reported to the stage, so this is the
            // picture's window appearing.
            picture_ = true;
        }
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e);
        if (u->window != cover_ || !s.mapped) return;
        // Unmapped by another client: the server has ended the grabs with it.
        s.mapped = false;
        // Read before the flags are cleared, so the handler is told of a lost lock only if there
        // was one. The remapping below leads to a MapNotify, and that to new grabs.
        const bool was = locked();
        keyboard_ = pointer_ = false;
        if (was && s.on.grabs) s.on.grabs(false);
        xcb_map_window(c_, cover_);
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
        // The cover's own changes are left out, since raising in answer to them would bring the
        // next such event. The root reporting itself means a new screen size.
        if (n->event == root_ && n->window != cover_ && n->window != root_) raise();
        if (n->window == root_) coverScreen();
        return;
    }
    case XCB_CIRCULATE_NOTIFY:
    case XCB_REPARENT_NOTIFY:
        // Both events keep the reporting window in the same place, so one cast serves the two
        // cases.
        if (reinterpret_cast<const xcb_circulate_notify_event_t*>(e)->event == root_) raise();
        return;
    case XCB_DESTROY_NOTIFY:
        // The program's picture went: its window is destroyed with it.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->event == stage_) blackStage();
        return;
    default: return;  // errors of requests on windows gone meanwhile, and the rest
    }
}

// Changing a background does not repaint, so the stage is cleared afterwards. Both windows are
// changed because a desktop cover starts without a background, and clearing would then paint
// nothing. Windows left in the stage are unmapped, not destroyed.
void X11Cover::blackStage() {
    State& s = *s_;
    const std::uint32_t black = s.screen->black_pixel;
    xcb_change_window_attributes(c_, cover_, XCB_CW_BACK_PIXEL, &black);
    xcb_change_window_attributes(c_, stage_, XCB_CW_BACK_PIXEL, &black);
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c_, xcb_query_tree(c_, stage_), nullptr));
    if (t) {
        const xcb_window_t* kids = xcb_query_tree_children(t.get());
        for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i) xcb_unmap_window(c_, kids[i]);
    }
    // Zero width and height mean as far as the window's edges.
    xcb_clear_area(c_, 0, stage_, 0, 0, 0, 0);
    xcb_flush(c_);
}

// --- the panel ---------------------------------------------------------------

namespace {

// Sizes in pixels. A horizontal dialog unit is a quarter of the average character width, a
// vertical one an eighth of the character height.
struct Metrics {
    double xUnit, yUnit, charHeight, ascent;
};

constexpr double FontPixels = 12.0;

void useFont(cairo_t* cr, bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, FontPixels);
}

Metrics metricsOf(cairo_t* cr) {
    useFont(cr);
    cairo_font_extents_t f;
    cairo_font_extents(cr, &f);
    cairo_text_extents_t t;
    const char* sample = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    cairo_text_extents(cr, sample, &t);
    const double average = t.x_advance / 52.0;
    return {std::round(average) / 4.0, std::ceil(f.height) / 8.0, std::ceil(f.height), f.ascent};
}

// The prompt's size: the password dialog's 180 by 42 units, a title bar and
// a border.
constexpr int DialogCx = 180, DialogCy = 42, Border = 1;

// Four pixels above and below the text: a character height of 14 gives a bar of 22.
int titleHeight(const Metrics& m) { return static_cast<int>(m.charHeight) + 8; }

// The vertical position is the baseline, not the top, so callers add the ascent to the top of the
// line.
void text(cairo_t* cr, double x, double baseline, const char* s) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, s);
}

// Measures with the font selected at that moment, so useFont() has to come first.
double width(cairo_t* cr, const char* s) {
    cairo_text_extents_t t;
    cairo_text_extents(cr, s, &t);
    return t.x_advance;
}

// Paints from back to front, each part over the last. The size passed in must be the one
// showPrompt() computed, as the positions are counted from the client's lower edge.
void drawPrompt(cairo_t* cr, const Metrics& m, int w, int h, int language, std::size_t characters) {
    const int title = titleHeight(m);
    const double clientH = h - title - 2 * Border;
    // A rectangle in dialog units from the client's lower left, in pels.
    const auto unit = [&](int x, int y, int cx, int cy, double out[4]) {
        out[0] = Border + std::round(x * m.xUnit);
        // Turns the upward y into cairo's downward one. With 1.75 pixels per unit, a title of 22
        // and a client height of 74, the entry at y 21 and height 8 starts at 22 + 1 + 74 - 51 =
        // 46 and is 51 - 37 = 14 high. Rounding the edges, not the size, lets neighbouring
        // rectangles meet.
        out[1] = title + Border + clientH - std::round((y + cy) * m.yUnit);
        out[2] = std::round((x + cx) * m.xUnit) - std::round(x * m.xUnit);
        out[3] = std::round((y + cy) * m.yUnit) - std::round(y * m.yUnit);
    };
    // The whole panel is darkened first; the lighter face, set in by Border, leaves the outline.
    rgb(cr, 0x404040);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, Face, Face, Face);
    cairo_rectangle(cr, Border, Border, w - 2 * Border, h - 2 * Border);
    cairo_fill(cr);
    // The title bar.
    rgb(cr, TitleRgb);
    cairo_rectangle(cr, Border, Border, w - 2 * Border, title);
    cairo_fill(cr);
    useFont(cr, true);
    rgb(cr, 0xFFFFFF);
    const char* caption = pick(PromptTitle, language);
    text(cr, (w - width(cr, caption)) / 2, Border + (title - m.charHeight) / 2 + m.ascent, caption);
    useFont(cr);
    // The prompt's line (1502).
    double r[4];
    unit(3, 32, 173, 8, r);
    rgb(cr, 0x000000);
    text(cr, r[0], r[1] + (r[3] - m.charHeight) / 2 + m.ascent, pick(PromptText, language));
    // The entry (1501): a field with a margin, a dot for each character.
    unit(5, 21, 170, 8, r);
    const double margin = 2;
    rgb(cr, 0x808080);
    cairo_rectangle(cr, r[0] - margin, r[1] - margin, r[2] + 2 * margin, r[3] + 2 * margin);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    // Set in by one pixel, so the grey beneath remains as the field's frame.
    cairo_rectangle(cr, r[0] - margin + 1, r[1] - margin + 1, r[2] + 2 * margin - 2, r[3] + 2 * margin - 2);
    cairo_fill(cr);
    rgb(cr, 0x000000);
    std::string dots;
    for (std::size_t i = 0; i < characters; ++i) dots += "\u25CF";
    // Confines the clip to the entry; without the restore, the button would be cut away.
    cairo_save(cr);
    cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
    cairo_clip(cr);
    const double dotsWidth = width(cr, dots.c_str());
    const double shift = std::max(0.0, dotsWidth - r[2] + 2);  // it scrolls: the end shows
    text(cr, r[0] + 1 - shift, r[1] + (r[3] - m.charHeight) / 2 + m.ascent, dots.c_str());
    // The text cursor after the last dot.
    cairo_rectangle(cr, r[0] + 1 - shift + dotsWidth + 1, r[1] + 1, 1, r[3] - 2);
    cairo_fill(cr);
    cairo_restore(cr);
    // The default button (1): "~Ok", its O underlined.
    unit(71, 2, 39, 14, r);
    rgb(cr, 0x000000);
    cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
    cairo_fill(cr);
    rgb(cr, 0xFFFFFF);
    // The fills overlap to look raised. Of 69 pixels across, white covers 1 to 66, grey 2 to 66
    // and the face 2 to 65, so white stays at the left, grey at the right, and black one pixel
    // wide at the left and two at the right. Top and bottom work the same way.
    cairo_rectangle(cr, r[0] + 1, r[1] + 1, r[2] - 3, r[3] - 3);
    cairo_fill(cr);
    rgb(cr, 0x808080);
    cairo_rectangle(cr, r[0] + 2, r[1] + 2, r[2] - 4, r[3] - 4);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, Face, Face, Face);
    cairo_rectangle(cr, r[0] + 2, r[1] + 2, r[2] - 5, r[3] - 5);
    cairo_fill(cr);
    const char* label = pick(PromptButton, language);
    const double lx = r[0] + (r[2] - width(cr, label)) / 2;
    const double baseline = r[1] + (r[3] - m.charHeight) / 2 + m.ascent;
    rgb(cr, 0x000000);
    text(cr, lx, baseline, label);
    // Takes one byte as one letter, which holds as long as the label begins with an ASCII
    // character.
    const std::string firstLetter(label, 1);
    cairo_rectangle(cr, lx, baseline + 2, width(cr, firstLetter.c_str()), 1);
    cairo_fill(cr);
}

}  // namespace

// Centres the panel on the chosen monitor. The cover starts at the root's corner, so root
// coordinates serve inside it unchanged: a panel 317 wide on a 1920 wide monitor at x 1920 lands
// at 1920 + 801 = 2721.
void X11Cover::placePanel(int width, int height) {
    State& s = *s_;
    const Area& m = s.primary;
    const std::uint32_t place[] = {static_cast<std::uint32_t>(m.x + (m.width - width) / 2),
                                   static_cast<std::uint32_t>(m.y + (m.height - height) / 2),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                   XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c_, panel_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
}

// Opens the prompt or, if it is already up, just redraws it with the new number of dots.
void X11Cover::showPrompt(std::size_t characters) {
    State& s = *s_;
    const bool fresh = s.panel != State::Panel::Prompt;
    s.panel = State::Panel::Prompt;
    s.characters = characters;
    if (fresh) {
        // The window's size depends on the font, so the font is measured on a throwaway image
        // before the window is sized.
        cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(probe);
        const Metrics m = metricsOf(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(probe);
        // With 1.75 pixels per unit and a title of 22 this gives 315 + 2 = 317 by 74 + 22 + 2 =
        // 98.
        s.panelWidth = static_cast<int>(std::round(DialogCx * m.xUnit)) + 2 * Border;
        s.panelHeight = static_cast<int>(std::round(DialogCy * m.yUnit)) + titleHeight(m) + 2 * Border;
        nameWindow(c_, panel_, pick(PromptTitle, s.language));
        placePanel(s.panelWidth, s.panelHeight);
        xcb_map_window(c_, panel_);
    }
    drawPanel();
}

void X11Cover::showNotice(const Text& line) {
    State& s = *s_;
    // Compared by address, so repeated failed grabs do not redraw the same notice. It works
    // because the texts passed by tryGrabs() are constants with one fixed place.
    if (s.panel == State::Panel::Notice && s.notice == &line) return;
    s.panel = State::Panel::Notice;
    s.notice = &line;
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(probe);
    const Metrics m = metricsOf(cr);
    const double w = width(cr, pick(line, s.language));
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    // Leaves 16 pixels at each side and, below, 8 above and under the line; drawPanel() starts the
    // text at these same offsets.
    s.panelWidth = static_cast<int>(std::ceil(w)) + 32;
    s.panelHeight = static_cast<int>(m.charHeight) + 16;
    nameWindow(c_, panel_, "Quillo! - Screen Saver notice");
    placePanel(s.panelWidth, s.panelHeight);
    xcb_map_window(c_, panel_);
    drawPanel();
}

void X11Cover::hidePanel() {
    State& s = *s_;
    if (s.panel == State::Panel::None) return;
    // With None set, coverScreen() and drawPanel() leave the panel alone, and the next
    // showPrompt() or showNotice() sizes and maps it again.
    s.panel = State::Panel::None;
    xcb_unmap_window(c_, panel_);
    xcb_flush(c_);
}

// Repaints the whole panel from State, so it serves a change of content and an expose event alike.
void X11Cover::drawPanel() {
    State& s = *s_;
    if (s.panel == State::Panel::None || s.visual == nullptr) return;
    if (s.surface == nullptr) {
        s.surface = cairo_xcb_surface_create(c_, panel_, s.visual, s.panelWidth, s.panelHeight);
    } else {
        // cairo does not notice that the window was resized, so it is told before each drawing.
        cairo_xcb_surface_set_size(s.surface, s.panelWidth, s.panelHeight);
    }
    cairo_t* cr = cairo_create(s.surface);
    // Everything is drawn into a group first and copied over in one step, so no half-drawn panel
    // is seen.
    cairo_push_group(cr);
    const Metrics m = metricsOf(cr);
    if (s.panel == State::Panel::Prompt) {
        drawPrompt(cr, m, s.panelWidth, s.panelHeight, s.language, s.characters);
    } else {
        rgb(cr, 0x202020);
        cairo_paint(cr);
        rgb(cr, 0xFFFFFF);
        text(cr, 16, 8 + m.ascent, pick(*s.notice, s.language));
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Turns what cairo still holds into xcb requests, which the flush after it sends.
    cairo_surface_flush(s.surface);
    xcb_flush(c_);
}

// Ends the lock for good: afterwards the ids of the cover, stage and panel name windows that no
// longer exist.
void X11Cover::finish() {
    xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    keyboard_ = pointer_ = false;
    xcb_unmap_window(c_, cover_);
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c_, xcb_query_tree(c_, stage_), nullptr));
    if (t) {
        const xcb_window_t* kids = xcb_query_tree_children(t.get());
        for (int i = 0; i < xcb_query_tree_children_length(t.get()); ++i) {
            // Destroying the cover would take its descendants with it, so the picture's window is
            // moved out to the root. It is unmapped first because a mapped window is mapped again
            // after reparenting and would appear on the desktop.
            xcb_unmap_window(c_, kids[i]);
            xcb_reparent_window(c_, kids[i], root_, 0, 0);
        }
    }
    xcb_destroy_window(c_, cover_);
    // Everything done before the lock reports the end.
    Reply<xcb_get_input_focus_reply_t> sync(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

}  // namespace quillo::lock
