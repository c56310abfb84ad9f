#include "platform/screen_lock.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/xcb_support.h"

namespace quillo {

namespace {

template <typename T>
using Reply = XcbReply<T>;

xcb_connection_t* qtConnection() { return qtXcbConnection(); }

// The root of the screen $DISPLAY names (the one Qt opened).
xcb_window_t rootOf(xcb_connection_t* c) {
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
        Reply<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr));
        if (r != nullptr) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                result.emplace_back(it.data->x, it.data->y, it.data->width, it.data->height);
            }
        }
    }
    if (result.empty()) result.push_back(rootRect(c, root));
    return result;
}

// The window's top-level ancestor: the child of the root that holds it (its
// frame, where a window manager put one around it).
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t w, xcb_window_t root) {
    while (w != XCB_NONE && w != root) {
        Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (t == nullptr) return XCB_NONE;
        if (t->parent == root) return w;
        w = t->parent;
    }
    return XCB_NONE;
}

// The window system's pels for a rectangle in Qt's coordinates and back.
QRect toQt(const QRect& r, qreal ratio) {
    if (ratio == 1.0) return r;
    return QRect(qRound(r.x() / ratio), qRound(r.y() / ratio), qRound(r.width() / ratio), qRound(r.height() / ratio));
}

bool ownWindow(xcb_window_t w) {
    for (const QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() != nullptr && window->winId() == w) return true;
    }
    return false;
}

const char* grabStatusName(std::uint8_t status) {
    switch (status) {
    case XCB_GRAB_STATUS_ALREADY_GRABBED: return "AlreadyGrabbed";
    case XCB_GRAB_STATUS_FROZEN: return "Frozen";
    case XCB_GRAB_STATUS_NOT_VIEWABLE: return "NotViewable";
    case XCB_GRAB_STATUS_INVALID_TIME: return "InvalidTime";
    default: return "no reply";
    }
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
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    if (g == nullptr || (g->depth != 24 && g->depth != 32)) return {};
    bool pels32 = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f)) {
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
    const int stride = area.width() * 4;
    if (xcb_get_image_data_length(image.get()) < stride * area.height()) return {};
    QImage result(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(data + y * stride);
        auto* to = reinterpret_cast<quint32*>(result.scanLine(y));
        for (int x = 0; x < area.width(); ++x) to[x] = from[x] | 0xff000000u;
    }
    return result;
}

bool FullScreenSessionCheck() {
    xcb_connection_t* c = qtConnection();
    if (c == nullptr) return false;
    const xcb_window_t root = rootOf(c);

    // The active window as the window manager names it; without one, the
    // top-level window that holds the input focus.
    xcb_window_t active = XCB_NONE;
    const xcb_atom_t activeAtom = atomNamed(c, "_NET_ACTIVE_WINDOW");
    if (activeAtom != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr));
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
    if (active == XCB_NONE || active == root || ownWindow(active)) return false;

    const xcb_atom_t stateAtom = atomNamed(c, "_NET_WM_STATE");
    const xcb_atom_t fullAtom = atomNamed(c, "_NET_WM_STATE_FULLSCREEN");
    if (stateAtom != XCB_ATOM_NONE && fullAtom != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> p(xcb_get_property_reply(
            c, xcb_get_property(c, 0, active, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (p != nullptr && p->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(p.get()));
            const int count = xcb_get_property_value_length(p.get()) / 4;
            if (std::find(atoms, atoms + count, fullAtom) != atoms + count) return true;
        }
    }

    // By its size: the window's own area (not its frame: a maximised
    // window's frame fills its monitor too) covers a whole monitor.
    Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, active), nullptr));
    Reply<xcb_translate_coordinates_reply_t> t(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, active, root, 0, 0), nullptr));
    if (g == nullptr || t == nullptr) return false;
    const QRect area(t->dst_x, t->dst_y, g->width, g->height);
    const std::vector<QRect> all = monitors(c, root);
    return std::any_of(all.begin(), all.end(), [&](const QRect& m) { return area.contains(m); });
}

