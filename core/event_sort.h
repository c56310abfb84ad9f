// The orders the two sorts of the event file write its records in: by text,
// and by kind and date.
#pragma once

#include <cstddef>
#include <vector>

#include "core/event_record.h"

namespace quillo {

// The order a sort writes the records of `table` in, as indexes, or false
// when the sort must be abandoned (a record it can never place). Records
// marked deleted (isMarked) are left out.
using SortOrder = bool (*)(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);

bool textSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);
bool dateSortOrder(const std::vector<EventRecord>& table, std::vector<std::size_t>& order);

}  // namespace quillo
