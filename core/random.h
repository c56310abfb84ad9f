// The program's one pseudo-random generator, with the C library's rand()
// contract: values 0..32767, a fixed sequence for every seed, one generator
// for the whole process. Animations draw from it, so a seed replays a run.
#pragma once

namespace quillo {

inline constexpr int RandomMax = 32767;

// Restarts the sequence; before the first call the seed is 1, as with rand().
void seedRandom(unsigned seed);

// The next value of the sequence, 0..RandomMax. Safe to call from several
// threads: every call advances the one sequence by exactly one step.
int randomValue();

}  // namespace quillo
