// Tones through ALSA's "default" PCM (which reaches bare ALSA, PulseAudio and
// PipeWire alike), generated here as sine waves: 16-bit, 44.1 kHz, mono.
#pragma once

#include <span>

#include "core/tone.h"

namespace quillo {

inline constexpr int SoundRate = 44100;

// Plays the tones one after another, with no gap and no jump in phase between
// them; each lasts exactly its milliseconds (the frame count of the series is
// rounded once, at each tone's end). Returns when they have been played, and
// never later than a little after their length, whatever the device does.
// Without a usable sound device it returns at once and silently.
void playTones(std::span<const Tone> tones);

// The rising beep of the due check: beepSweepTones().
void beepSweep();

}  // namespace quillo