void prepareCoverWindow(QWidget* cover) {
    const Qt::WindowFlags type = cover->windowFlags() & Qt::WindowType_Mask;
    cover->setWindowFlags((type == Qt::Widget ? Qt::Window : type) | Qt::FramelessWindowHint |
                          Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    cover->setWindowTitle(QStringLiteral("Quillo! - Screen Saver"));
    cover->setCursor(Qt::BlankCursor);
    cover->setGeometry(toQt(wholeScreen(), cover->devicePixelRatioF()));
}

void preparePromptWindow(QWidget* prompt) {
    // Not managed, so it stacks and takes the focus by itself with or
    // without a window manager (one would stack it below the cover, which
    // it does not manage); frameless, so it centres as the window it is.
    prompt->setWindowFlags((prompt->windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint |
                           Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
}

namespace {

// Tells when the keyboard grab has ended on Qt's connection without the
// lock's doing: a popup (a context menu of the prompt's entry field) grabs
// the keyboard and the pointer for itself through Qt and ungrabs both when
// it closes, which ends the lock's grabs too. The server reports the end of
// a keyboard grab with focus events of mode Ungrab.
class UngrabWatch final : public QAbstractNativeEventFilter {
public:
    explicit UngrabWatch(std::function<void()> ended) : ended_(std::move(ended)) {}
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return false;
        if (static_cast<const xcb_focus_in_event_t*>(message)->mode == XCB_NOTIFY_MODE_UNGRAB) ended_();
        return false;
    }

private:
    std::function<void()> ended_;
};

}  // namespace

// What the lock holds. The keyboard and the pointer are grabbed on Qt's
// connection, on the cover's window, without owner events: the server
// reports every key and button to the cover and to no other window, of any
// program. Inside the program the keys go on to the prompt while it is up
// (see ScreenLock::eventFilter). A connection of its own, read by a thread,
// watches the root: whatever maps or restacks above the cover is put below
// it again, and a change of the screen's size moves the cover over it, both
// without waiting for the GUI thread.
struct ScreenLock::State {
    QPointer<QWidget> cover;
    QPointer<QWidget> prompt;
    xcb_connection_t* qt = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_window_t coverId = XCB_NONE;
    xcb_cursor_t blank = XCB_NONE;
    bool keyboard = false;  // grab held
    bool pointer = false;
    bool keyboardReported = false;  // "held by another program" said
    bool pointerReported = false;
    bool locked = false;
    bool constructed = false;  // no signal before anyone could connect to it
    QTimer retry;
    QRect screen;

    // The watching connection and its thread; the pipe wakes the thread, to
    // restack at once or, with `ending` set, to end.
    xcb_connection_t* watch = nullptr;
    xcb_window_t watchRoot = XCB_NONE;
    std::uint8_t randrEvent = 0;
    bool randr = false;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::atomic<xcb_window_t> promptId{XCB_NONE};
    std::atomic<bool> ending{false};
    std::unique_ptr<UngrabWatch> ungrabWatch;
};

namespace {

xcb_cursor_t makeBlankCursor(xcb_connection_t* c, xcb_window_t root) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, root, 1, 1);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t zero = 0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &zero);
    const xcb_rectangle_t all{0, 0, 1, 1};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const xcb_cursor_t cursor = xcb_generate_id(c);
    xcb_create_cursor(c, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    return cursor;
}

// Puts the cover on top of the stack and the prompt (when there is one)
// right above it, unless they are there already. On the watching
// connection; the cover is not managed, so the restack goes straight to the
// server.
// Keeps the server's keyboard focus on the prompt while it is up, else on
// the cover. Any client may move the focus (a program raising itself, a
// window manager focusing a new window); under the grab no key reaches that
// window, but Qt then hands the keys to no window of the program either, and
// the prompt could not be answered.
void holdFocus(xcb_connection_t* c, xcb_window_t cover, xcb_window_t prompt) {
    Reply<xcb_get_input_focus_reply_t> f(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (f == nullptr) return;
    const xcb_window_t target = prompt != XCB_NONE ? prompt : cover;
    if (f->focus == target) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
}

void restack(xcb_connection_t* c, xcb_window_t root, xcb_window_t cover, xcb_window_t prompt) {
    if (prompt != XCB_NONE) prompt = topLevelOf(c, prompt, root);
    Reply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (t == nullptr) return;
    const xcb_window_t* children = xcb_query_tree_children(t.get());
    const int n = xcb_query_tree_children_length(t.get());
    const bool inPlace = prompt != XCB_NONE ? n >= 2 && children[n - 1] == prompt && children[n - 2] == cover
                                            : n >= 1 && children[n - 1] == cover;
    if (inPlace) return;
    const std::uint32_t top = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, cover, XCB_CONFIG_WINDOW_STACK_MODE, &top);
    if (prompt != XCB_NONE) {
        const std::uint32_t above[] = {cover, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, prompt, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, above);
    }
    xcb_flush(c);
}

}  // namespace

