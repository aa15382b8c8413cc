// Computing image rows on several threads while the caller still sees them one by one, in
// row order, on its own thread (where progress handlers and abort requests live).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qv {

// compute(y, buffer) fills row y into a buffer of rowBytes bytes; it runs on up to
// `threads` threads at once for different rows. deliver(y, buffer) receives the rows
// 0..height-1 in order on the calling thread and returns false to stop after that row.
// Rows are computed in blocks ahead of delivery, so a stop or an exception in compute
// leaves every row after the last delivered one undelivered; rows before a failing row
// are still delivered before the exception passes on.
void ComputeRowsInOrder(int height, size_t rowBytes, int threads,
                        const std::function<void(int, uint8_t*)>& compute,
                        const std::function<bool(int, const uint8_t*)>& deliver);

}  // namespace qv
