#include "core/random.h"

#include <atomic>
#include <cstdint>

namespace quillo {

namespace {

// The state of the classic portable rand(); only its low 31 bits ever reach a
// result, so 32 bits hold it exactly.
std::atomic<std::uint32_t> RandomState{1};

constexpr std::uint32_t advance(std::uint32_t state) { return state * 1103515245U + 12345U; }

}  // namespace

void seedRandom(unsigned seed) { RandomState.store(static_cast<std::uint32_t>(seed), std::memory_order_relaxed); }

int randomValue() {
    std::uint32_t state = RandomState.load(std::memory_order_relaxed);
    std::uint32_t next = advance(state);
    // A step taken by another thread in between makes us step again from its
    // result, so no value is handed out twice and none is skipped.
    while (!RandomState.compare_exchange_weak(state, next, std::memory_order_relaxed)) next = advance(state);
    return static_cast<int>((next / 65536U) % 32768U);
}

}  // namespace quillo
