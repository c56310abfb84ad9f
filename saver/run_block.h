// The one block of records an animation takes for its run (the worms, the
// members of a swarm). It comes from std::malloc; a test puts an allocation
// in its place that fails, to see what the animation does without memory.
#pragma once

#include <cstddef>

namespace quillo {

using RunBlockAllocation = void* (*)(std::size_t bytes);

// A block of `bytes`, or null when there is no memory for it.
void* allocateRunBlock(std::size_t bytes);
// Frees a block allocateRunBlock gave (null does nothing).
void freeRunBlock(void* block);

// From now on allocateRunBlock takes its blocks from `allocation`; nullptr
// puts std::malloc back. Returns the allocation it replaced (nullptr for
// std::malloc). A replacement's blocks must be ones std::free can free, or
// null.
RunBlockAllocation setRunBlockAllocation(RunBlockAllocation allocation);

}  // namespace quillo
