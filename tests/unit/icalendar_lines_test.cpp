// The content lines of an iCalendar text: read in pieces of any size,
// unfolded and numbered, and split into name, parameters and value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/icalendar_detail.h"

namespace quillo::ical {
namespace {

// The part of a ContentLine these tests compare. The defaulted operator== lets EXPECT_EQ compare
// whole vectors, so a missing or surplus line fails as well as a wrong one.
struct Line {
    int number;
    std::string text;
    // Defaults to false so that a case names it only where the line is cut.
    bool tooLong = false;
    bool operator==(const Line&) const = default;
};

// gtest prints a failed comparison through this. The text stops at 40 bytes because some cases
// hold lines of MaxIcsLine bytes.
std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << l.number << ": \"" << l.text.substr(0, 40) << "\"" << (l.tooLong ? " (too long)" : "");
}

// Every line of `text`, read through pieces of at most `piece` bytes.
std::vector<Line> linesOf(const std::string& text, std::size_t piece) {
    // Stands in for a file: the offset counts from the start of the text, the result is the number
    // of bytes copied, and 0 means the end.
    const CalendarReader read = [&](std::uint64_t offset, char* out, std::size_t size) -> long {
        if (offset >= text.size()) return 0;
        // The smallest of the buffer, the piece and the rest. The 8 bytes of "A:1\r\nB:2" in
        // pieces of 3 arrive as 3, 3 and 2.
        const std::size_t n = std::min({size, piece, text.size() - static_cast<std::size_t>(offset)});
        std::copy_n(text.data() + offset, n, out);
        return static_cast<long>(n);
    };
    LineReader reader(read);
    std::vector<Line> out;
    ContentLine line;
    while (reader.next(line)) out.push_back({line.number, line.text, line.tooLong});
    // next() returns false both at the end and after a failed read; only failed() tells them
    // apart.
    EXPECT_FALSE(reader.failed());
    return out;
}

TEST(IcalendarLines, UnfoldedAndNumberedWhateverThePiecesTheTextComesIn) {
    struct Case {
        const char* shows;
        std::string text;
        std::vector<Line> lines;
    };
    // "D:" plus big.substr(2) is exactly MaxIcsLine bytes long, while "D:" plus all of big is two
    // bytes over.
    const std::string big(MaxIcsLine, 'x');
    const Case cases[] = {
        {"CRLF and LF line ends", "A:1\r\nB:2\nC:3\r\n", {{1, "A:1"}, {2, "B:2"}, {3, "C:3"}}},
        {"a blank or a tab continues the line before; its number is where it began",
         "SUMMARY:a long\r\n  text\r\n\tgoes on\r\nDTSTART:2027\r\n",
         {{1, "SUMMARY:a long textgoes on"}, {4, "DTSTART:2027"}}},
        {"a CR inside a line stays", "A:x\ry\r\n", {{1, "A:x\ry"}}},
        {"a byte order mark at the start goes", "\xef\xbb\xbf" "A:1\r\n", {{1, "A:1"}}},
        {"blank lines are passed over but counted", "A:1\r\n\r\n  \r\nB:2\r\n", {{1, "A:1"}, {4, "B:2"}}},
        {"the last line needs no line end", "A:1\r\nB:2", {{1, "A:1"}, {2, "B:2"}}},
        {"a line of exactly the longest length", "D:" + big.substr(2) + "\r\nE:1\r\n",
         {{1, "D:" + big.substr(2)}, {2, "E:1"}}},
        {"a longer line is cut and marked, and the next keeps its number",
         "D:" + big + "\r\n continued\r\nE:1\r\n", {{1, "D:" + big.substr(2), true}, {3, "E:1"}}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases)
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64 * 1024}}) {
            // Pieces of one byte split every CRLF, the byte order mark, and a line end from the
            // blank that folds the next line.
            SCOPED_TRACE(c.shows + std::string(", pieces of ") + std::to_string(piece));
            if (piece < 64 && c.text.size() > 100000) continue;  // the long ones only in real pieces
            EXPECT_EQ(linesOf(c.text, piece), c.lines);
        }
}

