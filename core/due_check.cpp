#include "core/due_check.h"

#include "core/calendar.h"
#include "core/catch_up.h"
#include "core/event_table.h"
#include "core/last_check.h"

namespace quillo {

namespace {

bool onDate(const EventRecord& r, int day, const ClockReading& now) {
    return r.day == day && r.month == now.month && (r.year == now.year || r.everyYear == 1);
}

AlertInfo alertInfoFor(const EventRecord& r, AlertKind kind, int index, const ClockReading& at) {
    AlertInfo info;
    info.weekday = at.weekday;
    info.day = r.day;
    info.month = r.month;
    info.year = r.year;
    info.hour = r.hour;
    info.minute = r.minute;
    info.text = std::string(recordText(r).substr(0, MaxTextLength));
    info.kind = kind;
    info.index = index;
    return info;
}

// After an alert the table may have been reloaded by a dialog: the due record
// counts as still there when its index holds the same date and text.
bool stillThere(int index, const AlertInfo& info) {
    if (index < 0 || index >= static_cast<int>(EventTable.size())) return false;
    const EventRecord& r = EventTable[static_cast<std::size_t>(index)];
    return r.day == info.day && r.month == info.month && r.year == info.year && r.hour == info.hour &&
           r.minute == info.minute && recordText(r).substr(0, MaxTextLength) == info.text;
}

}  // namespace

EventMatch matchEvent(const EventRecord& r, const ClockReading& now) {
    const bool warnDay = r.warnDayBefore != 0;
    const bool warnHour = r.warnHourBefore != 0;
    const bool today = weekdayFlag(r, now.weekday) == 1;
    const bool atTime = r.hour == now.hour && r.minute == now.minute;

    EventMatch m;
    bool kindNamed = false;
    auto holds = [&](bool named, AlertKind kind) {
        m.due = true;
        if (named) {
            m.kind = kind;
            kindNamed = true;
        }
    };
    if (!shownToday(r, now)) {
        if (warnDay && onDate(r, now.day + 1, now)) holds(true, AlertKind::DayAhead);             // R1
        if (warnDay && r.everyMonth == 1 && r.day == now.day + 1) holds(true, AlertKind::DayAhead);  // R2
        if (r.everyMonth == 1 && r.day == now.day) holds(false, {});                                // R3
        if (onDate(r, now.day, now) && (r.wholeDay == 1 || atTime)) holds(true, AlertKind::Event);  // R4
        if (today && r.wholeDay == 1) holds(false, {});                                             // R5
        if (r.wholeDay == 0 && today && atTime) holds(false, {});                                   // R6
    }
    const bool hourAhead = r.hour == now.hour + 1 && r.minute == now.minute;
    bool notice = false;
    if (warnHour && onDate(r, now.day, now) && hourAhead) notice = true;        // R7
    if (warnHour && r.wholeDay == 0 && today && hourAhead) notice = true;      // R8
    if (notice) holds(true, AlertKind::HourAhead);
    if (!kindNamed) m.kind = AlertKind::Event;
    m.marksShown = m.due && !notice;
    return m;
}

DueEvent nextDueEvent(const std::vector<EventRecord>& table, const ClockReading& now, int from) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(table.size()); ++i) {
        const EventRecord& r = table[static_cast<std::size_t>(i)];
        if (isMarked(r)) continue;
        const EventMatch m = matchEvent(r, now);
        if (m.due) return {i, m};
    }
    return {-1, {}};
}

std::vector<DueEvent> collectDueEvents(const std::vector<EventRecord>& table, const ClockReading& now) {
    std::vector<DueEvent> due;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isMarked(table[i])) continue;
        const EventMatch m = matchEvent(table[i], now);
        if (m.due) due.push_back({static_cast<int>(i), m});
    }
    return due;
}

