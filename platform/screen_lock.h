// The X11 side of the saver's cover: one window over every monitor, above
// every other window, with the keyboard and the pointer grabbed, so that no
// other window receives input while it is up; the picture of the screen the
// desktop animations start from; and whether a full-screen program is in
// front. Everything X11 of the cover stays behind this interface.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <memory>

class QWidget;
class QWindow;

namespace quillo {

// The whole screen, every monitor, in the window system's coordinates (from
// the top left of the root window).
QRect wholeScreen();

// A picture of the whole screen as it shows now, RGB32, wholeScreen()'s size;
// a null image where it cannot be read.
QImage screenSnapshot();

// True when the active top-level window (of another program) covers its
// whole monitor: full-screen by the window manager's state, or by its size.
bool FullScreenSessionCheck();

// Gives `cover` what a saver window needs before it is shown: no frame, not
// managed by a window manager, above every window, the whole screen, no
// pointer shape.
void prepareCoverWindow(QWidget* cover);

// Gives a dialog that is to show above the cover (the unlock prompt) what it
// needs to stay above it and take the keyboard focus, with or without a
// window manager: not managed, no frame, above every window. Before it is
// shown; it centres itself as a window without a frame.
void preparePromptWindow(QWidget* prompt);

class ScreenLock : public QObject {
    Q_OBJECT
public:
    // Holds the lock on `cover` (prepared and shown) until destroyed: grabs
    // the keyboard and the pointer on it, checking the server's real reply,
    // and keeps trying while another client holds them (saying so once on
    // standard error, and again once it has them); restacks the cover above
    // any window that appears over it, from a thread of its own, so also
    // while the GUI thread is busy; follows the screen when monitors come or
    // go; takes the grabs again when Qt ends them (a popup of the prompt
    // closing). locked() tells at once whether the grabs were had;
    // lockChanged reports the changes after that.
    explicit ScreenLock(QWidget* cover);
    ~ScreenLock() override;

    // True while both grabs are held.
    bool locked() const;

    // The prompt, shown above the cover, gets the keyboard; the cover stays
    // above everything else. takeBack() returns the keyboard to the cover.
    // The grabs stay on the cover meanwhile: the server gives every key to
    // this program and the lock hands it to the prompt, so the prompt's
    // closing leaves no moment without a grab. The pointer stays with the
    // cover too (hidden, its clicks reach no window): the prompt is worked
    // with the keyboard. Call passTo once the prompt is visible, takeBack
    // once it has closed.
    void passTo(QWidget* prompt);
    void takeBack();

protected:
    // Keys that Qt would hand to another window of the program go to the
    // cover, or to the prompt while it is up (and to a popup opened from
    // it); shortcuts of other windows do not fire.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Both grabs held (true) or one lost (false).
    void lockChanged(bool locked);
    // The whole screen changed size (a monitor came or went); the cover has
    // been moved over it.
    void screenChanged(const QRect& wholeScreen);

private:
    void tryGrabs(bool again = false);  // again: also those it holds
    void giveFocus(QWidget* window);
    bool mayHaveKeys(QWindow* window) const;
    bool isDialogOfCover(QWindow* window) const;
    void grabsLost();
    void followScreen(const QRect& screen);
    void watchLoop();  // the watching thread
    void wakeWatcher();

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillo
