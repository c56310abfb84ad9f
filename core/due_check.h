// The once-a-minute due-event check: which records fall due for a clock
// reading (pure), and what is done about each of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"
#include "core/tone.h"  // beepSweepTones, which AlertPresenter plays

namespace quillo {

enum class AlertKind { Event = 0, HourAhead = 1, DayAhead = 2 };

struct EventMatch {
    bool due = false;
    AlertKind kind = AlertKind::Event;
    bool marksShown = false;  // the match stamps today's date into the record

    bool operator==(const EventMatch&) const = default;
};

// What one alert window shows; a copy, so a later check cannot change it.
struct AlertInfo {
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::string text;  // code page 850, at most 79 bytes
    AlertKind kind = AlertKind::Event;
    int index = 0;
    // The weekday of the minute the event fell due, which a weekly event's
    // date line names; -1: the weekday the alert opens on.
    int weekday = -1;
};

struct DueEvent {
    int index;
    EventMatch match;
};

// Whether `record` falls due at `now`, as an event or as one of its notices.
EventMatch matchEvent(const EventRecord& record, const ClockReading& now);

// The check's walk: the first live, due record at or after `from`, or index
// -1. The check steps through the table with it, so that each record is
// judged on the table as it is when its turn comes.
DueEvent nextDueEvent(const std::vector<EventRecord>& table, const ClockReading& now, int from);

// Which records are due: every live record (delete flag not 1) of `table` that
// matchEvent finds due, in table order. A walk with nextDueEvent over an
// unchanged table finds the same.
std::vector<DueEvent> collectDueEvents(const std::vector<EventRecord>& table, const ClockReading& now);

// The effects that reach the user. The window layer provides them.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert and returns when the user has answered: 1 delete, 0 keep.
    virtual int presentAlert(const AlertInfo& info) = 0;
    // Starts the program in the background without waiting; reports its own failure.
    virtual void launchProgram(const std::string& program) = 0;
    // Plays the rising series of beepSweepTones on this thread.
    virtual void beepSweep() = 0;
};

// A wall-clock minute: the date and time a clock shows, counted in minutes
// from 01.01.1970 00:00 (core/catch_up.h converts).
using WallMinute = std::int64_t;

// What the check remembers between ticks.
struct DueCheckState {
    // The last minute checked; none before the first check, so the first
    // tick always checks.
    std::optional<WallMinute> lastChecked;
    // The file that keeps lastChecked for the next start; empty: none. It is
    // written when a check and its alerts are done, so a program ended with
    // an alert open checks that minute again at its next start.
    std::string stateFile;
    std::optional<WallMinute> stored;  // what the file was last given
    // Checks under way: one runs inside an alert of another.
    int running = 0;
};

// Called at every clock tick after the title is refreshed: once per
// wall-clock minute, raises the alert (or starts the program) of every due
// record of EventTable, stamps what was shown today and saves the table.
// Minutes skipped since the last check (a suspend, a stopped process, a clock
// put forward) are checked too, up to a day back, each alert with the minute
// it fell due; minutes already checked (a clock put back by up to two hours)
// are not checked again.
void runDueCheck(DueCheckState& state, const ClockReading& now, AlertPresenter& presenter, Owner owner);

// At program start, before the outdated events are offered for deletion:
// takes the last minute checked from the state file, loads EventTable and
// checks the minutes since then up to `now` as the ticks would have. A first
// start, or a state file that is missing or damaged, checks nothing and
// leaves the table as it was.
void catchUpAtStart(DueCheckState& state, const ClockReading& now, AlertPresenter& presenter, Owner owner);

}  // namespace quillo
