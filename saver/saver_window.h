// The saver window (template 1400): the running animation's picture. The
// cover over every monitor, the keyboard and the pointer, the password and
// the decision that the saver is over belong to the lock, a process of its
// own; the window shows the picture inside the lock's cover and ends the
// saver when the lock says so, or when the lock has gone.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "saver/canvas.h"

namespace quillo {

class LockLink;
class X11Paint;
struct AnimationEntry;
struct SaverRun;

// Written when the saver window opens: the main window's place and size, in
// the canvas's coordinates (pels from the lower left of the whole screen).
// Flying starts and ends there.
extern WindowPos SavedMainWindowPos;

// How long endSaver waits for the animation's thread before it leaves it to
// finish on its own: the saver ends in time whatever the animation does.
inline constexpr int AnimationStopWaitMs = 60;

// The animation starts after the window's first paint, or after this long
// when none comes.
inline constexpr int FirstPaintWaitMs = 250;

class SaverWindow final : public QWidget {
    Q_OBJECT
public:
    // A saver window for `entry`'s animation (SaverState is set already);
    // without an entry it stays black. `mainWindow` is the window Flying
    // shows bouncing.
    SaverWindow(const AnimationEntry* entry, QWidget* mainWindow);
    ~SaverWindow() override;

    // Starts the lock; once its cover is up, shows the picture in it and
    // starts the animation's thread.
    void openSaver();
    // Input the activity monitor saw: the lock ends a saver without a
    // password on it. Ignored while no saver runs or the unlock prompt is
    // open.
    void activity();
    // The program is ending: the saver ends at once here. The lock goes with
    // it where no password is set; a locked screen stays locked until the
    // password is typed.
    void endWithProgram();

    bool ended() const { return ended_; }

signals:
    void saverEnded();

protected:
    void paintEvent(QPaintEvent* e) override;
    // Drawn by xcb straight on the window where the display allows it: no
    // engine of Qt's.
    QPaintEngine* paintEngine() const override { return nullptr; }
    void closeEvent(QCloseEvent* e) override;

private:
    void showInCover(quintptr stage);
    void moveOutOfActivateCorner();
    void endSaver();
    void startAnimation();
    // Presents what changed; false once nothing changes any more.
    bool present();
    // Draws straight on the window from now on where its display allows it.
    void startDrawingDirectly();
    bool presentDirectly();
    void takeSpritePicture();
    PelRect spriteAt() const;
    void presentSoon();
    void refreshMainWindowPicture();
    QRect spriteRect() const;
    QRect widgetRect(int x, int y, int cx, int cy) const;

    const AnimationEntry* entry_;
    QWidget* mainWindow_;
    std::shared_ptr<SaverRun> run_;
    std::thread thread_;
    std::unique_ptr<LockLink> lock_;
    QPointer<QWindow> stage_;    // the lock's window the picture shows in
    std::uint16_t parked_ = 0;   // the saver's number while the prompt is up
    QTimer presentTimer_;
    QRect whole_;                // the whole screen, the window system's coordinates
    bool flying_ = false;
    bool mainWindowHidden_ = false;
    QPixmap mainWindowPicture_;
    QString pictureTitle_;
    QRect shownSprite_;
    // Drawing by xcb: where the sprite shows (canvas coordinates), what the
    // window lost and awaits, and whether the sprite's picture is new.
    std::unique_ptr<X11Paint> paint_;
    PelRect drawnSprite_;
    std::vector<PelRect> exposed_;
    bool spriteNew_ = false;
    bool ended_ = false;
    bool shown_ = false;
    bool animationStarted_ = false;
};

}  // namespace quillo
