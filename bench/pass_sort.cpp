/*
 * Orders the indexes of an event table by text or by date, without moving a record. Both functions
 * share the bookkeeping in Passes, which appends to the caller's vector and marks what is
 * finished, so each pass sees only what is still open. Equal keys keep their table order, because
 * the writing loop runs from the front. Each search starts from a fixed ceiling; a record whose
 * key lies above it is never picked, and the pass limit then ends the loop with false.
 */
#include "bench/pass_sort.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace quillo::bench {

namespace {

// A working copy of the deleted flags: a record is done once it is written,
// and a record marked deleted is done from the start and never written.
class Passes {
public:
    Passes(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) : order_(order) {
        // The caller's vector may hold an earlier result, which must not end up in front of this
        // one.
        order_.clear();
        done_.resize(table.size());
        for (std::size_t i = 0; i < table.size(); ++i) done_[i] = table[i].deleted != 0;
    }

    bool done(std::size_t i) const { return done_[i]; }
    bool allDone() const { return std::all_of(done_.begin(), done_.end(), [](bool d) { return d; }); }
    void write(std::size_t i) {
        order_.push_back(i);
        done_[i] = true;
    }

private:
    std::vector<bool> done_;
    std::vector<std::size_t>& order_;
};

}  // namespace

bool passTextOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    Passes p(table, order);
    // A pass that finds a key writes at least one record, so n passes are enough for a sortable
    // table. With 3 records the limit is 15, and a table that cannot be finished is given up at
    // the end of pass 16. An empty table returns true at once.
    const std::size_t limit = 5 * table.size();
    for (std::size_t passes = 1;; ++passes) {
        if (p.allDone()) return true;
        std::string_view minimum = "\xFE\xFE\xFE\xFE";
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!p.done(i) && compareTexts(recordText(table[i]), minimum) < 0) minimum = recordText(table[i]);
        for (std::size_t i = 0; i < table.size(); ++i)
            if (!p.done(i) && compareTexts(recordText(table[i]), minimum) == 0) p.write(i);
        if (passes > limit) return false;
    }
}

// The groups come out as weekly, monthly, yearly, then the rest. Writing a record takes it out of
// the later groups, so one flagged both monthly and yearly is placed as monthly.
bool passDateOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    Passes p(table, order);
    const std::size_t n = table.size();

    // Weekly events, one pass in table order.
    for (std::size_t i = 0; i < n; ++i)
        if (!p.done(i) && isWeekly(table[i])) p.write(i);

    // Monthly events, by day.
    auto monthly = [&](std::size_t i) { return !p.done(i) && table[i].everyMonth == 1; };
    for (;;) {
        // A monthly record with day 50 or above is not found here and stays open for the last
        // stage. Day 60 with month and year 0 is placed there, ahead of real dates because of its
        // year 0.
        int day = 50;
        bool found = false;
        for (std::size_t i = 0; i < n; ++i)
            if (monthly(i) && table[i].day < day) {
                day = table[i].day;
                found = true;
            }
        if (!found) break;
        for (std::size_t i = 0; i < n; ++i)
            if (monthly(i) && table[i].day == day) p.write(i);
    }

    // Yearly events, by month and day.
    auto yearly = [&](std::size_t i) { return !p.done(i) && table[i].everyYear == 1; };
    for (;;) {
        // On an equal month the day decides, so month 50 with day 10 is still found.
        int month = 50, day = 50;
        bool found = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!yearly(i)) continue;
            const EventRecord& r = table[i];
            if (r.month < month || (r.month == month && r.day < day)) {
                month = r.month;
                day = r.day;
                found = true;
            }
        }
        if (!found) break;
        for (std::size_t i = 0; i < n; ++i)
            if (yearly(i) && table[i].month == month && table[i].day == day) p.write(i);
    }

    // Everything left, by date, then time.
    struct Key {
        int day, month, year, hour, minute;
        // Year is compared first, so 31.12.2024 comes before 1.1.2025.
        auto date() const { return std::tie(year, month, day); }
        auto time() const { return std::tie(hour, minute); }
        bool operator==(const Key&) const = default;
    };
    auto keyOf = [](const EventRecord& r) { return Key{r.day, r.month, r.year, r.hour, r.minute}; };
    const std::size_t limit = 5 * n;
    for (std::size_t passes = 1;; ++passes) {
        if (p.allDone()) return true;
        // A record of the year 6000 lies above this and makes the function return false.
        Key minimum{35, 13, 5000, 25, 61};
        for (std::size_t i = 0; i < n; ++i) {
            if (p.done(i)) continue;
            const Key k = keyOf(table[i]);
            // An earlier date replaces the whole key, time included; the next line lowers the time
            // only within the same date. After 2 March 9:00, 8:00 that day replaces it, but 7:00
            // on 3 March does not.
            if (k.date() < minimum.date()) minimum = k;
            if (k.date() == minimum.date() && k.time() < minimum.time()) minimum = k;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (!p.done(i) && keyOf(table[i]) == minimum) p.write(i);
        if (passes > limit) return false;
    }
}

}  // namespace quillo::bench
