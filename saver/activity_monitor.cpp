#include "saver/activity_monitor.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/settings.h"
#include "platform/input_activity.h"
#include "saver/activity_rules.h"
#include "saver/saver_state.h"

namespace quillo {

namespace {

using Clock = std::chrono::steady_clock;

// The shortest time between two looks: the effect of a 50 ms poll while
// input goes on.
constexpr auto LookPeriod = std::chrono::milliseconds(50);

// Bytes on the wake pipe.
constexpr char WakeToLook = 'l';
constexpr char WakeToStop = 'q';

}  // namespace

struct ActivityMonitor::State {
    ActivityHooks hooks;
    std::unique_ptr<InputActivity> input;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::thread thread;

    // The thread's copy of the settings it reads, written by settingsChanged.
    std::atomic<std::uint32_t> mouseFocus{0};
    std::atomic<std::uint16_t> saverIdleMinutes{0};
    std::atomic<std::int32_t> activateCornerX{0};
    std::atomic<std::int32_t> activateCornerY{0};
    std::atomic<std::uint32_t> activateCornerOn{0};

    // The thread's own.
    PointerPos lastPointer = NoPointerPos;
    TopLevelWindow lastActivated = NoWindow;
    bool lookAgain = false;

    ActivitySettings settings() const {
        ActivitySettings s;
        s.mouseFocus = mouseFocus.load(std::memory_order_relaxed);
        s.saverIdleMinutes = saverIdleMinutes.load(std::memory_order_relaxed);
        s.activateCornerX = activateCornerX.load(std::memory_order_relaxed);
        s.activateCornerY = activateCornerY.load(std::memory_order_relaxed);
        s.activateCornerOn = activateCornerOn.load(std::memory_order_relaxed);
        return s;
    }

    void copySettings(const Settings& from) {
        const ActivitySettings read = activitySettingsOf(from);
        mouseFocus.store(read.mouseFocus, std::memory_order_relaxed);
        saverIdleMinutes.store(read.saverIdleMinutes, std::memory_order_relaxed);
        activateCornerX.store(read.activateCornerX, std::memory_order_relaxed);
        activateCornerY.store(read.activateCornerY, std::memory_order_relaxed);
        activateCornerOn.store(read.activateCornerOn, std::memory_order_relaxed);
    }

    void wake(char why) const {
        if (wakeWrite < 0) return;
        // The pipe is non-blocking: when it is full the thread has enough
        // to wake for already.
        while (::write(wakeWrite, &why, 1) < 0 && errno == EINTR) {
        }
    }

    void closePipe() {
        if (wakeRead >= 0) ::close(wakeRead);
        if (wakeWrite >= 0) ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }

    static void call(const std::function<void()>& hook) {
        if (hook) hook();
    }

    // One look at the pointer and what arrived since the last one.
    void look(bool keyActivity) {
        ActivityLook facts;
        facts.settings = settings();
        facts.saverState = SaverState.load(std::memory_order_relaxed);
        // The window under the pointer matters only to focus follows mouse,
        // which rests while a saver is up.
        const bool withWindow = facts.settings.mouseFocus == 1 && facts.saverState == SaverNone;
        const PointerLook p = input->lookAtPointer(withWindow);
        if (!p.ok) return;  // the pointer is on another X screen
        facts.pointer = {p.x, p.y};
        facts.lastPointer = lastPointer;
        facts.keyActivity = keyActivity;
        facts.underPointer = p.topLevel;
        facts.lastActivated = lastActivated;

        const ActivityDecision d = decideActivity(facts);
        if (d.activate != NoWindow) input->activate(d.activate);
        if (d.restartIdleTimer) call(hooks.restartIdleTimer);
        if (d.endSaver) call(hooks.endSaver);
        if (d.startFromCorner) call(hooks.startFromCorner);
        if (d.stopIdleTimer) call(hooks.stopIdleTimer);
        lastPointer = facts.pointer;
        lastActivated = d.lastActivated;
        lookAgain = d.lookAgain;
    }

    // Sleeps in poll() until input arrives or the pipe wakes it; a timeout
    // only while a look is due (input came within the last 50 ms, or the
    // pointer rests on the activate corner) or for the idle-time fallback.
    void run() {
        pthread_setname_np(pthread_self(), "quillo-activity");
        const bool idleTime = input->source() == InputSource::IdleTime;
        bool due = true;  // the first look, at once
        bool keys = false;
        Clock::time_point lastLook = Clock::now() - LookPeriod;
        Clock::time_point nextIdleAsk = Clock::now() + std::chrono::milliseconds(IdleTimePollMs);

        while (ActivityMonitorRunning.load(std::memory_order_relaxed) == 1) {
            InputArrived arrived;
            if (!input->take(arrived)) break;  // the X server went away
            if (arrived.pointer || arrived.keys) due = true;
            keys = keys || arrived.keys;

            Clock::time_point now = Clock::now();
            if (idleTime && now >= nextIdleAsk) {
                // The idle time tells input, not which: the look tells
                // movement from the pointer's position.
                if (input->inputSinceLastAsk()) due = keys = true;
                nextIdleAsk = now + std::chrono::milliseconds(IdleTimePollMs);
            }
            if ((due || lookAgain) && now >= lastLook + LookPeriod) {
                look(keys);
                lastLook = Clock::now();
                due = keys = false;
                continue;  // the look's replies may have brought events along
            }

            int timeout = -1;
            auto until = [&](Clock::time_point t) {
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - now).count();
                const int wait = ms < 0 ? 0 : static_cast<int>(ms);
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            };
            if (due || lookAgain) until(lastLook + LookPeriod);
            if (idleTime) until(nextIdleAsk);

            pollfd fds[2] = {{input->fd(), POLLIN, 0}, {wakeRead, POLLIN, 0}};
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
            if (fds[1].revents & POLLIN) {
                char why[16];
                const ssize_t n = ::read(wakeRead, why, sizeof why);
                for (ssize_t i = 0; i < n; ++i)
                    if (why[i] == WakeToLook) due = true;
            }
            if (fds[0].revents & (POLLERR | POLLHUP)) break;
        }
        // Stop timer 121 on the way out, as every end of the loop does.
        call(hooks.stopIdleTimer);
    }
};

ActivityMonitor::ActivityMonitor() : state_(std::make_unique<State>()) {}

ActivityMonitor::~ActivityMonitor() { stop(); }

bool ActivityMonitor::start(ActivityHooks hooks, InputSource input) {
    State& s = *state_;
    if (s.thread.joinable()) return true;
    s.input = InputActivity::open(primaryScreenFrame(), input);
    if (!s.input) return false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        s.input.reset();
        return false;
    }
    s.wakeRead = fds[0];
    s.wakeWrite = fds[1];
    s.hooks = std::move(hooks);
    s.lastPointer = NoPointerPos;
    s.lastActivated = NoWindow;
    s.lookAgain = false;
    s.copySettings(AppSettings);
    ActivityMonitorRunning.store(1, std::memory_order_relaxed);
    s.thread = std::thread([&s] { s.run(); });
    return true;
}

void ActivityMonitor::stop() {
    State& s = *state_;
    if (!s.thread.joinable()) return;
    ActivityMonitorRunning.store(0, std::memory_order_relaxed);
    s.wake(WakeToStop);
    s.thread.join();
    s.closePipe();
    s.input.reset();
}

void ActivityMonitor::settingsChanged() {
    state_->copySettings(AppSettings);
    state_->wake(WakeToLook);
}

}  // namespace quillo
