// For the animations that take one block of records at the start of a run:
// a fixture whose allocation can be watched (the size asked for) or made to
// fail, and put back to the real one after each case.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>

#include "saver/run_block.h"

namespace quillo {

class RunBlockAllocationTest : public ::testing::Test {
protected:
    static void* fail(std::size_t bytes) {
        asked = bytes;
        return nullptr;
    }
    static void* record(std::size_t bytes) {
        asked = bytes;
        return std::malloc(bytes);
    }
    void TearDown() override { setRunBlockAllocation(nullptr); }
    static inline std::size_t asked = 0;
};

}  // namespace quillo
