// Messages to the user: the German/English text pair and the one port through
// which every message box of the program is shown.
#pragma once

#include <cassert>
#include <functional>
#include <string>

namespace quillo {

// The window that owns a message box. Only the window layer knows what a
// window is: its ownerOf makes an Owner of one, and a static_cast takes it
// back out; core code passes it through untouched. nullptr stands for none.
class Owner {
public:
    constexpr Owner() = default;
    constexpr Owner(decltype(nullptr)) {}
    constexpr explicit Owner(void* window) : window_(window) {}

    template <class Window>
    constexpr explicit operator Window*() const {
        return static_cast<Window*>(window_);
    }
    constexpr explicit operator bool() const { return window_ != nullptr; }
    constexpr bool operator==(const Owner&) const = default;

private:
    void* window_ = nullptr;
};

// One text of the program in both languages, exactly as it is shown.
struct Text {
    const char* de;
    const char* en;
};

// The text for `language` (0 German, 1 English).
const char* pick(const Text& text, int language);

// The text for the language currently set.
const char* pick(const Text& text);

enum class MessageButton { Ok, Cancel };

// Receives every message box. The window layer shows it; tests record it.
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual void showMessage(Owner owner, const std::string& title, const std::string& text,
                             MessageButton button) = 0;
};

// Installs the port; nullptr drops messages silently.
void setMessagePort(MessagePort* port);

// Shows a message through the port. On the main thread it returns when the
// message is answered; from any other thread it is handed over to the main
// thread and returns at once, so a thread never waits for a box (nor for a
// main thread that waits for it).
void showMessage(Owner owner, const std::string& title, const std::string& text,
                 MessageButton button = MessageButton::Ok);

// The usual error box: the text in the current language under "FEHLER" or
// "ERROR", with an OK button.
void showError(Owner owner, const Text& text);

// The box of a message that exists in German only: the German text under
// "FEHLER" in both languages, with an OK button.
void showGermanError(Owner owner, const Text& text);

inline constexpr Text ErrorTitle{"FEHLER", "ERROR"};

// The port, the windows and the globals that pass events between them belong
// to the main thread. The window layer installs, on that thread, how a
// message from another thread reaches it: queued, `deliver` then runs on the
// main thread with the owner, or null where the owner has gone meanwhile.
// Until then (and after nullptr) every thread counts as the main thread.
using MessageHandOver = void (*)(Owner owner, std::function<void(Owner owner)> deliver);
void setMessageHandOver(MessageHandOver handOver);

// True on the thread that installed the hand-over, and anywhere before that.
bool onMainThread();

// In debug builds, stops the program where main-thread state is touched from
// another thread. Costs nothing in a release build.
inline void assertMainThread() { assert(onMainThread()); }

}  // namespace quillo
