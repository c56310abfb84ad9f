// Messages to the user: the German/English text pair and the one port through
// which every message box of the program is shown.
#pragma once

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

void showMessage(Owner owner, const std::string& title, const std::string& text,
                 MessageButton button = MessageButton::Ok);

// The usual error box: the text in the current language under "FEHLER" or
// "ERROR", with an OK button.
void showError(Owner owner, const Text& text);

// The box of a message that exists in German only: the German text under
// "FEHLER" in both languages, with an OK button.
void showGermanError(Owner owner, const Text& text);

inline constexpr Text ErrorTitle{"FEHLER", "ERROR"};

}  // namespace quillo
