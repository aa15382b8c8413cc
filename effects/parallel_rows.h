// Splits a range of rows over the machine's cores. Used only where every row's result is
// independent of the others, so the output is the same as a plain loop's.
#pragma once

#include <functional>

namespace qv {

// Calls body(begin, end) for consecutive slices of [0, count) on up to one thread per core;
// ranges smaller than minRows per thread stay on the calling thread. Returns after all ended.
void ParallelRows(int count, int minRows, const std::function<void(int begin, int end)>& body);

}  // namespace qv
