#include "core/message.h"

#include "core/settings.h"

namespace quillo {

namespace {
MessagePort* Port = nullptr;
}

const char* pick(const Text& text, int language) { return language == 1 ? text.en : text.de; }

const char* pick(const Text& text) { return pick(text, AppSettings.language); }

void setMessagePort(MessagePort* port) { Port = port; }

void showMessage(Owner owner, const std::string& title, const std::string& text,
                 MessageButton button) {
    if (Port != nullptr) Port->showMessage(owner, title, text, button);
}

void showGermanError(Owner owner, const Text& text) {
    showMessage(owner, ErrorTitle.de, text.de, MessageButton::Ok);
}

void showError(Owner owner, const Text& text) {
    showMessage(owner, pick(ErrorTitle), pick(text), MessageButton::Ok);
}

}  // namespace quillo
