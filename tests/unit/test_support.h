// Shared by the unit tests: a fresh working directory per test, a message
// recorder, and small builders for records and files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/event_record.h"
#include "core/message.h"
#include "tests/record_builder.h"

namespace quillo::test {

struct ShownMessage {
    std::string title;
    std::string text;
    MessageButton button;
};

// Records every message box instead of showing it.
class MessageRecorder : public MessagePort {
public:
    void showMessage(Owner, const std::string& title, const std::string& text, MessageButton button) override {
        shown.push_back({title, text, button});
    }
    std::vector<ShownMessage> shown;
};

// Runs each test in its own empty working directory with fresh globals, the
// settings at their initial values and messages recorded.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path dir() const { return dir_; }
    std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) const;
    void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) const;
    // Writes the records to `path` (relative to the working directory).
    void writeRecords(const std::filesystem::path& path, const std::vector<EventRecord>& records,
                      std::size_t extraBytes = 0) const;
    std::vector<EventRecord> readRecords(const std::filesystem::path& path) const;
    // Texts of the records in file order.
    std::vector<std::string> fileTexts(const std::filesystem::path& path = "Quillo!.dat") const;

    MessageRecorder messages;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

EventRecord yearly(const char* text, int day, int month, int hour = 0, int minute = 0);
EventRecord monthly(const char* text, int day, int hour = 0, int minute = 0);
// `weekdays` lists weekday numbers, 0 = Sunday.
EventRecord weekly(const char* text, std::initializer_list<int> weekdays, int hour = 0, int minute = 0);
EventRecord wholeDay(EventRecord r);

// A fixed LCG, so every run checks the same tables.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    int below(int n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }
    bool chance(int percent) { return below(100) < percent; }

private:
    std::uint64_t state_;
};

// A record of any kind whose date lies near `around`, so that many of them
// fall due there: dated, yearly, monthly or weekly, timed or whole day, with
// notices, stamps, program starts, sound and delete marks, now and then with
// a time no clock shows.
EventRecord anyRecord(Rng& rng, const ClockReading& around);

}  // namespace quillo::test

namespace quillo::test {

// While it lives, the process can open no further file: the next open fails
// as a full descriptor table makes it fail (root ignores file permissions, so
// this is how the tests make an open fail).
// Runs `work` on a thread of its own that has given up the capabilities with
// which root passes over file modes, so that a read-only folder or file stops
// it as it stops any other user. Capabilities belong to a thread: the test's
// own thread keeps them. False when they could not be given up.
bool runWithoutFilePrivileges(const std::function<void()>& work);

// While it lives, no file of this process may grow past `bytes`: a write
// across the limit is cut short and the next one fails, as on a full disk
// (SIGXFSZ, which would end the process, is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long previous_ = 0;
    void (*previousHandler_)(int) = nullptr;
};

class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors();
    ~NoFreeFileDescriptors();
    NoFreeFileDescriptors(const NoFreeFileDescriptors&) = delete;
    NoFreeFileDescriptors& operator=(const NoFreeFileDescriptors&) = delete;

private:
    unsigned long previous_ = 0;
};

}  // namespace quillo::test
