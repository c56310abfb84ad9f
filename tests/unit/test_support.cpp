/*
 * Gives tests a working directory of their own, ready-made event records and ways to make the
 * system refuse file operations. SetUp moves the process into a new temporary directory and resets
 * the shared globals, and TearDown goes back and deletes it; as both act on the whole process,
 * such tests cannot run side by side in threads. The helpers for limits change them in the
 * constructor and put them back in the destructor, so they act for as long as the object lives.
 */
#include "tests/unit/test_support.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "core/catch_up.h"
#include "core/clock.h"
#include "core/event_table.h"
#include "core/settings.h"

namespace quillo::test {

void WorkDirTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string templ = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable string. On failure ASSERT leaves
    // SetUp before the directory is changed.
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    std::filesystem::current_path(dir_);
    setMessagePort(&messages);
    setClock({});
    // These globals outlive a test when several run in one process, so each test starts from fresh
    // values.
    AppSettings = Settings{};
    EventTable.clear();
    CurrentEvent = EventRecord{};
    CurrentIndex = 0;
    PurgePending = 0;
    SharedText[0] = '\0';
}

void WorkDirTest::TearDown() {
    setMessagePort(nullptr);
    // Out of the directory first, before it is deleted.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // A test may have taken rights away from the directory, and without them its entries could not
    // be removed. The error code keeps a failed cleanup from throwing.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::vector<std::uint8_t> WorkDirTest::readBytes(const std::filesystem::path& path) const {
    // A file that cannot be opened gives an empty result, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WorkDirTest::writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) const {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WorkDirTest::writeRecords(const std::filesystem::path& path, const std::vector<EventRecord>& records,
                               std::size_t extraBytes) const {
    std::vector<std::uint8_t> bytes;
    for (const EventRecord& r : records) {
        const RecordBytes b = encodeRecord(r);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // Extra bytes make a file whose length is no multiple of the record size, as after a broken
    // write.
    bytes.insert(bytes.end(), extraBytes, 0xAB);
    writeBytes(path, bytes);
}

std::vector<EventRecord> WorkDirTest::readRecords(const std::filesystem::path& path) const {
    const auto bytes = readBytes(path);
    std::vector<EventRecord> out;
    // Only whole records are read: a rest shorter than RecordSize is dropped, so two and a half
    // records give two.
    for (std::size_t i = 0; i + RecordSize <= bytes.size(); i += RecordSize) out.push_back(decodeRecord(bytes.data() + i));
    return out;
}

std::vector<std::string> WorkDirTest::fileTexts(const std::filesystem::path& path) const {
    std::vector<std::string> texts;
    for (const EventRecord& r : readRecords(path)) texts.emplace_back(recordText(r));
    return texts;
}

EventRecord yearly(const char* text, int day, int month, int hour, int minute) {
    // The year stays 0, as the flag stands in for it; monthly leaves out the month as well, and
    // weekly the whole date.
    EventRecord r = oneTime(text, day, month, 0, hour, minute);
    r.everyYear = 1;
    return r;
}

EventRecord monthly(const char* text, int day, int hour, int minute) {
    EventRecord r = oneTime(text, day, 0, 0, hour, minute);
    r.everyMonth = 1;
    return r;
}

EventRecord weekly(const char* text, std::initializer_list<int> weekdays, int hour, int minute) {
    EventRecord r = oneTime(text, 0, 0, 0, hour, minute);
    for (int w : weekdays) weekdayFlag(r, w) = 1;
    return r;
}

// Works on a copy, so the caller's record keeps its time.
EventRecord wholeDay(EventRecord r) {
    r.wholeDay = 1;
    r.hour = 0;
    r.minute = 0;
    return r;
}

EventRecord anyRecord(Rng& rng, const ClockReading& around) {
    // From two days before the given time to just under three days after it: at most 2 * 1440 +
    // 1439 minutes ahead. Every draw moves rng on, so adding or reordering one changes all the
    // records that follow from the same seed.
    const ClockReading near = readingAt(wallMinuteOf(around) + (rng.below(5) - 2) * 1440 + rng.below(1440));
    EventRecord r;
    switch (rng.below(4)) {
    case 0: r = oneTime("dated", near.day, near.month, near.year); break;
    case 1: r = yearly("yearly", near.day, near.month); break;
    case 2: r = monthly("monthly", near.day); break;
    default: {
        r = weekly("weekly", {near.weekday});
        for (int d = 0; d < 7; ++d)
            if (rng.chance(20)) weekdayFlag(r, d) = 1;
    }
    }
    // Now and then the hour is 24 or the minute 60, just past the usual range.
    r.hour = static_cast<std::uint8_t>(rng.chance(3) ? 24 : rng.below(24));
    r.minute = static_cast<std::uint8_t>(rng.chance(3) ? 60 : rng.below(60));
    if (rng.chance(30)) r.wholeDay = 1;
    if (rng.chance(40)) r.warnHourBefore = 1;
    if (rng.chance(40)) r.warnDayBefore = 1;
    if (rng.chance(10)) r.startProgram = 1;
    if (rng.chance(10)) r.sound = 1;
    if (rng.chance(5)) r.deleted = 1;
    if (rng.chance(25)) {
        // Yesterday, today or tomorrow as seen from the given time, independent of the record's
        // own date.
        const ClockReading shown = readingAt(wallMinuteOf(around) + (rng.below(3) - 1) * 1440);
        r.lastDay = static_cast<std::uint16_t>(shown.day);
        r.lastMonth = static_cast<std::uint16_t>(shown.month);
        r.lastYear = static_cast<std::uint16_t>(shown.year);
    }
    return r;
}

}  // namespace quillo::test

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <csignal>
#include <thread>

namespace quillo::test {

NoFreeFileDescriptors::NoFreeFileDescriptors() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    previous_ = limit.rlim_cur;
    // dup returns the lowest free number, so all below it are in use. With 0, 1 and 2 open it
    // gives 3, and a limit of 3 allows no further one, while the open ones go on working. Closing
    // one of them frees a place again.
    const int lowest = dup(0);
    close(lowest);
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &limit);
}

NoFreeFileDescriptors::~NoFreeFileDescriptors() {
    rlimit limit{};
    // Read afresh so that the hard limit is passed back as it stands.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previous_);
    setrlimit(RLIMIT_NOFILE, &limit);
}

bool runWithoutFilePrivileges(const std::function<void()>& work) {
    bool dropped = false;
    // On Linux these calls change the capabilities of the calling thread alone. A thread of its
    // own takes the loss with it when it ends, and the rest of the program keeps its rights. False
    // means the work was not run.
    std::thread worker([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (syscall(SYS_capget, &header, data) != 0) return;
        // These rights let root pass over file permissions. All three have numbers below 32, so
        // they lie in the first of the two data words.
        const unsigned mask = ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH | 1u << CAP_FOWNER);
        data[0].effective &= mask;
        data[0].permitted &= mask;
        if (syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        work();
    });
    worker.join();
    return dropped;
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous_ = limit.rlim_cur;
    // Ignored before the limit drops: by default this signal ends the process, whereas now a write
    // beyond the limit fails with an error. The destructor goes the other way round, limit first
    // and handler last.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previous_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace quillo::test
