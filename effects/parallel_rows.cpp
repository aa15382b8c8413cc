/*
 * Splits [0, count) into contiguous slices and runs slice 0 on the calling thread and the rest on
 * new threads. After every thread has joined, it rethrows the first captured exception in slice
 * order.
 */
#include "effects/parallel_rows.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

namespace qv {

void ParallelRows(int count, int minRows, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Each thread gets at least minRows rows: 200 rows with minRows 64 on 8 cores gives 3 threads.
  int threads = std::min(cores, std::max(1, count / std::max(1, minRows)));
  if (threads <= 1) {
    body(0, count);
    return;
  }
  std::vector<std::thread> pool;
  std::vector<std::exception_ptr> errors(threads);
  auto slice = [&](int t) {
    int begin = static_cast<int>(static_cast<long long>(count) * t / threads);
    int end = static_cast<int>(static_cast<long long>(count) * (t + 1) / threads);
    try {
      body(begin, end);
    } catch (...) {
      errors[t] = std::current_exception();
    }
  };
  for (int t = 1; t < threads; ++t) pool.emplace_back(slice, t);
  slice(0);
  for (auto& th : pool) th.join();
  for (auto& e : errors)
    if (e) std::rethrow_exception(e);
}

}  // namespace qv
