#include "platform/sound.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace quillo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned LatencyMicroseconds = 40000;
// How far past the tones' own length the device may keep us.
constexpr auto Grace = std::chrono::milliseconds(80);
constexpr double Amplitude = 0.5 * 32767.0;

// The library reports its troubles on stderr by default; a missing or busy
// device is no trouble of ours.
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(silentAlsaError); });
}

std::vector<std::int16_t> synthesize(std::span<const Tone> tones) {
    std::vector<std::int16_t> frames;
    long long elapsedMs = 0;
    double phase = 0.0;  // in cycles, carried from one tone into the next
    for (const Tone& tone : tones) {
        if (tone.milliseconds <= 0) continue;
        elapsedMs += tone.milliseconds;
        const auto end = static_cast<std::size_t>((elapsedMs * SoundRate + 500) / 1000);
        const double step = static_cast<double>(tone.frequencyHz) / SoundRate;
        while (frames.size() < end) {
            const double sample = Amplitude * std::sin(2.0 * std::numbers::pi * phase);
            frames.push_back(static_cast<std::int16_t>(std::lround(sample)));
            phase += step;
            phase -= std::floor(phase);
        }
    }
    return frames;
}

class Pcm {
public:
    Pcm() {
        // Non-blocking, so a device held by someone else fails at once.
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) pcm_ = nullptr;
    }
    ~Pcm() {
        if (pcm_ != nullptr) snd_pcm_close(pcm_);
    }
    Pcm(const Pcm&) = delete;
    Pcm& operator=(const Pcm&) = delete;
    snd_pcm_t* get() const { return pcm_; }

private:
    snd_pcm_t* pcm_ = nullptr;
};

int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Writes every frame unless the deadline comes first; false when the device
// failed for good.
bool writeAll(snd_pcm_t* pcm, const std::vector<std::int16_t>& frames, Clock::time_point deadline) {
    std::size_t written = 0;
    while (written < frames.size()) {
        const int left = millisecondsUntil(deadline);
        if (left == 0) return false;
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, frames.data() + written, frames.size() - written);
        if (n >= 0) {
            written += static_cast<std::size_t>(n);
        } else if (n == -EAGAIN) {
            snd_pcm_wait(pcm, left < 10 ? left : 10);
        } else if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) {
            return false;
        }
    }
    return true;
}

// Lets the device play out what it holds, as long as the deadline allows.
void drainUntil(snd_pcm_t* pcm, Clock::time_point deadline) {
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);  // fewer frames than the start mark
    int r = snd_pcm_drain(pcm);  // non-blocking: starts draining and returns
    if (r == 0) return;
    while (r == -EAGAIN && snd_pcm_state(pcm) == SND_PCM_STATE_DRAINING && millisecondsUntil(deadline) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

void playTones(std::span<const Tone> tones) {
    const auto begin = Clock::now();
    silenceAlsa();
    const std::vector<std::int16_t> frames = synthesize(tones);
    if (frames.empty()) return;
    const auto deadline =
        begin + std::chrono::microseconds(static_cast<long long>(frames.size()) * 1000000 / SoundRate) + Grace;

    Pcm pcm;
    if (pcm.get() == nullptr) return;
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, SoundRate, 1,
                           LatencyMicroseconds) < 0)
        return;
    if (writeAll(pcm.get(), frames, deadline)) drainUntil(pcm.get(), deadline);
    // Whatever is still queued is dropped when the device is closed.
}

void beepSweep() {
    const auto tones = beepSweepTones();
    playTones(tones);
}

}  // namespace quillo
