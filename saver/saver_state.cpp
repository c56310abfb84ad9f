/*
 * Defines the shared atomics, initially no saver and no monitor.
 */
#include "saver/saver_state.h"

namespace quillo {

std::atomic<std::uint16_t> SaverState{SaverNone};
std::atomic<int> ActivityMonitorRunning{0};

}  // namespace quillo
