/*
 * Chooses texts by language and sends each message to the one installed port. A message from
 * another thread is wrapped in a function object and given to the hand-over; without a hand-over,
 * or on the main thread, it is delivered directly.
 */
#include "core/message.h"

#include <atomic>
#include <thread>

#include "core/settings.h"

namespace quillo {

namespace {
MessagePort* Port = nullptr;  // used on the main thread only

// Set once on the main thread and read on any: the thread id is stored
// before the hand-over is published, and read after it.
std::atomic<MessageHandOver> HandOver{nullptr};
std::atomic<std::thread::id> MainThread{};

void deliver(Owner owner, const std::string& title, const std::string& text, MessageButton button) {
    if (Port != nullptr) Port->showMessage(owner, title, text, button);
}
}  // namespace

// Any language value other than 1 gives German.
const char* pick(const Text& text, int language) { return language == 1 ? text.en : text.de; }

const char* pick(const Text& text) { return pick(text, AppSettings.language); }

void setMessagePort(MessagePort* port) { Port = port; }

void setMessageHandOver(MessageHandOver handOver) {
    // The calling thread becomes the main thread, whichever it is. The release store below makes
    // this id visible to a thread that loads the new pointer with acquire.
    MainThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    HandOver.store(handOver, std::memory_order_release);
}

bool onMainThread() {
    return HandOver.load(std::memory_order_acquire) == nullptr ||
           std::this_thread::get_id() == MainThread.load(std::memory_order_relaxed);
}

void showMessage(Owner owner, const std::string& title, const std::string& text,
                 MessageButton button) {
    const MessageHandOver handOver = HandOver.load(std::memory_order_acquire);
    if (handOver != nullptr && std::this_thread::get_id() != MainThread.load(std::memory_order_relaxed)) {
        // Title and text are captured as copies because the caller may have returned before this
        // runs. The owner comes in as a parameter, since the original one may be gone by then.
        handOver(owner, [title, text, button](Owner shownOwner) { deliver(shownOwner, title, text, button); });
        return;
    }
    deliver(owner, title, text, button);
}

void showGermanError(Owner owner, const Text& text) {
    showMessage(owner, ErrorTitle.de, text.de, MessageButton::Ok);
}

void showError(Owner owner, const Text& text) {
    showMessage(owner, pick(ErrorTitle), pick(text), MessageButton::Ok);
}

}  // namespace quillo
