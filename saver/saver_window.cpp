#include "saver/saver_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "core/message.h"
#include "dialogs/password_dialog.h"
#include "platform/lock_process.h"
#include "platform/message_box.h"
#include "platform/modal_gate.h"
#include "platform/screen.h"
#include "platform/x11_paint.h"
#include "platform/x11_screen.h"
#include "saver/animation.h"
#include "saver/presentation.h"
#include "saver/saver_choice.h"
#include "saver/saver_state.h"
#include "saver/text_mask.h"

namespace quillo {

WindowPos SavedMainWindowPos;

// What the window and the animation's thread share for one run. The thread
// holds it too, so an animation left to finish on its own still has it.
struct SaverRun {
    SaverRun(int width, int height, bool deep) : canvas(width, height, deep) {}

    Canvas canvas;
    std::unique_ptr<Animation> animation;
    SaverContext context;
    std::atomic<bool> stop{false};
    std::mutex wakeLock;
    std::condition_variable wake;  // the pause between steps ends early
    std::condition_variable done;
    bool finished = false;         // under wakeLock
    // Flying: where the main window's picture stands, lower left, canvas
    // coordinates.
    std::atomic<int> spriteX{0};
    std::atomic<int> spriteY{0};
    std::atomic<bool> spriteShown{false};
    // The window, while it presents the canvas: told when the canvas turns
    // dirty, so the presentation sleeps while nothing changes.
    std::mutex presenterLock;
    SaverWindow* presenter = nullptr;  // under presenterLock
};

namespace {

// The picture's window, inside the lock's cover (which has the template's
// title "Quillo! - Screen Saver").
constexpr Text SaverWindowTitle{"Quillo! - Screen Saver picture", "Quillo! - Screen Saver picture"};

// The presentation's pace: the display's.
constexpr int PresentIntervalMs = 16;

// The animation that shows the main window moving over the desktop.
constexpr int FlyingSaver = 2;

void animate(std::shared_ptr<SaverRun> run) {
    if (run->animation) {
        run->animation->start(run->canvas, run->context);
        while (!run->stop.load()) {
            const std::chrono::microseconds pause = run->animation->step(run->canvas);
            std::unique_lock<std::mutex> hold(run->wakeLock);
            run->wake.wait_for(hold, pause, [&run] { return run->stop.load(); });
        }
        run->animation->end();
    }
    std::lock_guard<std::mutex> hold(run->wakeLock);
    run->finished = true;
    run->done.notify_all();
}

// The glyphs of the window's font, drawn once per font rather than at every
// start of the saver (on the GUI thread only).
std::function<TextMask(const std::string&)> textMaskerFor(const QFont& font) {
    static QString drawnFor;
    static std::function<TextMask(const std::string&)> masker;
    if (!masker || font.key() != drawnFor) {
        masker = makeTextMasker(font);
        drawnFor = font.key();
    }
    return masker;
}

// The frame's place on the whole screen.
QRect frameOf(const QWidget* window) { return window->frameGeometry(); }

}  // namespace

SaverWindow::SaverWindow(const AnimationEntry* entry, QWidget* mainWindow)
    : QWidget(nullptr), entry_(entry), mainWindow_(mainWindow) {
    setWindowTitle(QString::fromUtf8(pick(SaverWindowTitle, AppSettings.language)));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    // Inside the cover: no frame, nothing for a window manager, no focus (the
    // lock holds the keyboard and the pointer).
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setCursor(Qt::BlankCursor);
    presentTimer_.setInterval(PresentIntervalMs);
    connect(&presentTimer_, &QTimer::timeout, this, [this] {
        if (!present()) presentTimer_.stop();
    });
}

SaverWindow::~SaverWindow() {
    if (!ended_) endWithProgram();
}

QRect SaverWindow::widgetRect(int x, int y, int cx, int cy) const {
    return {x, whole_.height() - y - cy, cx, cy};
}

void SaverWindow::openSaver() {
    // A menu left open would keep the pointer for itself.
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    readScreenFacts();
    whole_ = wholeScreen();
    if (whole_.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
        whole_ = QGuiApplication::primaryScreen()->virtualGeometry();
    const AnimationEntry* entry = entry_;
    flying_ = entry != nullptr && entry->surface == SaverSurface::Desktop && entry->number == FlyingSaver;

    // The main window's place, in the canvas's coordinates.
    if (mainWindow_ != nullptr) {
        const QRect frame = frameOf(mainWindow_);
        SavedMainWindowPos = {};
        SavedMainWindowPos.x = frame.x() - whole_.x();
        SavedMainWindowPos.y = whole_.y() + whole_.height() - (frame.y() + frame.height());
        SavedMainWindowPos.cx = frame.width();
        SavedMainWindowPos.cy = frame.height();
    }

    run_ = std::make_shared<SaverRun>(whole_.width(), whole_.height(), DeepColour == 1);
    run_->presenter = this;
    run_->canvas.setDirtyHook([run = run_.get()] {
        // On the animation's thread, with the canvas locked.
        std::lock_guard<std::mutex> hold(run->presenterLock);
        if (SaverWindow* window = run->presenter)
            QMetaObject::invokeMethod(window, [window] { window->presentSoon(); }, Qt::QueuedConnection);
    });
    if (entry != nullptr && entry->surface == SaverSurface::Desktop) {
        // Flying shows the main window's picture moving, not the window where
        // it stood: the picture of the screen is taken without it.
        if (flying_ && mainWindow_ != nullptr && mainWindow_->isVisible() && !mainWindow_->isMinimized()) {
            refreshMainWindowPicture();
            mainWindow_->hide();
            mainWindowHidden_ = true;
            // The windows below repaint the place it left.
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        const QImage shot = screenSnapshot().convertToFormat(QImage::Format_RGB32);
        if (!shot.isNull())
            run_->canvas.load(reinterpret_cast<const std::uint32_t*>(shot.constBits()), shot.width(), shot.height());
    }
    if (entry != nullptr) {
        run_->animation = entry->make();
        SaverContext& c = run_->context;
        c.screenWidth = whole_.width();
        c.screenHeight = whole_.height();
        c.deepColour = DeepColour == 1;
        c.settings = clampedSaverSettings(AppSettings, *entry);
        c.language = AppSettings.language;
        c.savedMainWindowPos = SavedMainWindowPos;
        std::weak_ptr<SaverRun> weak = run_;
        c.moveMainWindow = [weak](int x, int y) {
            if (auto run = weak.lock()) {
                run->spriteX = x;
                run->spriteY = y;
                run->spriteShown = true;
            }
        };
        c.showError = [](const Text& title, const Text& text) {
            // From the animation's thread: handed to the main thread, which
            // shows it once the lock has gone.
            showMessage(Owner(), pick(title, AppSettings.language), pick(text, AppSettings.language),
                        MessageButton::Ok);
        };
        c.textMask = textMaskerFor(font());
        c.stopRequested = [weak] {
            auto run = weak.lock();
            return !run || run->stop.load();
        };
    }
    if (flying_) {
        run_->spriteX = SavedMainWindowPos.x;
        run_->spriteY = SavedMainWindowPos.y;
        run_->spriteShown = mainWindowHidden_;
    }

    // The lock: it covers the screen and holds the input; the picture comes
    // into its cover once it is up.
    LockStart start;
    start.language = AppSettings.language;
    start.desktop = entry != nullptr && entry->surface == SaverSurface::Desktop;
    start.password = AppSettings.passwordEnabled == 1;
    start.stored = AppSettings.password;
    lock_ = startLock(start);
    if (!lock_) {
        std::fprintf(stderr, "Quillo!: without its lock the screen saver does not start\n");
        endSaver();
        return;
    }
    connect(lock_.get(), &LockLink::ready, this, [this](quintptr stage) { showInCover(stage); });
    connect(lock_.get(), &LockLink::prompt, this, [this] {
        PasswordDialogMode = PasswordModeUnlock;
        parked_ = SaverState.load();
        SaverState = SaverUnlockPrompt;
        moveOutOfActivateCorner();
    });
    connect(lock_.get(), &LockLink::resume, this, [this] {
        PasswordDialogMode = PasswordModeNew;
        if (SaverState.load() == SaverUnlockPrompt) SaverState = parked_;
    });
    connect(lock_.get(), &LockLink::ended, this, [this] {
        PasswordDialogMode = PasswordModeNew;
        moveOutOfActivateCorner();
        endSaver();
    });
    connect(lock_.get(), &LockLink::died, this, [this] {
        std::fprintf(stderr, "Quillo!: the screen lock ended unexpectedly; the screen saver has ended\n");
        PasswordDialogMode = PasswordModeNew;
        endSaver();
    });
    // Newest of the program's modal windows: dialogs that would open while it
    // is up wait.
    setWindowModality(Qt::ApplicationModal);
    closeModalGate();
    PasswordDialogMode = PasswordModeNew;
    run_->stop = false;
}

void SaverWindow::showInCover(quintptr stage) {
    if (ended_ || shown_) return;
    shown_ = true;
    // Where the lock's window cannot be had (a platform without foreign
    // windows), the picture shows on its own, under the cover, which keeps
    // itself above every window.
    if (stage != 0) stage_ = QWindow::fromWinId(static_cast<WId>(stage));
    winId();
    if (stage_ != nullptr) windowHandle()->setParent(stage_);
    setGeometry(stage_ != nullptr ? QRect(0, 0, whole_.width(), whole_.height()) : whole_);
    startDrawingDirectly();
    show();
    // The animation starts once the window has shown the canvas as it
    // starts (a desktop saver's picture), so its first steps cannot keep the
    // first paint from the canvas and flash the cover black; at the latest
    // after FirstPaintWaitMs, should no paint come.
    QTimer::singleShot(FirstPaintWaitMs, this, [this] { startAnimation(); });
    presentTimer_.start();
    update();
}

void SaverWindow::startAnimation() {
    if (ended_ || animationStarted_ || !run_) return;
    animationStarted_ = true;
    thread_ = std::thread(animate, run_);
}

void SaverWindow::refreshMainWindowPicture() {
    if (mainWindow_ == nullptr) return;
    const QRect frame = frameOf(mainWindow_);
    const QRect client = mainWindow_->geometry();
    const QString title = mainWindow_->windowTitle();
    QPixmap picture(frame.size());
    QPainter p(&picture);
    const QPalette& pal = mainWindow_->palette();
    p.fillRect(picture.rect(), pal.color(QPalette::Dark));
    // The title bar, with the clock still running in it.
    int top = client.y() - frame.y();
    const int left = client.x() - frame.x();
    QFont font = mainWindow_->font();
    font.setBold(true);
    if (top < QFontMetrics(font).height() + 4) top = 0;  // no room: no window manager frame
    if (top > 0) {
        const QRect bar(left, left, frame.width() - 2 * left, top - left);
        p.fillRect(bar, pal.color(QPalette::Highlight));
        p.setPen(pal.color(QPalette::HighlightedText));
        p.setFont(font);
        p.drawText(bar, Qt::AlignCenter, title);
    }
    p.drawPixmap(left, top, mainWindow_->grab());
    p.end();
    mainWindowPicture_ = picture;
    pictureTitle_ = title;
    takeSpritePicture();
}

void SaverWindow::takeSpritePicture() {
    if (!paint_ || mainWindowPicture_.isNull()) return;
    QImage image = mainWindowPicture_.toImage().convertToFormat(QImage::Format_RGB32);
    // The canvas's pels: 0xRRGGBB, nothing above.
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] &= 0xFFFFFFu;
    }
    paint_->setSprite(reinterpret_cast<const std::uint32_t*>(image.constBits()), image.width(), image.height(),
                      static_cast<int>(image.bytesPerLine() / 4));
    spriteNew_ = true;
}

// Where the display takes the canvas's pels as they are (0xRRGGBB in 32
// bits), the window is drawn by xcb: a canvas of one colour goes as a fill,
// Flying's desktop and main window as pictures kept in the server, copied
// there at every step; only pels that changed travel. Elsewhere Qt draws it.
void SaverWindow::startDrawingDirectly() {
    // The window's pels are the canvas's one for one.
    if (!run_ || paint_ || devicePixelRatio() != 1) return;
    paint_ = X11Paint::forWindow(static_cast<std::uint32_t>(winId()), run_->canvas.width(), run_->canvas.height());
    if (!paint_) return;
    setAttribute(Qt::WA_PaintOnScreen);
    if (flying_) {
        // The backdrop starts as the canvas did, black; what was drawn on
        // the canvas since (the desktop's picture) is dirty and follows.
        paint_->fill(X11Paint::Surface::Backdrop, 0, 0, run_->canvas.width(), run_->canvas.height(), 0);
        takeSpritePicture();
    }
}

PelRect SaverWindow::spriteAt() const {
    if (!flying_ || !run_ || !run_->spriteShown || !paint_) return {};
    return {run_->spriteX, run_->spriteY, paint_->spriteWidth(), paint_->spriteHeight()};
}

QRect SaverWindow::spriteRect() const {
    if (!flying_ || !run_ || !run_->spriteShown) return {};
    return widgetRect(run_->spriteX, run_->spriteY, mainWindowPicture_.width(), mainWindowPicture_.height());
}

void SaverWindow::presentSoon() {
    if (!ended_ && !presentTimer_.isActive()) presentTimer_.start();
}

bool SaverWindow::present() {
    // Nothing is taken from the canvas before the picture is in the lock's
    // cover: what the canvas holds by then (a desktop saver's picture) is
    // presented whole once it shows.
    if (!run_ || !shown_) return false;
    if (paint_) return presentDirectly();
    QRegion changed;
    {
        std::unique_lock<std::mutex> hold(run_->canvas.lock(), std::try_to_lock);
        if (!hold.owns_lock()) return true;  // the next turn
        for (const PelRect& r : run_->canvas.takeDirty()) changed += widgetRect(r.x, r.y, r.cx, r.cy);
    }
    if (flying_ && mainWindow_ != nullptr && mainWindow_->windowTitle() != pictureTitle_) {
        refreshMainWindowPicture();
        changed += spriteRect();
    }
    if (flying_) {
        const QRect now = spriteRect();
        if (now != shownSprite_) {
            changed += shownSprite_;
            changed += now;
        }
    }
    if (!changed.isEmpty()) update(changed);
    // Flying's picture follows the main window's title; everything else
    // wakes the presentation through the canvas.
    return flying_ || !changed.isEmpty();
}

bool SaverWindow::presentDirectly() {
    PresentInput in;
    if (flying_) {
        if (mainWindow_ != nullptr && mainWindow_->windowTitle() != pictureTitle_) refreshMainWindowPicture();
        in.backdrop = true;
        in.spriteWas = drawnSprite_;
        in.spriteIs = spriteAt();
        in.spriteChanged = spriteNew_;
    }
    bool exposed = false, drawn = false;
    {
        std::unique_lock<std::mutex> hold(run_->canvas.lock(), std::try_to_lock);
        if (!hold.owns_lock()) return true;  // the next turn
        const Canvas& c = run_->canvas;
        in.changes = run_->canvas.takeChanges();
        exposed = !exposed_.empty();
        in.exposed = std::move(exposed_);
        exposed_.clear();
        const int w = c.width(), h = c.height();
        const X11Paint::Surface target = in.backdrop ? X11Paint::Surface::Backdrop : X11Paint::Surface::Window;
        const std::vector<PresentStep> steps = planPresentation(in);
        drawn = !steps.empty();
        for (const PresentStep& step : steps) {
            // In the window's coordinates, on the canvas.
            const int x0 = std::max(step.rect.x, 0), x1 = std::min(step.rect.x + step.rect.cx, w);
            const int y0 = std::max(step.rect.y, 0), y1 = std::min(step.rect.y + step.rect.cy, h);
            const int top = h - y1;
            switch (step.kind) {
            case PresentKind::Fill:
                paint_->fill(target, x0, top, x1 - x0, y1 - y0, step.rgb);
                break;
            case PresentKind::Pels:
                if (x0 < x1 && y0 < y1) paint_->put(target, x0, top, x1 - x0, y1 - y0, c.rowFromTop(top) + x0, w);
                break;
            case PresentKind::Backdrop:
                paint_->copy(X11Paint::Surface::Backdrop, x0, top, x1 - x0, y1 - y0, X11Paint::Surface::Window, x0,
                             top);
                break;
            case PresentKind::Sprite:
                paint_->copy(X11Paint::Surface::Sprite, 0, 0, step.rect.cx, step.rect.cy, X11Paint::Surface::Window,
                             step.rect.x, h - step.rect.y - step.rect.cy);
                break;
            }
        }
        paint_->flush();
    }
    drawnSprite_ = in.spriteIs;
    spriteNew_ = false;
    // The canvas as it starts is on the screen.
    if (exposed && !animationStarted_) QTimer::singleShot(0, this, [this] { startAnimation(); });
    // Flying's picture follows the main window's title; everything else
    // wakes the presentation through the canvas.
    return flying_ || drawn;
}

void SaverWindow::paintEvent(QPaintEvent* e) {
    if (paint_) {
        // What the window lost: drawn again from the canvas (or the
        // backdrop and the sprite).
        const int h = run_->canvas.height();
        for (const QRect& r : e->region()) exposed_.push_back({r.x(), h - r.y() - r.height(), r.width(), r.height()});
        presentDirectly();
        presentSoon();
        return;
    }
    QPainter p(this);
    if (!run_) {
        p.fillRect(e->rect(), Qt::black);
        return;
    }
    {
        std::unique_lock<std::mutex> hold(run_->canvas.lock(), std::try_to_lock);
        if (!hold.owns_lock()) {
            // Drawn at the next turn; what shows meanwhile stays.
            const QRegion again = e->region();
            QTimer::singleShot(PresentIntervalMs, this, [this, again] { update(again); });
            return;
        }
        const Canvas& c = run_->canvas;
        const QImage image(reinterpret_cast<const uchar*>(c.rowFromTop(0)), c.width(), c.height(),
                           c.width() * 4, QImage::Format_RGB32);
        for (const QRect& r : e->region()) p.drawImage(r.topLeft(), image, r);
        if (!animationStarted_) QTimer::singleShot(0, this, [this] { startAnimation(); });
    }
    if (flying_) {
        shownSprite_ = spriteRect();
        if (!shownSprite_.isEmpty()) p.drawPixmap(shownSprite_.topLeft(), mainWindowPicture_);
    }
}

void SaverWindow::moveOutOfActivateCorner() {
    const PointerPel at = pointerPel();
    if (at.x == AppSettings.activateCornerX && at.y == AppSettings.activateCornerY)
        movePointerTo({ScreenWidth - 20, 20});
}

void SaverWindow::activity() {
    const std::uint16_t state = SaverState.load();
    if (ended_ || state == SaverNone || state == SaverUnlockPrompt || !lock_) return;
    lock_->tell("activity");
}

// Nothing closes the saver but its end.
void SaverWindow::closeEvent(QCloseEvent* e) {
    if (!ended_) e->ignore();
}

void SaverWindow::endSaver() {
    if (ended_) return;
    ended_ = true;
    presentTimer_.stop();
    if (run_) {
        std::lock_guard<std::mutex> hold(run_->presenterLock);
        run_->presenter = nullptr;
    }
    if (run_ && animationStarted_) {
        {
            std::unique_lock<std::mutex> hold(run_->wakeLock);
            run_->stop = true;
            run_->wake.notify_all();
            run_->done.wait_for(hold, std::chrono::milliseconds(AnimationStopWaitMs),
                                [this] { return run_->finished; });
        }
        if (thread_.joinable()) {
            bool finished = false;
            {
                std::lock_guard<std::mutex> hold(run_->wakeLock);
                finished = run_->finished;
            }
            if (finished) {
                thread_.join();
            } else {
                // It sees the stop when it comes back from its step, and
                // frees its run itself.
                std::fprintf(stderr, "Quillo!: the animation did not stop in time; it ends on its own\n");
                thread_.detach();
            }
        }
    }
    if (lock_) {
        // Over here: the lock ends too unless a password keeps it.
        lock_->tell("quit");
        // It may be telling of its end right now.
        lock_.release()->deleteLater();
    }
    SaverState = SaverNone;
    openModalGate();
    hide();
    // Gone from the screen at once, not only once the modal call returns:
    // an alert that waited for the lock may hold that call meanwhile. So do
    // the shared memory and the pictures kept in the server.
    paint_.reset();
    destroy();
    delete stage_.data();
    if (mainWindowHidden_ && mainWindow_ != nullptr) {
        mainWindowHidden_ = false;
        mainWindow_->show();
    }
    emit saverEnded();
}

void SaverWindow::endWithProgram() { endSaver(); }

}  // namespace quillo
