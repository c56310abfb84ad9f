#include "platform/screen.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/x11_screen.h"

namespace quillo {

int ScreenWidth = 0;
int ScreenHeight = 0;
int DeepColour = 0;

ScreenFactsSource systemScreenFacts() {
    ScreenFactsSource source;
    source.primaryScreen = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? ScreenSize{screen->geometry().width(), screen->geometry().height()}
                                 : ScreenSize{};
    };
    // Asked anew: the root grows and shrinks with RandR.
    source.rootWindow = [] {
        const QRect root = wholeScreen();
        return ScreenSize{root.width(), root.height()};
    };
    source.depth = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->depth() : 0;
    };
    return source;
}

void readScreenFacts(const ScreenFactsSource& source) {
    ScreenSize size = source.primaryScreen();
    // With no monitor reported (every output switched off, a lid closed) Qt
    // gives an empty screen; the root window still has the desktop's size,
    // and the corners and the pointer's jump are counted on it.
    if (size.width <= 0 || size.height <= 0) size = source.rootWindow();
    if (size.width <= 0 || size.height <= 0) return;  // nothing known: the facts stay
    ScreenWidth = size.width;
    ScreenHeight = size.height;
    const int depth = source.depth();
    if (depth > 0) DeepColour = depth > 8 ? 1 : 0;
}

namespace {

// The facts are read at start; a helper used before that reads them itself.
void ensureScreenFacts() {
    if (ScreenWidth == 0 && ScreenHeight == 0) readScreenFacts();
}

// Top-left corner of the primary screen in Qt's coordinates.
QPoint screenOrigin() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().topLeft() : QPoint();
}

}  // namespace

PointerPel pointerPel() {
    ensureScreenFacts();
    const QPoint pos = QCursor::pos();
    const QPoint origin = screenOrigin();
    return {pos.x() - origin.x(), origin.y() + ScreenHeight - 1 - pos.y()};
}

void movePointerTo(PointerPel pel) {
    ensureScreenFacts();
    const QPoint origin = screenOrigin();
    QCursor::setPos(origin.x() + pel.x, origin.y() + ScreenHeight - 1 - pel.y);
}

namespace {

bool isFramedWindow(const QWidget* w) {
    return w->isWindow() && !(w->windowFlags() & Qt::FramelessWindowHint);
}

// The margins the window system reports for a shown window. Under X11 they
// stay empty until the window manager has reparented the window.
QMargins reportedMargins(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    if (handle == nullptr || handle->handle() == nullptr || !w->isVisible()) return {};
    return handle->frameMargins();
}

// The frame around the client area. While a window's own frame is not known
// yet (not shown, or not yet framed by the window manager), another shown
// window with a title bar tells what the window manager puts around it.
QMargins frameMargins(const QWidget* w) {
    if (!isFramedWindow(w)) return {};
    QMargins margins = reportedMargins(w);
    if (!margins.isNull()) return margins;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == w || !isFramedWindow(other)) continue;
        margins = reportedMargins(other);
        if (!margins.isNull()) return margins;
    }
    return {};
}

// The whole frame in Qt's coordinates (y downwards from the top).
QRect frameRect(const QWidget* w) { return w->geometry().marginsAdded(frameMargins(w)); }

// Puts the client area where `margins` put it for a frame at x, y; the window
// system then draws the frame around it.
void placeFrame(QWidget* window, int x, int y, const QMargins& margins) {
    const QPoint origin = screenOrigin();
    const int left = origin.x() + x + margins.left();
    const int top = origin.y() + ScreenHeight - y - margins.bottom() - window->height();
    window->setGeometry(left, top, window->width(), window->height());
}

// A place asked for before the window's own frame was known: once the window
// system reports the frame, the window is placed again if the frame turned
// out different from the one assumed.
class PendingPlace final : public QObject {
public:
    static constexpr const char* Name = "quillo-pending-frame-place";

    explicit PendingPlace(QWidget* window) : QObject(window), window_(window) {
        setObjectName(Name);
        window->installEventFilter(this);
    }

    static PendingPlace* of(QWidget* window) {
        return dynamic_cast<PendingPlace*>(window->findChild<QObject*>(Name, Qt::FindDirectChildrenOnly));
    }

    int x = 0;
    int y = 0;
    QMargins assumed;
    // A restored place, clamped again for the real frame once it is known.
    WindowPos* clampInto = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != window_ || checking_) return false;
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
        case QEvent::WindowActivate: check(); break;
        default: break;
        }
        return false;
    }

private:
    void check() {
        if (reportedMargins(window_).isNull()) return;
        // Placed outside the event being delivered; a newer place asked for
        // in between replaces this one (deleting it cancels the timer).
        checking_ = true;
        QTimer::singleShot(0, this, [this] {
            const QMargins real = reportedMargins(window_);
            bool moved = false;
            if (clampInto != nullptr) {
                clampWindowPos(*clampInto, window_->width() + real.left() + real.right(),
                               window_->height() + real.top() + real.bottom(), ScreenWidth, ScreenHeight);
                moved = clampInto->x != x || clampInto->y != y;
                x = clampInto->x;
                y = clampInto->y;
            }
            if (real != assumed || moved) placeFrame(window_, x, y, real);
            delete this;
        });
    }

    QWidget* window_;
    bool checking_ = false;
};

}  // namespace

int frameX(const QWidget* window) {
    ensureScreenFacts();
    return frameRect(window).left() - screenOrigin().x();
}

int frameY(const QWidget* window) {
    ensureScreenFacts();
    const QRect frame = frameRect(window);
    return screenOrigin().y() + ScreenHeight - (frame.top() + frame.height());
}

int frameWidth(const QWidget* window) { return frameRect(window).width(); }

int frameHeight(const QWidget* window) { return frameRect(window).height(); }

void moveFrameTo(QWidget* window, int x, int y) {
    ensureScreenFacts();
    const QMargins margins = frameMargins(window);
    PendingPlace* pending = PendingPlace::of(window);
    if (!isFramedWindow(window) || !reportedMargins(window).isNull()) {
        delete pending;  // the frame is known: this place is final
    } else {
        if (pending == nullptr) pending = new PendingPlace(window);
        pending->x = x;
        pending->y = y;
        pending->assumed = margins;
        pending->clampInto = nullptr;
    }
    placeFrame(window, x, y, margins);
}

void restoreWindowPos(QWidget* window, WindowPos& pos) {
    ensureScreenFacts();
    clampWindowPos(pos, frameWidth(window), frameHeight(window), ScreenWidth, ScreenHeight);
    moveFrameTo(window, pos.x, pos.y);
    // Before the window is framed its title bar is not counted yet.
    if (PendingPlace* pending = PendingPlace::of(window)) pending->clampInto = &pos;
}

void storeWindowPos(const QWidget* window, WindowPos& pos) {
    pos = WindowPos{};
    pos.x = frameX(window);
    pos.y = frameY(window);
    pos.cx = frameWidth(window);
    pos.cy = frameHeight(window);
}

}  // namespace quillo
