#include "core/catch_up.h"

#include <algorithm>

#include "core/calendar.h"

namespace quillo {

namespace {

constexpr WallMinute MinutesPerDay = 24 * 60;

WallMinute floorDiv(WallMinute a, WallMinute b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days from 01.01.1970 of a date of the proleptic Gregorian calendar.
WallMinute daysFromCivil(WallMinute year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const WallMinute era = floorDiv(year, 400);
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<WallMinute>(doe) - 719468;
}

void civilFromDays(WallMinute days, int& year, int& month, int& day) {
    days += 719468;
    const WallMinute era = floorDiv(days, 146097);
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<WallMinute>(yoe) + era * 400 + (month <= 2 ? 1 : 0));
}

// Drops the notices of `found` (one record's alerts, in order) that its own
// event alert follows.
void dropAnnouncedNotices(std::vector<MissedEvent>& found) {
    bool eventLater = false;
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        if (it->match.kind == AlertKind::Event)
            eventLater = true;
        else if (eventLater)
            it->match.due = false;
    }
    std::erase_if(found, [](const MissedEvent& m) { return !m.match.due; });
}

// Minute of the day at which `r`'s time condition holds (its own minute,
// `hoursBefore` 0) or its one-hour notice's does (1); -1 when no clock
// reading has that time.
int timeOfDay(const EventRecord& r, int hoursBefore) {
    const int hour = r.hour - hoursBefore;
    if (hour < 0 || hour > 23 || r.minute > 59) return -1;
    return hour * 60 + r.minute;
}

// The alerts of record `index` in `span`, in order, notices it announces
// itself already dropped.
void searchRecord(const EventRecord& record, int index, MinuteSpan span, std::vector<MissedEvent>& found) {
    EventRecord r = record;
    // An hour of the day at which neither time condition holds: there the
    // rules depend only on the date and on the stamp.
    const int plainHour = r.hour >= 2 ? 0 : 5;
    const int own = timeOfDay(r, 0);
    const int notice = timeOfDay(r, 1);
    for (WallMinute x = span.first; x <= span.last;) {
        const WallMinute dayStart = floorDiv(x, MinutesPerDay) * MinutesPerDay;
        const WallMinute dayLast = std::min(span.last, dayStart + MinutesPerDay - 1);
        ClockReading reading = readingAt(dayStart);
        while (x <= dayLast) {
            reading.hour = plainHour;
            reading.minute = 0;
            WallMinute next = x;
            if (!matchEvent(r, reading).due) {
                // Only the record's own minute or its notice's can be due.
                next = dayLast + 1;
                for (const int time : {own, notice})
                    if (time >= 0 && dayStart + time >= x) next = std::min(next, dayStart + time);
                if (next > dayLast) break;
            }
            const int ofDay = static_cast<int>(next - dayStart);
            reading.hour = ofDay / 60;
            reading.minute = ofDay % 60;
            const EventMatch m = matchEvent(r, reading);
            if (m.due) {
                found.push_back({reading, index, m});
                if (m.marksShown) stampShown(r, reading);
            }
            x = next + 1;
        }
        x = dayLast + 1;
    }
}

}  // namespace

WallMinute wallMinuteOf(const ClockReading& r) {
    return daysFromCivil(r.year, static_cast<unsigned>(r.month), static_cast<unsigned>(r.day)) * MinutesPerDay +
           r.hour * 60 + r.minute;
}

ClockReading readingAt(WallMinute minute) {
    const WallMinute days = floorDiv(minute, MinutesPerDay);
    const auto ofDay = static_cast<int>(minute - days * MinutesPerDay);
    ClockReading r;
    civilFromDays(days, r.year, r.month, r.day);
    r.hour = ofDay / 60;
    r.minute = ofDay % 60;
    r.second = 0;
    r.hundredths = 0;
    r.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 01.01.1970 was a Thursday
    return r;
}

MinuteSpan minutesToCheck(std::optional<WallMinute> lastChecked, WallMinute now) {
    if (!lastChecked) return {now, now};
    if (now > *lastChecked) return {std::max(*lastChecked + 1, now - CatchUpLimit + 1), now};
    if (*lastChecked - now > ClockCorrectionLimit) return {now, now};
    return {};
}

std::vector<MissedEvent> findMissedEvents(const std::vector<EventRecord>& table, MinuteSpan span) {
    std::vector<MissedEvent> all;
    std::vector<MissedEvent> one;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isMarked(table[i])) continue;
        one.clear();
        searchRecord(table[i], static_cast<int>(i), span, one);
        if (one.empty()) continue;
        dropAnnouncedNotices(one);
        all.insert(all.end(), one.begin(), one.end());
    }
    // Records were searched one after the other; the alerts come minute by
    // minute, and within a minute in table order, as they were found.
    std::vector<std::pair<WallMinute, std::size_t>> order;
    order.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) order.emplace_back(wallMinuteOf(all[i].at), i);
    std::sort(order.begin(), order.end());
    std::vector<MissedEvent> sorted;
    sorted.reserve(all.size());
    for (const auto& [minute, i] : order) sorted.push_back(all[i]);
    return sorted;
}

std::vector<MissedEvent> walkMissedMinutes(const std::vector<EventRecord>& table, MinuteSpan span) {
    std::vector<EventRecord> walked = table;
    std::vector<MissedEvent> all;
    for (WallMinute minute = span.first; minute <= span.last; ++minute) {
        const ClockReading reading = readingAt(minute);
        for (const DueEvent& d : collectDueEvents(walked, reading)) {
            all.push_back({reading, d.index, d.match});
            if (d.match.marksShown) stampShown(walked[static_cast<std::size_t>(d.index)], reading);
        }
    }
    // A notice is left out when its record's event alert comes later.
    std::vector<std::size_t> lastEvent(table.size(), 0);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].match.kind == AlertKind::Event) lastEvent[static_cast<std::size_t>(all[i].index)] = i + 1;
    std::vector<MissedEvent> kept;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool notice = all[i].match.kind != AlertKind::Event;
        if (!(notice && lastEvent[static_cast<std::size_t>(all[i].index)] > i + 1)) kept.push_back(all[i]);
    }
    return kept;
}

}  // namespace quillo