TEST(IcalendarLines, ATextThatCannotBeReadEndsTheLines) {
    // The first call delivers 7 bytes, a whole line and the start of a second; a negative result
    // for any later offset reports a read error.
    const CalendarReader read = [](std::uint64_t offset, char* out, std::size_t) -> long {
        if (offset > 0) return -1;
        std::copy_n("A:1\r\nB:", 7, out);
        return 7;
    };
    LineReader reader(read);
    ContentLine line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.text, "A:1");
    // The begun "B:" is not handed out, although at a regular end of text a last line without a
    // line end would be.
    EXPECT_FALSE(reader.next(line));
    EXPECT_TRUE(reader.failed());
}

TEST(IcalendarLines, SplitIntoNameParametersAndValue) {
    using Fault = LineParts::Fault;
    // valueType, tzid and related hold the whole parameter as written, name included, as in
    // "related=END"; they are empty where the parameter is absent.
    struct Case {
        std::string line;
        Fault fault;
        const char* name;
        const char* value;
        int parameters;
        bool badParameter;
        const char* valueType;
        const char* tzid;
        const char* related;
    };
    // Holds exactly MaxIcsParameters parameters, the most that are accepted. One more gives
    // TooManyParameters, with the surplus one counted and the value left empty.
    std::string many = "X-A";
    for (int i = 0; i < MaxIcsParameters; ++i) many += ";P=1";
    // Colons and semicolons inside quotes do not split, so an unclosed quote swallows the colon
    // and leaves NoValue. Of two TZID parameters the first is kept, though both are counted.
    const Case cases[] = {
        {"SUMMARY:Zahnarzt: 10 Uhr", Fault::None, "SUMMARY", "Zahnarzt: 10 Uhr", 0, false, "", "", ""},
        {"SUMMARY:", Fault::None, "SUMMARY", "", 0, false, "", "", ""},
        {"DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME:20270105T100000", Fault::None, "DTSTART", "20270105T100000", 2,
         false, "VALUE=DATE-TIME", "TZID=Europe/Berlin", ""},
        {"TRIGGER;related=END:-PT5M", Fault::None, "TRIGGER", "-PT5M", 1, false, "", "", "related=END"},
        {"ATTENDEE;CN=\"Doe; John: Dr.\";ROLE=CHAIR:mailto:j@x.de", Fault::None, "ATTENDEE", "mailto:j@x.de", 2,
         false, "", "", ""},
        {"DTSTART;TZID=A;TZID=B:1", Fault::None, "DTSTART", "1", 2, false, "", "TZID=A", ""},
        {"X-A;NOEQUALS:1", Fault::None, "X-A", "1", 1, true, "", "", ""},
        {many + ":1", Fault::None, "X-A", "1", MaxIcsParameters, false, "", "", ""},
        {many + ";P=1:1", Fault::TooManyParameters, "X-A", "", MaxIcsParameters + 1, false, "", "", ""},
        {"X-A;CN=\"open:1", Fault::NoValue, "X-A", "", 1, true, "", "", ""},
        {"this is no property", Fault::NoName, "", "", 0, false, "", "", ""},
        {":no name", Fault::NoName, "", "", 0, false, "", "", ""},
        {"NOVALUE", Fault::NoValue, "NOVALUE", "", 0, false, "", "", ""},
        {"DTSTART;VALUE=DATE", Fault::NoValue, "DTSTART", "", 1, false, "VALUE=DATE", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, 60));
        const LineParts got = splitLine(c.line);
        EXPECT_EQ(got.fault, c.fault);
        EXPECT_EQ(got.name, c.name);
        EXPECT_EQ(got.value, c.value);
        EXPECT_EQ(got.parameters, c.parameters);
        EXPECT_EQ(got.badParameter, c.badParameter);
        EXPECT_EQ(got.valueType, c.valueType);
        EXPECT_EQ(got.tzid, c.tzid);
        EXPECT_EQ(got.related, c.related);
    }
}

TEST(IcalendarLines, ShortTextsAreCutBetweenCharacters) {
    EXPECT_EQ(shortText("kurz"), "kurz");
    EXPECT_EQ(shortText(std::string(60, 'a')), std::string(60, 'a'));
    // The two-byte character would occupy bytes 60 and 61, across the default limit of 60, so it
    // is dropped whole and 59 bytes remain before the dots.
    EXPECT_EQ(shortText(std::string(59, 'a') + "\xc3\xbc" "b"), std::string(59, 'a') + "...");
    // The limit does not include the dots: 3 bytes are kept and the result is 6 long.
    EXPECT_EQ(shortText("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace quillo::ical
