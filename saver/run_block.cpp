/*
 * Hands out memory through an allocation function that can be replaced, malloc by default.
 */
#include "saver/run_block.h"

#include <atomic>
#include <cstdlib>

namespace quillo {

namespace {

std::atomic<RunBlockAllocation> Allocation{nullptr};

}  // namespace

void* allocateRunBlock(std::size_t bytes) {
    const RunBlockAllocation allocation = Allocation.load();
    return allocation != nullptr ? allocation(bytes) : std::malloc(bytes);
}

// Blocks from a replacement allocation are released here too, so it must return memory that free
// accepts.
void freeRunBlock(void* block) { std::free(block); }

RunBlockAllocation setRunBlockAllocation(RunBlockAllocation allocation) { return Allocation.exchange(allocation); }

}  // namespace quillo
