// The sorts as plain repeated passes over the table: each pass looks for the
// smallest key left and writes every record that has it. Quadratic, kept only
// as the reference the library's sort orders are checked and timed against.
#pragma once

#include <cstddef>
#include <vector>

#include "core/event_record.h"

namespace quillo::bench {

// Same contract as textSortOrder / dateSortOrder: the indexes in the order the
// records are written, or false when the passes are abandoned.
bool passTextOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);
bool passDateOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);

}  // namespace quillo::bench