namespace {

// The effects for record `i`, due at `at` as `match` says: beep, stamp, alert
// or start its program, mark and save.
void actOnDueRecord(int i, const EventMatch& match, const ClockReading& at, AlertPresenter& presenter, Owner owner) {
    EventRecord& r = EventTable[static_cast<std::size_t>(i)];
    const AlertInfo info = alertInfoFor(r, match.kind, i, at);
    const bool startsProgram = r.startProgram == 1 && match.kind == AlertKind::Event;
    if (r.sound == 1) presenter.beepSweep();
    if (match.marksShown) stampShown(r, at);
    CurrentIndex = i;

    int decision = 0;
    const std::uint32_t generation = EventTableGeneration;
    if (startsProgram)
        presenter.launchProgram(info.text);
    else
        decision = presenter.presentAlert(info) == 1 ? 1 : 0;

    if (generation != EventTableGeneration) {
        // Reloaded while the alert was open: find the record again by its
        // index; if it is gone, there is nothing left to mark or save.
        if (!stillThere(i, info)) return;
        if (match.marksShown) stampShown(EventTable[static_cast<std::size_t>(i)], at);
    }
    EventTable[static_cast<std::size_t>(i)].deleted = static_cast<std::uint32_t>(decision);
    if (eventFileIdentity() != EventTableSource) {
        // Someone else wrote the file since the table was read from it.
        // Their file is the truth: take it, and put on the same record
        // only what this check decided, the stamp and the delete mark.
        const bool stamped = match.marksShown && shownToday(EventTable[static_cast<std::size_t>(i)], at);
        if (loadEvents(owner) != LoadResult::Loaded || !stillThere(i, info)) return;
        PurgePending = static_cast<std::uint32_t>(decision);
        if (!stamped && decision == 0) return;  // the file holds all there is
        EventRecord& fresh = EventTable[static_cast<std::size_t>(i)];
        if (stamped) stampShown(fresh, at);
        if (decision == 1) fresh.deleted = 1;
    }
    PurgePending = static_cast<std::uint32_t>(decision);
    saveEvents(owner);
    // The file is now what this table wrote (or, when the write failed,
    // what it was): only later writes by others count as changes.
    EventTableSource = eventFileIdentity();
}

// Counts a check as under way while it lives; the outermost one, when it
// ends, writes the last minute checked to the state file.
class CheckUnderWay {
public:
    explicit CheckUnderWay(DueCheckState& state) : state_(state) { ++state_.running; }
    ~CheckUnderWay() {
        // A file that cannot be written costs only the catch-up after a
        // restart; a box about it once a minute would cost more.
        if (--state_.running != 0 || state_.stateFile.empty() || !state_.lastChecked) return;
        if (state_.stored == state_.lastChecked) return;
        if (writeLastCheck(state_.stateFile, *state_.lastChecked)) state_.stored = state_.lastChecked;
    }
    CheckUnderWay(const CheckUnderWay&) = delete;
    CheckUnderWay& operator=(const CheckUnderWay&) = delete;

private:
    DueCheckState& state_;
};

}  // namespace

void runDueCheck(DueCheckState& state, const ClockReading& now, AlertPresenter& presenter, Owner owner) {
    // Minutes are compared with their date: after a suspend or a clock change
    // by whole hours the minute alone would repeat.
    const WallMinute minute = wallMinuteOf(now);
    const MinuteSpan span = minutesToCheck(state.lastChecked, minute);
    if (span.empty()) return;
    const CheckUnderWay underWay(state);
    if (EventTable.empty()) {
        // Nothing falls due in an empty table: the minutes before this one
        // count as checked, and this one is tried again at the next tick.
        if (span.first < minute) state.lastChecked = minute - 1;
        return;
    }
    state.lastChecked = minute;

    if (span.first == span.last) {
        // Each record is judged against this reading, on the table as it is when
        // its turn comes: an alert left open may see other checks and reloads.
        for (DueEvent d = nextDueEvent(EventTable, now, 0); d.index >= 0;
             d = nextDueEvent(EventTable, now, d.index + 1))
            actOnDueRecord(d.index, d.match, now, presenter, owner);
        return;
    }

    // Skipped minutes: what fell due in them, found at once on the table as it
    // is now, then raised one after the other with the minute it fell due.
    struct Pending {
        MissedEvent missed;
        AlertInfo info;  // the record as it was found
    };
    std::vector<Pending> pending;
    for (const MissedEvent& m : findMissedEvents(EventTable, span)) {
        const EventRecord& r = EventTable[static_cast<std::size_t>(m.index)];
        pending.push_back({m, alertInfoFor(r, m.match.kind, m.index, m.at)});
    }
    for (const Pending& p : pending) {
        // While earlier alerts were open, one may have deleted the record, a
        // dialog reloaded the table under it, or a later tick raised it and
        // stamped it: then it is no longer due at its minute.
        if (!stillThere(p.missed.index, p.info)) continue;
        const EventRecord& r = EventTable[static_cast<std::size_t>(p.missed.index)];
        if (isMarked(r) || !matchEvent(r, p.missed.at).due) continue;
        actOnDueRecord(p.missed.index, p.missed.match, p.missed.at, presenter, owner);
    }
}

void catchUpAtStart(DueCheckState& state, const ClockReading& now, AlertPresenter& presenter, Owner owner) {
    state.stateFile = lastCheckFilePath();
    const std::optional<WallMinute> last = readLastCheck(state.stateFile);
    if (!last) return;  // the first tick checks its own minute
    state.lastChecked = *last;
    state.stored = *last;
    loadEvents(owner);
    runDueCheck(state, now, presenter, owner);
}

}  // namespace quillo
