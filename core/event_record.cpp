/*
 * Converts an event between its struct and the 168 bytes it takes in the file, and holds the
 * helpers for its text and weekday flags. Both directions run through one field list,
 * recordFields, which drives a Writer or a Reader over a bare byte pointer. Neither checks a
 * length, so the caller must supply RecordSize bytes. Values pass through unchecked: a day of 99
 * survives a round trip.
 */
#include "core/event_record.h"

#include <algorithm>
#include <cstring>

namespace quillo {

namespace {

// Little-endian, field by field.
class Writer {
public:
    explicit Writer(std::uint8_t* out) : out_(out) {}
    void field(std::uint8_t v) { *out_++ = v; }
    // Low byte first: 1998 is 0x07CE and goes out as CE 07, whatever the host's own byte order.
    void field(std::uint16_t v) {
        field(static_cast<std::uint8_t>(v));
        field(static_cast<std::uint8_t>(v >> 8));
    }
    void field(std::uint32_t v) {
        field(static_cast<std::uint16_t>(v));
        field(static_cast<std::uint16_t>(v >> 16));
    }
    template <std::size_t N, class T>
    void field(const std::array<T, N>& a) {
        // Copies N bytes, not N elements, so the arrays in a record must hold one-byte types.
        std::memcpy(out_, a.data(), N);
        out_ += N;
    }

private:
    std::uint8_t* out_;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* in) : in_(in) {}
    void field(std::uint8_t& v) { v = *in_++; }
    void field(std::uint16_t& v) {
        std::uint8_t lo = 0, hi = 0;
        field(lo);
        field(hi);
        v = static_cast<std::uint16_t>(lo | (hi << 8));
    }
    void field(std::uint32_t& v) {
        std::uint16_t lo = 0, hi = 0;
        field(lo);
        field(hi);
        // The upper half is widened before the shift, because a promoted signed int cannot hold
        // 0x8000 << 16.
        v = lo | (static_cast<std::uint32_t>(hi) << 16);
    }
    template <std::size_t N, class T>
    void field(std::array<T, N>& a) {
        std::memcpy(a.data(), in_, N);
        in_ += N;
    }

private:
    const std::uint8_t* in_;
};

// The fields in the order they stand in the file; one list for both ways.
// Inlined into each, so that each compiles to straight copies again (a full
// file encodes and decodes 32767 records).
template <class IO, class Record>
[[gnu::always_inline]] inline void recordFields(IO& io, Record& r) {
    // Order and widths here fix the offsets in the file: text starts at byte 8, deleted at 156.
    // Swapping two lines would still pass a round trip but misread existing files.
    io.field(r.day);
    io.field(r.month);
    io.field(r.year);
    io.field(r.hour);
    io.field(r.minute);
    io.field(r.text);
    io.field(r.warnDayBefore);
    io.field(r.warnHourBefore);
    io.field(r.wholeDay);
    io.field(r.reserved1);
    io.field(r.startProgram);
    io.field(r.everyMonth);
    io.field(r.onMonday);
    io.field(r.onTuesday);
    io.field(r.onWednesday);
    io.field(r.onThursday);
    io.field(r.onFriday);
    io.field(r.onSaturday);
    io.field(r.onSunday);
    io.field(r.everyYear);
    io.field(r.sound);
    io.field(r.deleted);
    io.field(r.lastDay);
    io.field(r.lastMonth);
    io.field(r.lastYear);
    io.field(r.reserved2);
}

}  // namespace

void encodeRecord(const EventRecord& r, std::uint8_t* out) {
    Writer w(out);
    recordFields(w, r);
}

RecordBytes encodeRecord(const EventRecord& record) {
    RecordBytes bytes{};
    encodeRecord(record, bytes.data());
    return bytes;
}

EventRecord decodeRecord(const std::uint8_t* in) {
    Reader rd(in);
    EventRecord r;
    recordFields(rd, r);
    return r;
}

std::string_view recordText(const EventRecord& record) {
    const char* begin = record.text.data();
    // The result points into the record, so it is valid only while the record lives and its text
    // is unchanged.
    const char* end = std::find(begin, begin + TextSize, '\0');
    return {begin, static_cast<std::size_t>(end - begin)};
}

void setRecordText(EventRecord& record, std::string_view cp850) {
    // Clearing first leaves byte 79 zero and no remnant of a longer old text. `cp850` must
    // therefore not be a view of this record's own text.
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
    // Without a zero, find gives npos, which min turns into the 80-byte limit.
    a = a.substr(0, std::min(a.find('\0'), TextSize));
    b = b.substr(0, std::min(b.find('\0'), TextSize));
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // As unsigned values, code page 850 letters above 127 sort behind ASCII even where char is
        // signed.
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace quillo
