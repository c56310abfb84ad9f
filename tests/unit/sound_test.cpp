/*
 * Runs beepSweep against ALSA devices defined for the test, so no sound card is needed. The
 * fixture points HOME at a folder of its own, and useDefaultDevice writes the .asoundrc there that
 * says what the default device is. One test captures the samples in a file and measures the pitch
 * of its slices with readSamples and measureFrequency; the other redirects standard error to see
 * that an unusable device causes no message.
 */
#include <gtest/gtest.h>

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/due_check.h"
#include "platform/sound.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// A HOME of its own whose .asoundrc decides what "default" is. ALSA reads its
// configuration once and keeps it, so the cached one is dropped first.
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "quillo-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        home_ = templ;
        const char* home = std::getenv("HOME");
        oldHome_ = home != nullptr ? home : "";
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", oldHome_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        snd_config_update_free_global();
        std::error_code ec;
        fs::remove_all(home_, ec);
    }
    void useDefaultDevice(const std::string& definition) {
        // The exclamation mark replaces an existing default instead of merging with it. The
        // temporary stream closes at the end of the statement, so the file is complete before ALSA
        // reads it.
        std::ofstream(home_ / ".asoundrc") << "pcm.!default " << definition << "\n";
        snd_config_update_free_global();
    }

    fs::path home_;
    std::string oldHome_;
};

std::vector<std::int16_t> readSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// The frequency in [begin, end), from the zero crossings, each placed between
// its two samples by linear interpolation.
double measureFrequency(const std::vector<std::int16_t>& s, std::size_t begin, std::size_t end) {
    std::vector<double> crossings;
    for (std::size_t i = begin + 1; i < end; ++i) {
        const double a = s[i - 1], b = s[i];
        // With a = -100 and b = 300 the crossing lies at 0.25 of the step from i - 1.
        if ((a < 0 && b >= 0) || (a >= 0 && b < 0)) crossings.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    if (crossings.size() < 2) return 0.0;
    const double halfPeriods = static_cast<double>(crossings.size() - 1);
    // Neighbouring crossings are half a period apart: 8 crossings spanning 220.5 samples are 7
    // half periods, so 3.5 * 44100 / 220.5 = 700 Hz.
    return halfPeriods / 2.0 * SoundRate / (crossings.back() - crossings.front());
}

TEST_F(Sound, BeepSweepPlaysTheRisingTonesOnTheDefaultDevice) {
    const fs::path captured = home_ / "captured.raw";
    useDefaultDevice("{ type file slave.pcm \"null\" file \"" + captured.string() + "\" format \"raw\" }");

    beepSweep();

    const auto samples = readSamples(captured);
    const auto tones = beepSweepTones();
    ASSERT_EQ(samples.size(), std::size_t{190 * SoundRate / 1000}) << "38 tones of 5 ms at 44.1 kHz";
    std::string measured;
    for (std::size_t i = 0; i < tones.size(); ++i) {
        // Slice i holds frames [i * 220.5, (i + 1) * 220.5), rounded.
        const auto begin = static_cast<std::size_t>(std::lround(i * 220.5));
        // The end is rounded like the next slice's begin, so slices alternate between 221 and 220
        // samples with no gap or overlap.
        const auto end = static_cast<std::size_t>(std::lround((i + 1) * 220.5));
        const double f = measureFrequency(samples, begin, end);
        measured += std::to_string(std::lround(f)) + " ";
        // 15 Hz is less than half the step of 40, so a neighbouring tone cannot pass.
        EXPECT_NEAR(f, 700.0 + 40.0 * static_cast<double>(i), 15.0) << "tone " << i;
        EXPECT_EQ(tones[i].frequencyHz, 700 + 40 * static_cast<int>(i));
    }
    RecordProperty("measured_hz", measured);
}

TEST_F(Sound, NoUsableDeviceMeansSilenceWithoutAWord) {
    const char* devices[] = {
        "{ type hw card 99 }",  // a sound card that is not there
        "\"no_such_pcm\"",      // a name nothing defines
    };
    for (const char* device : devices) {
        SCOPED_TRACE(device);
        useDefaultDevice(device);

        int pipeFds[2];
        // Nothing reads the pipe until beepSweep is done, so it must not block a writer that fills
        // it.
        ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
        fflush(stderr);
        const int savedStderr = dup(2);
        // Descriptor 2 itself is redirected, which also catches output that bypasses the stderr
        // stream; the flushes on both sides keep buffered text on the side it belongs to.
        dup2(pipeFds[1], 2);
        beepSweep();
        fflush(stderr);
        dup2(savedStderr, 2);
        ::close(savedStderr);
        ::close(pipeFds[1]);
        std::string said;
        char buf[512];
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        EXPECT_EQ(said, "");
    }
}

}  // namespace
}  // namespace quillo
