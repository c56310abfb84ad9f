/*
 * Lets one running copy per user and X display hold a named X selection, and lets a later copy ask
 * that holder to come to the front. claimDisplaySelection must come first: when it answers Held it
 * stores the owner window, without which onRaiseRequest does nothing. A copy that is told Taken
 * can call askSelectionOwnerToRaise, whose message reaches the holder through the native event
 * filter. The X server releases the selection when its owner's connection ends, so a crashed copy
 * leaves no lock behind.
 */
#include "platform/display_selection.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMetaObject>
#include <xcb/xcb.h>

#include <cstring>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/xcb_support.h"

namespace quillo {

namespace {

xcb_connection_t* connection() { return qtXcbConnection(); }

xcb_atom_t atomNamed(xcb_connection_t* c, const std::string& name) { return internAtom(c, name.c_str()); }

// The user id keeps users on one display apart: id 1000 gives QUILLO_GUARD_1000.
std::string guardName() { return "QUILLO_GUARD_" + std::to_string(getuid()); }
const char* const RaiseName = "QUILLO_RAISE";

xcb_window_t GuardWindow = XCB_NONE;  // ours while we hold the selection

// Picks the raise requests out of all X events that Qt receives; for everything else it returns
// false and Qt goes on as usual.
class RaiseFilter final : public QAbstractNativeEventFilter {
public:
    RaiseFilter(xcb_atom_t type, std::function<void()> raise) : type_(type), raise_(std::move(raise)) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The server sets the top bit on events sent by another client, so a request arrives as
        // 161 (33 + 128). The mask brings it back to 33, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (GuardWindow == XCB_NONE || client->window != GuardWindow || client->type != type_) return false;
        // Queued, so that the handler runs later from the event loop and not in the middle of
        // native event handling.
        QMetaObject::invokeMethod(qApp, raise_, Qt::QueuedConnection);
        return true;
    }

private:
    xcb_atom_t type_;
    std::function<void()> raise_;
};

}  // namespace

// True means that the request was sent, not that a window came to the front.
bool askSelectionOwnerToRaise() {
    xcb_connection_t* c = connection();
    if (c == nullptr) return false;
    const xcb_atom_t guard = atomNamed(c, guardName());
    const xcb_atom_t type = atomNamed(c, RaiseName);
    if (guard == XCB_ATOM_NONE || type == XCB_ATOM_NONE) return false;
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, guard), nullptr);
    const xcb_window_t owner = r != nullptr ? r->owner : XCB_NONE;
    std::free(r);
    if (owner == XCB_NONE) return false;
    xcb_client_message_event_t event;
    // Clears the data fields as well, since all 32 bytes of the event are sent.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = owner;
    event.type = type;
    // No event mask: the event goes to the client that made the window.
    xcb_send_event(c, 0, owner, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb only buffers requests; without the flush a caller that exits next could leave this one
    // unsent.
    xcb_flush(c);
    return xcb_connection_has_error(c) == 0;
}

void onRaiseRequest(std::function<void()> raise) {
    xcb_connection_t* c = connection();
    if (c == nullptr || GuardWindow == XCB_NONE) return;
    const xcb_atom_t type = atomNamed(c, RaiseName);
    if (type == XCB_ATOM_NONE) return;
    static RaiseFilter* filter = nullptr;
    // The first handler stays for the life of the process; later calls change nothing.
    if (filter != nullptr) return;
    filter = new RaiseFilter(type, std::move(raise));
    qApp->installNativeEventFilter(filter);
}

GuardLock claimDisplaySelection() {
    xcb_connection_t* c = connection();
    if (c == nullptr) return GuardLock::Unusable;
    const xcb_atom_t atom = atomNamed(c, guardName());
    if (atom == XCB_ATOM_NONE) return GuardLock::Unusable;

    // The owner: a window of our own that is never mapped.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen == nullptr) return GuardLock::Unusable;
    // A selection needs a window as its owner, so this one is made before it is known whether the
    // claim succeeds.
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
    // The first copy finds no owner, sets its window and reads it back: Held. A second copy finds
    // that window, sets nothing and reads a foreign owner: Taken. Nothing may return between the
    // grab and the ungrab.
    const xcb_window_t before = ownerOf();
    if (before == XCB_NONE) xcb_set_selection_owner(c, window, atom, XCB_CURRENT_TIME);
    const xcb_window_t after = ownerOf();
    xcb_ungrab_server(c);
    // Sends the buffered ungrab at once, as other clients are held up until the server gets it.
    xcb_flush(c);
    if (after == window) {
        GuardWindow = window;
        return GuardLock::Held;
    }
    // Only the window that holds the selection may live on; destroying that one would give the
    // selection up.
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return after != XCB_NONE ? GuardLock::Taken : GuardLock::Unusable;
}

}  // namespace quillo