ScreenLock::ScreenLock(QWidget* cover) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.cover = cover;
    s.qt = qtConnection();
    if (s.qt == nullptr || cover == nullptr) {
        std::fprintf(stderr, "Quillo!: no X11 connection; the screen cannot be locked\n");
        return;
    }
    s.root = rootOf(s.qt);
    s.coverId = static_cast<xcb_window_t>(cover->winId());
    s.blank = makeBlankCursor(s.qt, s.root);
    s.screen = rootRect(s.qt, s.root);

    // Another window of the program that becomes active while the lock
    // holds (an alert shown meanwhile, or the cover itself while the prompt
    // is up, as a grab taken again makes it) hands the activation back, so
    // that Qt gives the keys to the cover or the prompt itself. Before
    // passTo a dialog of the cover (the prompt coming up) may take it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        State& st = *state_;
        if (now == nullptr || st.cover == nullptr) return;
        const bool prompting = st.prompt != nullptr && st.prompt->isVisible();
        QWidget* target = prompting ? st.prompt.data() : st.cover.data();
        if (!target->isVisible() || mayHaveKeys(now)) return;
        if (!prompting && isDialogOfCover(now)) return;
        giveFocus(target);
    });

    s.retry.setInterval(100);
    connect(&s.retry, &QTimer::timeout, this, [this] { tryGrabs(); });
    s.ungrabWatch = std::make_unique<UngrabWatch>([this] {
        // Both are asked for again: Qt ends the pointer grab together with
        // the keyboard's, and a grab still held is only confirmed.
        QMetaObject::invokeMethod(this, [this] { tryGrabs(true); }, Qt::QueuedConnection);
    });
    qApp->installNativeEventFilter(s.ungrabWatch.get());
    qApp->installEventFilter(this);

    // The watcher.
    s.watch = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s.watch) != 0 || pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "Quillo!: no second X11 connection; the screen saver cannot keep itself on top\n");
        xcb_disconnect(s.watch);
        s.watch = nullptr;
    } else {
        s.watchRoot = rootOf(s.watch);
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(s.watch, s.watchRoot, XCB_CW_EVENT_MASK, &mask);
        const xcb_query_extension_reply_t* randr = xcb_get_extension_data(s.watch, &xcb_randr_id);
        if (randr != nullptr && randr->present) {
            s.randr = true;
            s.randrEvent = randr->first_event;
            xcb_randr_select_input(s.watch, s.watchRoot, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
        }
        const std::uint32_t focus = XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(s.watch, s.coverId, XCB_CW_EVENT_MASK, &focus);
        restack(s.watch, s.watchRoot, s.coverId, XCB_NONE);
        xcb_flush(s.watch);
        s.thread = std::thread([this] { watchLoop(); });
    }
    giveFocus(cover);

    tryGrabs();
    s.constructed = true;
}

