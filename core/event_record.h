// One event as it stands in "Quillo!.dat": 168 bytes, little-endian, encoded
// and decoded field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillo {

inline constexpr std::size_t RecordSize = 168;
inline constexpr std::size_t TextSize = 80;       // including the terminating zero
inline constexpr std::size_t MaxTextLength = 79;  // characters a text can hold
inline constexpr int MaxRecords = 32767;          // record count and indexes are i16

struct EventRecord {
    std::uint16_t day = 0;    // 1..31; 0 for a weekly event
    std::uint16_t month = 0;  // 1..12; 0 for a monthly or weekly event
    std::uint16_t year = 0;   // four digits; 0 for a yearly, monthly or weekly event
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::array<char, TextSize> text{};  // code page 850, zero-terminated
    std::uint32_t warnDayBefore = 0;
    std::uint32_t warnHourBefore = 0;
    std::uint32_t wholeDay = 0;
    std::array<std::uint8_t, 12> reserved1{};
    std::uint32_t startProgram = 0;
    std::uint32_t everyMonth = 0;
    std::uint32_t onMonday = 0;
    std::uint32_t onTuesday = 0;
    std::uint32_t onWednesday = 0;
    std::uint32_t onThursday = 0;
    std::uint32_t onFriday = 0;
    std::uint32_t onSaturday = 0;
    std::uint32_t onSunday = 0;
    std::uint32_t everyYear = 0;
    std::uint32_t sound = 0;
    std::uint32_t deleted = 0;
    std::uint16_t lastDay = 0;
    std::uint16_t lastMonth = 0;
    std::uint16_t lastYear = 0;
    std::array<std::uint8_t, 2> reserved2{};

    bool operator==(const EventRecord&) const = default;
};

using RecordBytes = std::array<std::uint8_t, RecordSize>;

void encodeRecord(const EventRecord& record, std::uint8_t* out);
RecordBytes encodeRecord(const EventRecord& record);
EventRecord decodeRecord(const std::uint8_t* in);

// The text up to its terminating zero, never more than the 80 bytes of the
// field (a damaged record may have no zero).
std::string_view recordText(const EventRecord& record);

// Whether the record is marked deleted: only the flag 1 marks it; a record
// with any other value (a damaged or foreign file) is kept as it is.
inline bool isMarked(const EventRecord& record) { return record.deleted == 1; }

// Stores up to 79 bytes of `cp850` and fills the rest of the field with zeros.
void setRecordText(EventRecord& record, std::string_view cp850);

// The weekday flag for weekday 0 = Sunday .. 6 = Saturday.
std::uint32_t weekdayFlag(const EventRecord& record, int weekday);
std::uint32_t& weekdayFlag(EventRecord& record, int weekday);

// True when any weekday flag equals 1.
bool isWeekly(const EventRecord& record);

// Byte-wise comparison of two event texts as zero-terminated strings of at most
// 80 bytes: negative, zero or positive like strcmp.
int compareTexts(std::string_view a, std::string_view b);

}  // namespace quillo
