// The saver window (template 1400): the cover over every monitor that shows
// the running animation, takes every key and pointer event while it is up,
// asks for the password where one is set, and ends the saver.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <thread>

#include "core/settings.h"

namespace quillo {

class ScreenLock;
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

    // Covers the screen, locks it and starts the animation's thread.
    void openSaver();
    // The activity path: pointer movement seen here or by the activity
    // monitor. Ignored while no saver runs or the unlock prompt is open.
    void activity();
    // Ends at once, without the password: the program is ending.
    void endWithProgram();

    bool ended() const { return ended_; }

signals:
    void saverEnded();

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool unlockPrompt();
    void moveOutOfActivateCorner();
    void endSaver();
    void startAnimation();
    // Presents what changed; false once nothing changes any more.
    bool present();
    void presentSoon();
    void refreshMainWindowPicture();
    QRect spriteRect() const;
    QRect widgetRect(int x, int y, int cx, int cy) const;

    const AnimationEntry* entry_;
    QWidget* mainWindow_;
    std::shared_ptr<SaverRun> run_;
    std::thread thread_;
    std::unique_ptr<ScreenLock> lock_;
    QTimer presentTimer_;
    QRect whole_;                // the whole screen, the window system's coordinates
    QPoint lastPointer_;
    bool flying_ = false;
    bool mainWindowHidden_ = false;
    QPixmap mainWindowPicture_;
    QString pictureTitle_;
    QRect shownSprite_;
    bool ended_ = false;
    bool animationStarted_ = false;
};

}  // namespace quillo