ScreenLock::~ScreenLock() {
    State& s = *state_;
    if (s.watch != nullptr) {
        s.ending = true;
        wakeWatcher();
        s.thread.join();
        xcb_disconnect(s.watch);
        close(s.wake[0]);
        close(s.wake[1]);
    }
    if (s.qt == nullptr) return;
    qApp->removeEventFilter(this);
    qApp->removeNativeEventFilter(s.ungrabWatch.get());
    if (s.keyboard) xcb_ungrab_keyboard(s.qt, XCB_CURRENT_TIME);
    if (s.pointer) xcb_ungrab_pointer(s.qt, XCB_CURRENT_TIME);
    if (s.blank != XCB_NONE) xcb_free_cursor(s.qt, s.blank);
    xcb_flush(s.qt);
}

bool ScreenLock::locked() const { return state_->locked; }

void ScreenLock::passTo(QWidget* prompt) {
    State& s = *state_;
    s.prompt = prompt;
    if (prompt == nullptr || s.qt == nullptr) return;
    s.promptId = static_cast<xcb_window_t>(prompt->winId());
    giveFocus(prompt);
    wakeWatcher();
}

void ScreenLock::takeBack() {
    State& s = *state_;
    s.prompt = nullptr;
    s.promptId = XCB_NONE;
    if (s.cover != nullptr && s.qt != nullptr) giveFocus(s.cover);
    wakeWatcher();
}

// The window that gets the keys now (the prompt while it is up, else the
// cover), or a popup opened from it (the entry field's context menu).
bool ScreenLock::mayHaveKeys(QWindow* window) const {
    const State& s = *state_;
    QWidget* target = s.prompt != nullptr && s.prompt->isVisible() ? s.prompt.data() : s.cover.data();
    if (target == nullptr || window == nullptr) return false;
    for (QWindow* w = window; w != nullptr; w = w->type() == Qt::Popup ? w->transientParent() : nullptr) {
        if (w == target->windowHandle()) return true;
    }
    return false;
}

// A dialog opened on the cover (the prompt before passTo).
bool ScreenLock::isDialogOfCover(QWindow* window) const {
    const State& s = *state_;
    for (QWindow* w = window->transientParent(); w != nullptr; w = w->transientParent()) {
        if (s.cover != nullptr && w == s.cover->windowHandle()) return true;
    }
    return false;
}

// Qt's activation sends the time of the last event Qt saw, which the server
// ignores once a grab has moved the focus later; so the focus is also set
// for the present time, on the watching connection, where a window not yet
// mapped gives an error nobody reports (Qt's activation waits for the map).
void ScreenLock::giveFocus(QWidget* window) {
    State& s = *state_;
    window->activateWindow();
    xcb_connection_t* c = s.watch != nullptr ? s.watch : s.qt;
    if (c == s.qt && !window->isVisible()) return;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()), XCB_CURRENT_TIME);
    xcb_flush(c);
}

void ScreenLock::wakeWatcher() {
    if (state_->watch == nullptr) return;
    // A full pipe wakes the thread as well.
    const char now = 1;
    (void)!write(state_->wake[1], &now, 1);
}

