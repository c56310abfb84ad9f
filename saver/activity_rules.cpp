#include "saver/activity_rules.h"

#include "saver/saver_state.h"

namespace quillo {

ActivitySettings activitySettingsOf(const Settings& settings) {
    return {settings.mouseFocus, settings.saverIdleMinutes, settings.activateCornerX, settings.activateCornerY,
            settings.activateCornerOn};
}

ActivityDecision decideActivity(const ActivityLook& look) {
    ActivityDecision d;
    const ActivitySettings& s = look.settings;
    const bool idle = look.saverState == SaverNone;
    const bool saverRuns = !idle && look.saverState != SaverUnlockPrompt;
    const bool moved = look.pointer != look.lastPointer;

    // Activity restarts the idle time while no saver runs. While one runs,
    // pointer movement ends it; keys are the saver window's own business
    // there (it holds the keyboard, and a character ends the saver while
    // Shift alone does not). With the unlock prompt open nothing counts.
    if (idle && (moved || look.keyActivity) && s.saverIdleMinutes > 0) d.restartIdleTimer = true;
    if (saverRuns && moved) d.endSaver = true;

    // The activate corner starts the saver at every look while the pointer
    // rests on it; the idle timer's handler ignores the repeats once a saver
    // runs.
    const bool onCorner =
        s.activateCornerOn == 1 && look.pointer == PointerPos{s.activateCornerX, s.activateCornerY};
    d.startFromCorner = idle && onCorner;
    d.lookAgain = onCorner;

    if (s.saverIdleMinutes == 0) d.stopIdleTimer = true;

    // Focus follows mouse. While a saver or its prompt is up the lock owns
    // the focus (moving it would take the keys from the prompt); the window
    // last activated is forgotten, so the one under the pointer is activated
    // afresh once the saver has ended.
    d.lastActivated = look.lastActivated;
    if (!idle) {
        d.lastActivated = NoWindow;
    } else if (s.mouseFocus == 1 && look.underPointer != NoWindow && look.underPointer != look.lastActivated) {
        d.activate = look.underPointer;
        d.lastActivated = look.underPointer;
    }
    return d;
}

}  // namespace quillo
