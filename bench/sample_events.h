// Sample events for the benchmarks, the same on every run and machine.
#pragma once

#include <cstdint>
#include <vector>

#include "core/event_record.h"

namespace quillo {

// The first `count` sample events.
const std::vector<EventRecord>& sampleEvents(int count);

// The event file of the first `count` sample events, as bytes.
const std::vector<std::uint8_t>& sampleFile(int count);

}  // namespace quillo