void ScreenLock::tryGrabs(bool again) {
    State& s = *state_;
    if (s.qt == nullptr || s.cover == nullptr) return;
    if (!s.keyboard || again) {
        Reply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
            s.qt,
            xcb_grab_keyboard(s.qt, 0, s.coverId, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr));
        const std::uint8_t status = r != nullptr ? r->status : 0xff;
        s.keyboard = status == XCB_GRAB_STATUS_SUCCESS;
        // The grab moves Qt's idea of the focus to the cover, while the
        // server's stays where it was: the prompt, while it is up, gets it
        // back by a move of the focus Qt sees.
        if (s.keyboard && s.prompt != nullptr && s.prompt->isVisible()) {
            giveFocus(s.cover);
            giveFocus(s.prompt);
        }
        if (!s.keyboard && !s.keyboardReported &&
            (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN)) {
            std::fprintf(stderr,
                         "Quillo!: the keyboard is held by another program (%s); the screen is not locked, "
                         "the screen saver keeps trying\n",
                         grabStatusName(status));
            s.keyboardReported = true;
        }
    }
    if (!s.pointer || again) {
        const std::uint16_t events =
            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
        Reply<xcb_grab_pointer_reply_t> r(xcb_grab_pointer_reply(
            s.qt,
            xcb_grab_pointer(s.qt, 0, s.coverId, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, s.blank,
                             XCB_CURRENT_TIME),
            nullptr));
        const std::uint8_t status = r != nullptr ? r->status : 0xff;
        s.pointer = status == XCB_GRAB_STATUS_SUCCESS;
        if (!s.pointer && !s.pointerReported &&
            (status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN)) {
            std::fprintf(stderr,
                         "Quillo!: the pointer is held by another program (%s); the screen is not locked, "
                         "the screen saver keeps trying\n",
                         grabStatusName(status));
            s.pointerReported = true;
        }
    }
    const bool now = s.keyboard && s.pointer;
    if (now) {
        s.retry.stop();
    } else if (!s.retry.isActive()) {
        s.retry.start();
    }
    if (now == s.locked) return;
    s.locked = now;
    if (now && (s.keyboardReported || s.pointerReported)) {
        std::fprintf(stderr, "Quillo!: the keyboard and the pointer are grabbed now; the screen is locked\n");
        s.keyboardReported = s.pointerReported = false;
    }
    if (s.constructed) emit lockChanged(now);
}

// The cover was unmapped: the server has ended both grabs with it.
void ScreenLock::grabsLost() {
    State& s = *state_;
    s.keyboard = s.pointer = false;
    if (s.locked) {
        s.locked = false;
        emit lockChanged(false);
    }
    if (!s.retry.isActive()) s.retry.start();
}

void ScreenLock::followScreen(const QRect& screen) {
    State& s = *state_;
    if (s.cover != nullptr) s.cover->setGeometry(toQt(screen, s.cover->devicePixelRatioF()));
    if (screen == s.screen) return;
    s.screen = screen;
    emit screenChanged(screen);
}

