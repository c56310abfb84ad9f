// The content lines of an iCalendar text: read in pieces, unfolded, numbered
// and split into name, parameters and value, all in linear time.
#include "core/icalendar_detail.h"

#include <algorithm>
#include <cstring>

namespace quillo::ical {

namespace {

// Bounds one read, not one line: a line longer than this is put together from several pieces.
constexpr std::size_t PieceSize = 64 * 1024;

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

// Cuts to at most `size` bytes, and the dots come on top. text[cut] is the first byte dropped;
// while it is a UTF-8 continuation byte the cut moves back, so no character is split: "aéb" at
// size 2 gives "a...".
std::string shortText(std::string_view text, std::size_t size) {
    if (text.size() <= size) return std::string(text);
    std::size_t cut = size;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// Folds ASCII letters of `text` only, so `upper` must already be in capitals or it cannot match.
bool equalsNoCase(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[i]) return false;
    }
    return true;
}

LineReader::LineReader(const CalendarReader& read) : read_(read), buffer_(PieceSize) {}

// Overwrites the buffer, so it may run only once pos_ has reached end_. The end and a failure both
// stick: pos_ and end_ stay equal and the reader is not called again.
bool LineReader::fill() {
    if (ended_ || failed_) return false;
    const long n = read_(offset_, buffer_.data(), buffer_.size());
    if (n < 0) {
        failed_ = true;
        return false;
    }
    if (n == 0) {
        ended_ = true;
        return false;
    }
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    offset_ += static_cast<std::uint64_t>(n);
    return true;
}

// Reads the next piece when this one is used up; after false, buffer_[pos_] is valid. A failed
// read also looks like the end, which is why next() checks failed_.
bool LineReader::atEnd() { return pos_ == end_ && !fill(); }

// Keeps one byte beyond the longest line, for the CR before its LF.
void LineReader::append(ContentLine& line, const char* from, std::size_t n) {
    if (line.tooLong) return;
    // The text never grows past MaxIcsLine + 1, so the subtraction below cannot wrap.
    if (line.text.size() + n > MaxIcsLine + 1) {
        line.text.append(from, MaxIcsLine + 1 - line.text.size());
        line.tooLong = true;
        return;
    }
    line.text.append(from, n);
}

bool LineReader::next(ContentLine& line) {
    for (;;) {
        line.text.clear();
        line.tooLong = false;
        if (atEnd()) return false;
        line.number = physical_ + 1;
        for (;;) {
            // One physical line.
            ++physical_;
            for (;;) {
                if (atEnd()) break;
                const char* start = buffer_.data() + pos_;
                const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
                const std::size_t n = newline ? static_cast<std::size_t>(newline - start) : end_ - pos_;
                append(line, start, n);
                pos_ += n;
                if (newline) {
                    ++pos_;
                    break;
                }
            }
            // Done before a continuation is joined on, or the CR would end up inside the text. In
            // a line cut short the last byte kept is not its end.
            if (!line.tooLong && !line.text.empty() && line.text.back() == '\r') line.text.pop_back();
            // A blank or tab at the start of the next one continues this line.
            if (atEnd()) break;
            const char c = buffer_[pos_];
            if (c != ' ' && c != '\t') break;
            // Only one blank belongs to the fold; further ones are text.
            ++pos_;
        }
        if (failed_) return false;
        // Without a CR to remove, a line of exactly MaxIcsLine + 1 bytes gets past append() and is
        // caught here.
        if (line.text.size() > MaxIcsLine) {
            line.text.resize(MaxIcsLine);
            line.tooLong = true;
        }
        // Some programs start their UTF-8 files with a byte order mark.
        if (line.number == 1 && line.text.starts_with("\xef\xbb\xbf")) line.text.erase(0, 3);
        if (!line.tooLong && isBlank(line.text)) continue;
        return true;
    }
}

// The parts are views into `line`, which must outlive them. "DTSTART;TZID=Europe/Berlin:1998"
// gives the name DTSTART, tzid "TZID=Europe/Berlin" with its own name included, and the value
// 1998.
LineParts splitLine(std::string_view line) {
    LineParts parts;
    std::size_t i = 0;
    while (i < line.size() && isNameChar(line[i])) ++i;
    if (i == 0 || (i < line.size() && line[i] != ';' && line[i] != ':')) {
        parts.fault = LineParts::Fault::NoName;
        return parts;
    }
    parts.name = line.substr(0, i);
    while (i < line.size() && line[i] == ';') {
        if (++parts.parameters > MaxIcsParameters) {
            parts.fault = LineParts::Fault::TooManyParameters;
            return parts;
        }
        const std::size_t start = ++i;
        while (i < line.size() && isNameChar(line[i])) ++i;
        const std::string_view name = line.substr(start, i - start);
        // Does not end the split, so the value is still found.
        if (name.empty() || i == line.size() || line[i] != '=') parts.badParameter = true;
        // Its values, up to the ";" of the next parameter or the ":" of the
        // value; quoted values may hold either.
        while (i < line.size() && line[i] != ';' && line[i] != ':') {
            if (line[i] == '"') {
                // Jumps past the closing quote; without one, nothing tells where the value begins.
                const std::size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) {
                    parts.badParameter = true;
                    parts.fault = LineParts::Fault::NoValue;
                    return parts;
                }
                i = close + 1;
            } else {
                ++i;
            }
        }
        const std::string_view whole = line.substr(start, i - start);
        std::string_view* kept = equalsNoCase(name, "VALUE")     ? &parts.valueType
                                 : equalsNoCase(name, "TZID")    ? &parts.tzid
                                 : equalsNoCase(name, "RELATED") ? &parts.related
                                                                 : nullptr;
        // Of repeated parameters the first counts.
        if (kept && kept->empty()) *kept = whole;
    }
    if (i == line.size()) {
        parts.fault = LineParts::Fault::NoValue;
        return parts;
    }
    parts.value = line.substr(i + 1);
    return parts;
}

}  // namespace quillo::ical
