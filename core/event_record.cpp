#include "core/event_record.h"

#include <algorithm>
#include <cstring>

namespace quillo {

namespace {

class Writer {
public:
    explicit Writer(std::uint8_t* out) : out_(out) {}
    void u8(std::uint8_t v) { *out_++ = v; }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    template <std::size_t N, class T>
    void bytes(const std::array<T, N>& a) {
        std::memcpy(out_, a.data(), N);
        out_ += N;
    }

private:
    std::uint8_t* out_;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* in) : in_(in) {}
    std::uint8_t u8() { return *in_++; }
    std::uint16_t u16() {
        std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    template <std::size_t N, class T>
    void bytes(std::array<T, N>& a) {
        std::memcpy(a.data(), in_, N);
        in_ += N;
    }

private:
    const std::uint8_t* in_;
};

}  // namespace

void encodeRecord(const EventRecord& r, std::uint8_t* out) {
    Writer w(out);
    w.u16(r.day);
    w.u16(r.month);
    w.u16(r.year);
    w.u8(r.hour);
    w.u8(r.minute);
    w.bytes(r.text);
    w.u32(r.warnDayBefore);
    w.u32(r.warnHourBefore);
    w.u32(r.wholeDay);
    w.bytes(r.reserved1);
    w.u32(r.startProgram);
    w.u32(r.everyMonth);
    w.u32(r.onMonday);
    w.u32(r.onTuesday);
    w.u32(r.onWednesday);
    w.u32(r.onThursday);
    w.u32(r.onFriday);
    w.u32(r.onSaturday);
    w.u32(r.onSunday);
    w.u32(r.everyYear);
    w.u32(r.sound);
    w.u32(r.deleted);
    w.u16(r.lastDay);
    w.u16(r.lastMonth);
    w.u16(r.lastYear);
    w.bytes(r.reserved2);
}

RecordBytes encodeRecord(const EventRecord& record) {
    RecordBytes bytes{};
    encodeRecord(record, bytes.data());
    return bytes;
}

EventRecord decodeRecord(const std::uint8_t* in) {
    Reader rd(in);
    EventRecord r;
    r.day = rd.u16();
    r.month = rd.u16();
    r.year = rd.u16();
    r.hour = rd.u8();
    r.minute = rd.u8();
    rd.bytes(r.text);
    r.warnDayBefore = rd.u32();
    r.warnHourBefore = rd.u32();
    r.wholeDay = rd.u32();
    rd.bytes(r.reserved1);
    r.startProgram = rd.u32();
    r.everyMonth = rd.u32();
    r.onMonday = rd.u32();
    r.onTuesday = rd.u32();
    r.onWednesday = rd.u32();
    r.onThursday = rd.u32();
    r.onFriday = rd.u32();
    r.onSaturday = rd.u32();
    r.onSunday = rd.u32();
    r.everyYear = rd.u32();
    r.sound = rd.u32();
    r.deleted = rd.u32();
    r.lastDay = rd.u16();
    r.lastMonth = rd.u16();
    r.lastYear = rd.u16();
    rd.bytes(r.reserved2);
    return r;
}

std::string_view recordText(const EventRecord& record) {
    const char* begin = record.text.data();
    const char* end = std::find(begin, begin + TextSize, '\0');
    return {begin, static_cast<std::size_t>(end - begin)};
}

void setRecordText(EventRecord& record, std::string_view cp850) {
    record.text.fill('\0');
    const std::size_t n = std::min(cp850.size(), MaxTextLength);
    std::copy_n(cp850.data(), n, record.text.data());
}

std::uint32_t weekdayFlag(const EventRecord& r, int weekday) {
    return weekdayFlag(const_cast<EventRecord&>(r), weekday);
}

std::uint32_t& weekdayFlag(EventRecord& r, int weekday) {
    switch (weekday) {
    case 0: return r.onSunday;
    case 1: return r.onMonday;
    case 2: return r.onTuesday;
    case 3: return r.onWednesday;
    case 4: return r.onThursday;
    case 5: return r.onFriday;
    default: return r.onSaturday;
    }
}

bool isWeekly(const EventRecord& r) {
    for (int w = 0; w < 7; ++w)
        if (weekdayFlag(r, w) == 1) return true;
    return false;
}

int compareTexts(std::string_view a, std::string_view b) {
    a = a.substr(0, std::min(a.find('\0'), TextSize));
    b = b.substr(0, std::min(b.find('\0'), TextSize));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace quillo
