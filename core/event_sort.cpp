#include "core/event_sort.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quillo {

bool textSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    static constexpr std::string_view Ceiling = "\xFE\xFE\xFE\xFE";
    order.clear();
    std::vector<std::string_view> texts(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (isMarked(table[i])) continue;
        texts[i] = recordText(table[i]);
        // The pass algorithm only ever picks a text at or below four bytes 0xFE.
        if (texts[i] > Ceiling) return false;
        order.push_back(i);
    }
    // Views end at the text's zero, so they compare byte-wise unsigned like strcmp.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
    return true;
}

bool dateSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order) {
    order.clear();
    std::vector<bool> done(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) done[i] = isMarked(table[i]);

    // Takes every record not yet placed that `key` gives a key below
    // `ceiling` for, in the order of that key and, for equal keys, of the table.
    auto place = [&](auto key, std::uint64_t ceiling, bool ceilingIncluded) {
        std::vector<std::pair<std::uint64_t, std::size_t>> part;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (done[i]) continue;
            const std::optional<std::uint64_t> k = key(table[i]);
            if (!k || *k > ceiling || (*k == ceiling && !ceilingIncluded)) continue;
            part.emplace_back(*k, i);
            done[i] = true;
        }
        std::sort(part.begin(), part.end());  // the index breaks ties: stable
        for (const auto& [k, i] : part) order.push_back(i);
    };
    using Key = std::optional<std::uint64_t>;

    // Weekly events in table order.
    place([](const EventRecord& r) { return isWeekly(r) ? Key(0) : Key(); }, 0, true);
    // Monthly events by day, then yearly events by month and day. The pass
    // algorithm looks for keys below 50 (day and month); others fall through.
    place([](const EventRecord& r) { return r.everyMonth == 1 ? Key(r.day) : Key(); }, 50, false);
    place([](const EventRecord& r) { return r.everyYear == 1 ? Key(std::uint64_t(r.month) << 16 | r.day) : Key(); },
          std::uint64_t(50) << 16 | 50, false);
    // Everything else by year, month, day, hour and minute, packed into one
    // number. A record above the pass algorithm's starting key (5000, 13, 35,
    // 25, 61) can never be chosen: the pass algorithm ends in its pass limit.
    auto dated = [](const EventRecord& r) {
        return Key(std::uint64_t(r.year) << 48 | std::uint64_t(r.month) << 32 | std::uint64_t(r.day) << 16 |
                   std::uint64_t(r.hour) << 8 | r.minute);
    };
    const std::uint64_t start = std::uint64_t(5000) << 48 | std::uint64_t(13) << 32 | std::uint64_t(35) << 16 | 25 << 8 | 61;
    place(dated, start, true);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (!done[i]) return false;
    return true;
}

}  // namespace quillo
