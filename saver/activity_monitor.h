// The activity monitor: a thread with an X connection of its own that sees
// the pointer and the keyboard of the whole display, restarts the idle time,
// ends a running saver, starts it from the activate corner, and makes the
// focus follow the mouse. It sleeps until input arrives: an idle desktop
// costs it nothing.
#pragma once

#include <functional>
#include <memory>

#include "platform/input_activity.h"

namespace quillo {

// What the monitor asks of the main thread. Each is called on the monitor's
// thread, at most once per look (looks are 50 ms apart at least), and must
// only post to the main thread. The decisions are decideActivity's
// (saver/activity_rules.h); focus follows mouse the monitor does itself.
struct ActivityHooks {
    std::function<void()> restartIdleTimer;  // pointer movement, a key or a click while no saver runs
    std::function<void()> stopIdleTimer;     // saverIdleMinutes is 0 (every look), and at the thread's end
    std::function<void()> endSaver;          // pointer movement while a saver runs (keys are the saver window's)
    std::function<void()> startFromCorner;   // the pointer on the activate corner, no saver running; every
                                             // 50 ms while it rests there
};

class ActivityMonitor {
public:
    ActivityMonitor();
    ~ActivityMonitor();  // stops and waits, as stop() does

    // Sets ActivityMonitorRunning and starts the thread, which looks at the
    // pointer at once (the first look counts as movement); false when the
    // display's input cannot be watched (no X connection, or neither XInput2
    // nor the screen saver extension). Call on the main thread, after
    // readScreenFacts: pointer positions are turned into the program's
    // coordinates with the primary screen as it is then.
    // `input` IdleTime runs it on the slow fallback even where XInput2 is
    // there (for its tests and its measurement).
    bool start(ActivityHooks hooks, InputSource input = InputSource::RawEvents);
    // Clears ActivityMonitorRunning, wakes the thread and waits for it; the
    // thread's last act is stopIdleTimer. Returns at once when it never ran.
    void stop();

    // Takes mouseFocus, saverIdleMinutes and the activate corner from
    // AppSettings (start does too) and has the thread look again with them.
    // Call on the main thread whenever those settings changed: the thread
    // reads only its own copy, never AppSettings.
    void settingsChanged();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quillo
