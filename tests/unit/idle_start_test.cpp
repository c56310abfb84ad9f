/*
 * Checks what happens when the idle period is up and the arithmetic of the timer behind it. One
 * table puts pointer position, saver state and a full-screen program through decideIdleStart; the
 * other gives idleWaitMs the current time and the end of the period, both counted in milliseconds
 * as idlePeriodMs returns them.
 */
#include <gtest/gtest.h>

#include "saver/idle_start.h"
#include "saver/saver_state.h"

namespace quillo {
namespace {

TEST(IdleStart, BlockCornerRunningSaverAndFullScreenProgram) {
    Settings s;
    s.blockCornerX = 1023;
    s.blockCornerY = 0;
    s.blockCornerOn = 1;
    struct Case {
        const char* shows;
        std::uint32_t blockOn;
        int x, y;
        std::uint16_t state;
        bool fullScreen;
        IdleStart expected;
    };
    const Case cases[] = {
        {"idle pointer elsewhere starts", 1, 500, 300, SaverNone, false, IdleStart::Start},
        {"pointer resting on the block corner", 1, 1023, 0, SaverNone, false, IdleStart::Nothing},
        {"block corner switched off", 0, 1023, 0, SaverNone, false, IdleStart::Start},
        {"one pel beside the block corner", 1, 1022, 0, SaverNone, false, IdleStart::Start},
        {"a saver runs", 1, 500, 300, 3, false, IdleStart::Nothing},
        {"the unlock prompt is up", 1, 500, 300, SaverUnlockPrompt, false, IdleStart::Nothing},
        {"a full-screen program in front", 1, 500, 300, SaverNone, true, IdleStart::RestartTimer},
        {"block corner before the full-screen test", 1, 1023, 0, SaverNone, true, IdleStart::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // Only the corner's switch changes between cases; the corner itself stays at (1023, 0), so
        // the pointer coordinates alone decide whether it is hit.
        s.blockCornerOn = c.blockOn;
        EXPECT_EQ(decideIdleStart(s, c.x, c.y, c.state, c.fullScreen), c.expected);
    }
}

}  // namespace
}  // namespace quillo

namespace quillo {

// The period in milliseconds, and what the timer waits for: never past the
// end, never less than what is left, within what a timer holds.
TEST(IdleStart, PeriodAndWaitHoldEveryNumberOfMinutes) {
    EXPECT_EQ(idlePeriodMs(1), 60000);
    // 35791 minutes are 2147460000 ms and still fit a signed 32-bit count, which ends at
    // 2147483647; one minute more does not.
    EXPECT_EQ(idlePeriodMs(35792), 2147520000);  // past a 32-bit count of milliseconds
    EXPECT_EQ(idlePeriodMs(65535), 3932100000);
    struct Case {
        const char* shows;
        std::int64_t now, end;
        int wait;
    };
    // Plain subtraction would give -10 for the case 10 ms past the end; the wait has to be 0
    // there.
    const Case cases[] = {
        {"a whole minute", 0, 60000, 60000},
        {"woken early: waits for the rest", 59700, 60000, 300},
        {"the end itself", 60000, 60000, 0},
        {"past the end", 60010, 60000, 0},
        {"45 days: at most what a timer holds, then again", 0, idlePeriodMs(65535), static_cast<int>(MaxIdleWaitMs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(idleWaitMs(c.now, c.end), c.wait);
    }
}

}  // namespace quillo