void ScreenLock::watchLoop() {
    State& s = *state_;
    xcb_connection_t* c = s.watch;
    QRect size = rootRect(c, s.watchRoot);
    xcb_window_t watchedPrompt = XCB_NONE;  // its focus changes selected
    // After the focus was taken back, it is looked at a few times more: a
    // window manager answering another program's request may set it again
    // after the lock's own move, without a change the lock is told of.
    int focusLooks = 0;
    for (;;) {
        bool check = false;
        bool resized = false;
        bool focus = false;
        const xcb_window_t prompt = s.promptId.load();
        if (prompt != watchedPrompt) {
            if (prompt != XCB_NONE) {
                const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE;
                xcb_change_window_attributes(c, prompt, XCB_CW_EVENT_MASK, &mask);
            }
            watchedPrompt = prompt;
            focus = true;
        }
        while (Reply<xcb_generic_event_t> e{xcb_poll_for_event(c)}) {
            const std::uint8_t type = e->response_type & 0x7f;
            if (s.randr && type == s.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
                resized = true;
                continue;
            }
            switch (type) {
            case XCB_MAP_NOTIFY: {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e.get());
                if (m->window == s.coverId) {
                    QMetaObject::invokeMethod(this, [this] { tryGrabs(); }, Qt::QueuedConnection);
                }
                check = true;
                break;
            }
            case XCB_UNMAP_NOTIFY: {
                const auto* u = reinterpret_cast<const xcb_unmap_notify_event_t*>(e.get());
                if (u->window == s.coverId) {
                    QMetaObject::invokeMethod(this, [this] { grabsLost(); }, Qt::QueuedConnection);
                }
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto* n = reinterpret_cast<const xcb_configure_notify_event_t*>(e.get());
                if (n->window == s.watchRoot) {
                    resized = true;
                } else {
                    check = true;
                }
                break;
            }
            case XCB_CIRCULATE_NOTIFY:
            case XCB_REPARENT_NOTIFY: check = true; break;
            case XCB_FOCUS_OUT: {
                // To a window within it, or the grab's own moves, are fine.
                const auto* f = reinterpret_cast<const xcb_focus_out_event_t*>(e.get());
                if (f->detail != XCB_NOTIFY_DETAIL_INFERIOR && f->mode != XCB_NOTIFY_MODE_GRAB &&
                    f->mode != XCB_NOTIFY_MODE_UNGRAB)
                    focus = true;
                break;
            }
            default: break;  // errors of a restack on a window gone meanwhile, and the rest
            }
        }
        if (resized) {
            const QRect now = rootRect(c, s.watchRoot);
            if (!now.isEmpty() && now != size) {
                size = now;
                const std::uint32_t place[] = {0, 0, static_cast<std::uint32_t>(now.width()),
                                               static_cast<std::uint32_t>(now.height())};
                xcb_configure_window(c, s.coverId,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     place);
                QMetaObject::invokeMethod(this, [this, now] { followScreen(now); }, Qt::QueuedConnection);
            }
            check = true;
        }
        if (check) restack(c, s.watchRoot, s.coverId, s.promptId.load());
        if (focus) focusLooks = 5;
        if (focusLooks > 0) holdFocus(c, s.coverId, s.promptId.load());
        xcb_flush(c);
        if (xcb_connection_has_error(c) != 0) return;

        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {s.wake[0], POLLIN, 0}};
        const int ready = poll(fds, 2, focusLooks > 0 ? 60 : -1);
        if (focusLooks > 0) --focusLooks;
        if (ready <= 0) continue;
        if (fds[1].revents & POLLIN) {
            char got[64];
            while (read(s.wake[0], got, sizeof got) > 0) {
            }
            if (s.ending) return;
            restack(c, s.watchRoot, s.coverId, s.promptId.load());
        }
    }
}

// While the lock holds, a key goes to the cover, or to the prompt while it
// is up, and to no other window of the program: Qt hands a key to the
// window it holds active, which may be a window behind the cover (the main
// window, an alert that came up meanwhile). Shortcuts of those windows do
// not fire either.
bool ScreenLock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
        type != QEvent::Shortcut) {
        return false;
    }
    State& s = *state_;
    QWidget* target = s.prompt != nullptr && s.prompt->isVisible() ? s.prompt.data() : s.cover.data();
    QWindow* targetWindow = target != nullptr ? target->windowHandle() : nullptr;
    if (targetWindow == nullptr) return false;
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        if (!watched->isWindowType() || mayHaveKeys(static_cast<QWindow*>(watched))) return false;
        QCoreApplication::sendEvent(targetWindow, event);
        return true;
    }
    // A shortcut of another window is dropped with its key: Qt looks for
    // shortcuts in the window it holds active before the key is handed on.
    // The window a shortcut (or its override test) belongs to: the
    // widget's, the shortcut's widget's, or for one of no widget (an
    // application-wide action) the active one.
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) widget = qobject_cast<QWidget*>(watched->parent());
    QWindow* of = widget != nullptr           ? widget->window()->windowHandle()
                  : watched->isWindowType() ? static_cast<QWindow*>(watched)
                                            : QGuiApplication::focusWindow();
    if (of == targetWindow || (of != nullptr && mayHaveKeys(of))) return false;
    if (type == QEvent::ShortcutOverride) event->accept();  // the widget's own key: no shortcut is looked for
    return true;
}

}  // namespace quillo
