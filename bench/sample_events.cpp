// The sample event files the benchmarks work on: a fixed mix of one-time,
// whole-day, yearly, monthly and weekly events with German texts in code page
// 850, some of them as long as a text can be, and a few marked records.
#include "bench/sample_events.h"

#include <map>
#include <string>

namespace quillo {

namespace {

// A fixed 64-bit LCG, so every run and every machine gets the same events.
class Rng {
public:
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }
    template <std::size_t N>
    const char* pick(const char* const (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    std::uint64_t state_ = 0x5157494C4C4F21ULL;
};

// Texts in code page 850 (0x81 ü, 0x84 ä, 0x94 ö, 0x99 Ö, 0xE1 ß).
constexpr const char* Subjects[] = {
    "Zahnarzt", "Besprechung", "Elternabend", "Steuererkl\x84rung abgeben", "Team-Meeting", "Arzttermin",
    "Friseur", "Werkstatt: Inspektion", "Abteilungsrunde", "\x99lwechsel", "Anruf", "Projekt Review",
    "Bank", "Termin beim Notar", "Flug nach M\x81nchen", "Kundentermin", "Vortrag", ("Elterngespr\x84" "ch"),
};
constexpr const char* Names[] = {
    "M\x81ller", "Schmidt", "Bauer", "Wei\xE1", "Novak", "Lee", "Fischer", "K\x94nig", "Yilmaz",
    "Hoffmann", "Sch\x84" "fer", "Becker", "Wagner", "Garc\xA1" "a", "Nguyen", "Zimmermann",
};
constexpr const char* Monthly[] = {"Miete \x81" "berweisen", "Zeitung bezahlen", "Backup pr\x81" "fen",
                                   "Z\x84hlerstand notieren", "Abrechnung"};
constexpr const char* Weekly[] = {"M\x81ll rausbringen", "Training", "Yoga", "Chorprobe", "Team-Meeting",
                                  "Wochenplanung", "Altpapier"};
constexpr const char* Yearly[] = {"Geburtstag", "Hochzeitstag", "Namenstag", "Jahrestag"};

std::string appointmentText(Rng& rng) {
    std::string text = rng.pick(Subjects);
    switch (rng.below(4)) {
    case 0: break;
    case 1: text += std::string(" ") + rng.pick(Names); break;
    case 2: text += std::string(" mit ") + rng.pick(Names) + ", Raum " + std::to_string(100 + rng.below(400)); break;
    default:  // longer than a text can hold: cut at 79 bytes
        text += std::string(" bei ") + rng.pick(Names) + " - Unterlagen mitbringen und vorher anrufen, Tel. 0" +
                std::to_string(100000 + rng.below(900000)) + " (Durchwahl " + std::to_string(rng.below(100)) + ")";
    }
    return text;
}

EventRecord sampleEvent(Rng& rng) {
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    EventRecord r;
    auto setDate = [&] {
        r.month = static_cast<std::uint16_t>(1 + rng.below(12));
        r.day = static_cast<std::uint16_t>(1 + rng.below(MonthDays[r.month - 1]));
    };
    auto setTime = [&] {
        r.hour = static_cast<std::uint8_t>(7 + rng.below(14));
        r.minute = static_cast<std::uint8_t>(5 * rng.below(12));
        r.warnHourBefore = rng.below(3) == 0;
    };
    const int kind = rng.below(100);
    if (kind < 40) {  // one-time, at a time of day
        setDate();
        r.year = static_cast<std::uint16_t>(2024 + rng.below(4));
        setTime();
        setRecordText(r, appointmentText(rng));
    } else if (kind < 55) {  // one-time, the whole day
        setDate();
        r.year = static_cast<std::uint16_t>(2024 + rng.below(4));
        r.wholeDay = 1;
        setRecordText(r, appointmentText(rng));
    } else if (kind < 75) {  // yearly, mostly whole-day
        setDate();
        r.everyYear = 1;
        if (rng.below(4) == 0)
            setTime();
        else
            r.wholeDay = 1;
        setRecordText(r, std::string(rng.pick(Yearly)) + " " + rng.pick(Names));
    } else if (kind < 85) {  // monthly
        r.day = static_cast<std::uint16_t>(1 + rng.below(31));
        r.everyMonth = 1;
        setTime();
        setRecordText(r, rng.pick(Monthly));
    } else {  // weekly, on one day or two
        weekdayFlag(r, rng.below(7)) = 1;
        if (rng.below(4) == 0) weekdayFlag(r, rng.below(7)) = 1;
        setTime();
        setRecordText(r, rng.pick(Weekly));
    }
    r.warnDayBefore = rng.below(4) == 0;
    r.deleted = rng.below(40) == 0;  // a few marked records, as the file holds them until a rewrite
    return r;
}

}  // namespace

const std::vector<EventRecord>& sampleEvents(int count) {
    static std::map<int, std::vector<EventRecord>> cache;
    auto& events = cache[count];
    if (events.empty()) {
        Rng rng;
        for (int i = 0; i < count; ++i) events.push_back(sampleEvent(rng));
    }
    return events;
}

// The event file for `count` sample events, as bytes.
const std::vector<std::uint8_t>& sampleFile(int count) {
    static std::map<int, std::vector<std::uint8_t>> cache;
    auto& bytes = cache[count];
    if (bytes.empty()) {
        const auto& events = sampleEvents(count);
        bytes.resize(events.size() * RecordSize);
        for (std::size_t i = 0; i < events.size(); ++i) encodeRecord(events[i], bytes.data() + i * RecordSize);
    }
    return bytes;
}

}  // namespace quillo
