// The export and import options on real files in a working directory.
#include "app/autostart.h"
#include "app/command_line.h"
#include "app/data_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/event_store.h"
#include "core/event_table.h"
#include "core/icalendar.h"
#include "core/settings.h"
#include "platform/single_instance.h"
#include "tests/unit/test_support.h"

namespace quillo {
namespace {

using namespace quillo::test;

// Initialising this constant runs the lambda before main, so local time conversions in the process
// follow Berlin time whatever the machine is set to. tzset makes the C library take up the changed
// TZ. The returned value serves only to give the constant something to hold.
const bool InBerlin = [] {
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return true;
}();

// The tests name their files relative to the working directory, which is the fixture's own folder,
// and look at the results through dir().
class IcsCommandLine : public WorkDirTest {
protected:
    // Binary mode keeps the CRLF line ends as given. The stream is a temporary, so the file is
    // flushed and closed when the statement ends and an import right after it reads the whole
    // text. A folder in the name has to exist already.
    void writeText(const char* name, const std::string& text) const {
        std::ofstream(dir() / name, std::ios::binary) << text;
    }
    // Runs one import and returns its status: 0 when all events came in, 1 when some were left
    // out, 2 when nothing was imported. What it wrote to stderr goes to report and replaces the
    // text of the call before.
    int import(const char* name) {
        testing::internal::CaptureStderr();
        const int status = importIcsFile(name);
        report = testing::internal::GetCapturedStderr();
        return status;
    }
    std::string report;
};

std::vector<EventRecord> everyKind();

std::string exportCalendarText();

// Eight records that cover one-time, yearly, monthly and weekly events, timed and whole-day, with
// 29 February and the 31st among the dates. Their order counts, since tests compare whole lists,
// and the limit test relies on there being more than two.
std::vector<EventRecord> everyKind() {
    // The text holds a byte beyond ASCII, so the round trip also has to bring back such a
    // character unchanged.
    EventRecord notices = oneTime("Alles \x84", 2, 2, 2027, 7, 15);
    notices.warnHourBefore = notices.warnDayBefore = notices.sound = 1;
    EventRecord program = weekly("xclock", {2}, 8, 0);
    program.startProgram = 1;
    return {oneTime("Einmal", 5, 3, 2027, 14, 30), wholeDay(oneTime("Tag", 29, 2, 2028)), yearly("Jahr", 29, 2, 12, 0),
            monthly("Monat", 31, 8, 5),           weekly("Woche", {1, 3, 5}, 19, 45),   wholeDay(weekly("Ende", {6, 0})),
            notices,                              program};
}

// The import tests take their input from the exporter, so it follows the format without a second
// copy of the text to maintain.
std::string exportCalendarText() { return exportCalendar(everyKind(), 0); }

TEST_F(IcsCommandLine, ExportThenImportIntoAnEmptyFolderGivesTheSameRecords) {
    // records is what has to come back. stored is the same list with additions that the export
    // must drop, so comparing with records at the end checks both directions at once.
    std::vector<EventRecord> records = everyKind();
    std::vector<EventRecord> stored = records;
    stored[0].lastDay = 5;  // stamps and reserved bytes do not travel
    stored[0].lastMonth = 3;
    stored[0].lastYear = 2027;
    stored[1].reserved1[0] = 7;
    // A record marked as deleted, put between live ones. If the export wrote it, the import would
    // bring back nine records instead of eight.
    EventRecord marked = oneTime("weg", 1, 1, 2027);
    marked.deleted = 1;
    stored.insert(stored.begin() + 2, marked);
    writeRecords("Quillo!.dat", stored);

    ASSERT_EQ(exportIcsFile("out.ics"), 0);
    // Without this the import would add behind the old records, and the list would hold them
    // twice.
    std::filesystem::remove(dir() / "Quillo!.dat");
    ASSERT_EQ(import("out.ics"), 0) << report;
    EXPECT_EQ(readRecords("Quillo!.dat"), records);
    EXPECT_TRUE(messages.shown.empty());
}

// The old record carries a stamp and reserved bytes, which an import must leave as they are in
// records it did not add.
TEST_F(IcsCommandLine, ImportAddsBehindWhatTheFileHoldsInOneWrite) {
    EventRecord old = oneTime("alt", 1, 1, 2027);
    old.lastDay = 1;
    old.reserved2 = {1, 2};
    writeRecords("Quillo!.dat", {old}, 5);  // the remainder of a damaged write goes
    writeText("in.ics", exportCalendarText());
    ASSERT_EQ(import("in.ics"), 0) << report;
    std::vector<EventRecord> expected = {old};
    for (const EventRecord& r : everyKind()) expected.push_back(r);
    EXPECT_EQ(readRecords("Quillo!.dat"), expected);
    // The size is exactly nine records, one old and eight new, so the five odd bytes are neither
    // kept nor left between the old records and the new ones.
    EXPECT_EQ(std::filesystem::file_size(dir() / "Quillo!.dat"), expected.size() * RecordSize);
}

TEST_F(IcsCommandLine, SkippedEventsAreReportedAndTheRestImported) {
    writeText("in.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:gut\r\nDTSTART:20270105T080000\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nSUMMARY:endet\r\nDTSTART:20270105T080000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");
    AppSettings.language = 1;
    EXPECT_EQ(import("in.ics"), 1);
    EXPECT_NE(report.find("in.ics:7: \"endet\": not imported: the recurrence ends (COUNT or UNTIL)\n"), std::string::npos)
        << report;
    EXPECT_EQ(fileTexts(), std::vector<std::string>{"gut"});
}

// The report holds two numbers: 7 is the line where the event begins, 9 the line of the value that
// cannot be read. The whole of stderr is compared, so an additional line would fail the test as
// well.
TEST_F(IcsCommandLine, AnEventThatCannotBeReadIsNamedAndTheRestImported) {
    writeRecords("Quillo!.dat", {oneTime("alt", 1, 1, 2027)});
    writeText("in.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:gut\r\nDTSTART:20270105T080000\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nSUMMARY:kaputt\r\nDTSTART:2027\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    AppSettings.language = 1;
    EXPECT_EQ(import("in.ics"), 1);
    EXPECT_EQ(report,
              "in.ics:7: \"kaputt\": not imported: line 9: the value of DTSTART cannot be read: \"2027\"\n"
              "quillo: 1 events imported, 1 not imported\n");
    EXPECT_EQ(fileTexts(), (std::vector<std::string>{"alt", "gut"}));
}

// With its only event unreadable the file counts as damaged: the status is 2 instead of 1, and the
// number in the report is that of the DTSTART line itself, 5, not that of the event.
TEST_F(IcsCommandLine, AFileWithNothingReadableChangesNothingAndSaysWhere) {
    writeRecords("Quillo!.dat", {oneTime("alt", 1, 1, 2027)});
    const auto before = readBytes("Quillo!.dat");
    writeText("in.ics",
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:kaputt\r\nDTSTART:2027\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");
    AppSettings.language = 1;
    EXPECT_EQ(import("in.ics"), 2);
    EXPECT_EQ(report, "in.ics:5: damaged, nothing imported: the value of DTSTART cannot be read: \"2027\"\n");
    EXPECT_EQ(readBytes("Quillo!.dat"), before);

    // A file that cannot be opened is told through a message and not on stderr. That exactly one
    // message was shown by now also proves that the damaged file before it raised none.
    EXPECT_EQ(import("missing.ics"), 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Can't read missing.ics !");
}

// Two places are free and eight events arrive. The import must not fill the two places and stop:
// the status is 2 and the file keeps its bytes. No language is set here, so the German text is
// expected.
TEST_F(IcsCommandLine, AnImportThatWouldPassTheLimitIsRefusedWhole) {
    writeRecords("Quillo!.dat", std::vector<EventRecord>(MaxRecords - 2, oneTime("voll", 1, 1, 2027)));
    const auto before = readBytes("Quillo!.dat");
    writeText("in.ics", exportCalendarText());  // eight events, two fit
    EXPECT_EQ(import("in.ics"), 2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, FileFull.de);
    EXPECT_EQ(readBytes("Quillo!.dat"), before);
}

// The leftovers may belong to a write that another running copy has not finished, so they may go
// only when the import can take the folder's lock itself. The import succeeds in both cases; only
// the cleaning differs.
TEST_F(IcsCommandLine, TheImportRemovesWhatAnInterruptedWriteLeftOnlyWhenNoOtherCopyWorksInTheFolder) {
    const char* const leftovers[] = {"Quillo!.tmp", ".Quillo!.new.0badf00d", "PATH/.Quillo!.new.12345678"};
    struct Case {
        const char* shows;
        bool otherCopy;  // holds the folder's guard
    };
    const Case cases[] = {{"alone in the folder", false}, {"beside a running copy", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The third leftover lies in this subfolder, which must exist before writeText. In the
        // second round the folder is already there, and create_directory accepts that.
        std::filesystem::create_directory(dir() / "PATH");
        for (const char* name : leftovers) writeText(name, "x");
        writeRecords("Quillo!.dat", {oneTime("alt", 1, 1, 2027)});
        writeText("in.ics", exportCalendarText());
        // Another open of the lock file stands for another process: its lock
        // excludes this one's as it would another's.
        const int other = ::open(FolderLockName, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(other, 0);
        // Opening the lock file does not lock it. Only in the second case is the lock taken, and
        // it is held until the close at the end of the round.
        if (c.otherCopy) {
            ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        ASSERT_EQ(import("in.ics"), 0) << report;
        EXPECT_EQ(fileTexts().size(), 1 + everyKind().size());
        // The files must be there exactly when the other copy holds the lock, so one comparison
        // serves both cases.
        for (const char* name : leftovers) EXPECT_EQ(std::filesystem::exists(dir() / name), c.otherCopy) << name;
        // The import lets go of the guard when it is done.
        if (!c.otherCopy) {
            EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        }
        ::close(other);
        // Clears the folder for the next round. After the first case the files are gone already,
        // and remove then just returns false.
        for (const char* name : leftovers) std::filesystem::remove(dir() / name);
    }
}

TEST_F(IcsCommandLine, OnlyItsTwoOptionsAreTaken) {
    // The casts drop the const of string literals because the function takes main's char**. They
    // hold only while it does not write through the pointers.
    const char* plain[] = {"quillo", "-platform", "offscreen"};
    EXPECT_FALSE(runCommandLine(3, const_cast<char**>(plain)));
    const char* noFile[] = {"quillo", "--export-ics"};
    EXPECT_EQ(runCommandLine(2, const_cast<char**>(noFile)), 2);
    // The name has to follow its option. Here it stands before it, so the export has no file: the
    // result is 2, and out.ics must not have been made.
    const char* wrongPlace[] = {"quillo", "out.ics", "--export-ics"};
    EXPECT_EQ(runCommandLine(3, const_cast<char**>(wrongPlace)), 2);
    EXPECT_FALSE(std::filesystem::exists(dir() / "out.ics"));
    const char* good[] = {"quillo", "--export-ics", "out.ics"};
    EXPECT_EQ(runCommandLine(3, const_cast<char**>(good)), 0);
    EXPECT_TRUE(std::filesystem::exists(dir() / "out.ics"));
}


TEST(CommandLineOptions, WhatTheArgumentsAskFor) {
    using A = CommandLine::Action;
    struct Case {
        const char* shows;
        std::vector<const char*> args;
        A action;
        bool dataFolder;
        // An empty folder together with dataFolder set stands for the default data folder.
        std::string folder, file;
    };
    const Case cases[] = {
        {"nothing: start here", {}, A::Start, false, "", ""},
        {"Qt's own options are left to Qt", {"-display", ":3"}, A::Start, false, "", ""},
        {"the default data folder", {"--data-dir"}, A::Start, true, "", ""},
        {"a folder of one's own", {"--data-dir", "/srv/q"}, A::Start, true, "/srv/q", ""},
        {"the folder in one argument", {"--data-dir=/srv/q"}, A::Start, true, "/srv/q", ""},
        {"an option after --data-dir is no folder", {"--data-dir", "-display", ":3"}, A::Start, true, "", ""},
        {"export into the data folder", {"--data-dir", "--export-ics", "out.ics"}, A::ExportIcs, true, "", "out.ics"},
        {"import from standard input", {"--import-ics", "-", "--data-dir", "d"}, A::ImportIcs, true, "d", "-"},
        {"help wins over the rest", {"--data-dir", "--help"}, A::Help, true, "", ""},
        {"version", {"--version"}, A::Version, false, "", ""},
        {"an export needs its file", {"--export-ics", "--data-dir"}, A::Wrong, true, "", ""},
        {"one exchange at a time", {"--export-ics", "a", "--import-ics", "b"}, A::Wrong, false, "", "b"},
        {"nothing else beside an exchange", {"--export-ics", "a", "b"}, A::Wrong, false, "", "a"},
        {"--data-dir twice", {"--data-dir", "a", "--data-dir", "b"}, A::Wrong, true, "b", ""},
        {"an empty folder in one argument", {"--data-dir="}, A::Wrong, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The list starts with the program name, as main's does, but has no null pointer at its
        // end, so the parser has to go by the count.
        std::vector<const char*> argv{"quillo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), const_cast<char**>(argv.data()));
        EXPECT_EQ(line.action, c.action);
        // After a wrong command line only the action has a meaning, so the other columns of those
        // rows are not compared.
        if (c.action == A::Wrong) continue;
        EXPECT_EQ(line.dataFolder, c.dataFolder);
        EXPECT_EQ(line.folder, c.folder);
        EXPECT_EQ(line.file, c.file);
    }
}

class DataFolderTest : public WorkDirTest {};

// Neither share nor quillo exists, so both are made on the way. Each gets mode 0700, which is why
// the loop looks at the parent too. The event file exists but holds no bytes.
TEST_F(DataFolderTest, AFolderMadeForTheProgramStartsWithAnEmptyEventFile) {
    const auto folder = dir() / "share" / "quillo";
    EXPECT_EQ(enterDataFolder(folder.string()), DataFolder::Created);
    EXPECT_EQ(std::filesystem::current_path(), folder);
    EXPECT_TRUE(std::filesystem::exists(folder / "Quillo!.dat"));
    EXPECT_EQ(std::filesystem::file_size(folder / "Quillo!.dat"), 0u);
    for (const auto& made : {folder, folder.parent_path()})
        EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
}

// A folder that was there before gets no event file, even when it is empty. The result Entered
// instead of Created tells the caller which case it was.
TEST_F(DataFolderTest, AnExistingFolderIsEnteredAndNotChanged) {
    std::filesystem::create_directory(dir() / "mine");
    EXPECT_EQ(enterDataFolder((dir() / "mine").string()), DataFolder::Entered);
    EXPECT_EQ(std::filesystem::current_path(), dir() / "mine");
    EXPECT_TRUE(std::filesystem::is_empty(dir() / "mine"));
}

// A failed call must leave the working directory alone, or relative names would afterwards lead
// elsewhere.
TEST_F(DataFolderTest, AFileInTheWayIsNoFolder) {
    writeBytes(dir() / "plain", {1});
    EXPECT_EQ(enterDataFolder((dir() / "plain").string()), DataFolder::Failed);
    EXPECT_EQ(std::filesystem::current_path(), dir());
}

TEST(DefaultDataFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder) {
    // The value is copied into a string because the pointer from getenv may not survive the setenv
    // below. HOME belongs to the whole process, so it is put back at the end.
    const std::string savedHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", "/home/q", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(defaultDataFolder(), "/data/quillo");
    // The XDG rules have a relative path ignored, so the result is the same as with the variable
    // unset.
    setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(defaultDataFolder(), "/home/q/.local/share/quillo");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataFolder(), "/home/q/.local/share/quillo");
    setenv("HOME", savedHome.c_str(), 1);
}

// Both names are relative to the folder the command was started in. The event "Dort" exists only
// under data, so finding it shows which event file was read, and finding out.ics in dir() shows
// that its name was not taken relative to data.
TEST_F(IcsCommandLine, TheExchangeWorksInTheDataFolderWithTheFileWhereItWasNamed) {
    std::filesystem::create_directory(dir() / "data");
    writeRecords("data/Quillo!.dat", {oneTime("Dort", 5, 3, 2027, 14, 30)});
    const char* args[] = {"quillo", "--export-ics", "out.ics", "--data-dir", "data"};
    EXPECT_EQ(runCommandLine(5, const_cast<char**>(args)), 0);
    // The run works inside the data folder, so the working directory is set back to the fixture's
    // own.
    std::filesystem::current_path(dir());
    std::ifstream in(dir() / "out.ics");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SUMMARY:Dort"), std::string::npos);
}


// Two layers of escaping add up. Quoting turns a double quote into backslash and quote, and a
// backslash into two; the file format then doubles each backslash again. So the quote and the
// dollar sign end up behind two backslashes, and the one backslash at the folder's end becomes
// four.
TEST(AutostartEntry, ExecLinesQuoteWhatTheFormatReserves) {
    struct Case {
        const char* shows;
        // An empty exec means that no line can be written for this folder.
        std::string program, folder, exec;
    };
    const Case cases[] = {
        {"the default folder needs no name", "/usr/bin/quillo", "/home/a/.local/share/quillo", "/usr/bin/quillo --data-dir"},
        {"a plain folder stands as it is", "/usr/bin/quillo", "/srv/termine", "/usr/bin/quillo --data-dir /srv/termine"},
        {"a blank quotes", "/opt/my apps/quillo", "/srv/t", "\"/opt/my apps/quillo\" --data-dir /srv/t"},
        {"quote, dollar and backslash are escaped, the backslash twice more",
         "/usr/bin/quillo", "/d/a\"b$c\\", "/usr/bin/quillo --data-dir \"/d/a\\\\\"b\\\\$c\\\\\\\\\""},
        {"a percent sign is doubled", "/usr/bin/quillo", "/d/100%", "/usr/bin/quillo --data-dir /d/100%%"},
        {"a line break cannot be written", "/usr/bin/quillo", "/d/a\nb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(autostartExecLine(c.program, c.folder, "/home/a/.local/share/quillo"), c.exec);
    }
}

// No separate setting is kept: whether autostart is on is read from the desktop file itself.
TEST_F(DataFolderTest, TheAutostartEntryIsTheSwitch) {
    const std::string savedHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    // Leads the entry into the working directory, so that the test leaves the user's real
    // autostart folder alone. Neither config nor autostart exists yet, so switching on has to make
    // them.
    setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
    EXPECT_EQ(autostartFilePath(), (dir() / "config/autostart/quillo.desktop").string());
    EXPECT_FALSE(autostartEnabled());
    EXPECT_TRUE(setAutostart(true));
    EXPECT_TRUE(autostartEnabled());
    const auto text = readBytes(dir() / "config/autostart/quillo.desktop");
    const std::string entry(text.begin(), text.end());
    EXPECT_NE(entry.find("\nExec="), std::string::npos);
    EXPECT_NE(entry.find(" --data-dir "), std::string::npos);  // this folder, not the default one
    // The file still exists but says Hidden=true, which in a desktop entry means the same as
    // deleted. Looking only for the file would report autostart as on.
    writeBytes(dir() / "config/autostart/quillo.desktop", {'H', 'i', 'd', 'd', 'e', 'n', '=', 't', 'r', 'u', 'e', '\n'});
    EXPECT_FALSE(autostartEnabled());
    EXPECT_TRUE(setAutostart(false));
    EXPECT_FALSE(std::filesystem::exists(dir() / "config/autostart/quillo.desktop"));
    EXPECT_TRUE(setAutostart(false));  // nothing to remove is no failure
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace quillo
