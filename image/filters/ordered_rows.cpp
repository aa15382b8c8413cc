#include "image/filters/ordered_rows.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qv {

namespace {

// About a megabyte of rows per block: large enough that starting threads costs little,
// small enough that progress still moves smoothly.
constexpr size_t kBlockBytes = size_t{1} << 20;

struct BlockResult {
  std::mutex lock;
  int failedRow = INT_MAX;  // first failing row of the block, relative to its start
  std::exception_ptr error;
};

// Computes rows start..start+count-1 into buffer; returns how many leading rows are valid.
int ComputeBlock(int start, int count, size_t rowBytes, int threads, uint8_t* buffer,
                 const std::function<void(int, uint8_t*)>& compute, BlockResult& result) {
  std::atomic<int> next{0};
  std::atomic<bool> stop{false};
  auto worker = [&] {
    while (!stop.load(std::memory_order_relaxed)) {
      int i = next.fetch_add(1);
      if (i >= count) return;
      try {
        compute(start + i, buffer + static_cast<size_t>(i) * rowBytes);
      } catch (...) {
        std::lock_guard<std::mutex> guard(result.lock);
        if (i < result.failedRow) {
          result.failedRow = i;
          result.error = std::current_exception();
        }
        stop = true;
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // fewer threads still give the same rows
    }
  }
  worker();
  for (auto& h : helpers) h.join();
  // Rows taken before the failing one were all finished: a thread stops only between rows.
  return std::min(count, result.failedRow);
}

}  // namespace

void ComputeRowsInOrder(int height, size_t rowBytes, int threads,
                        const std::function<void(int, uint8_t*)>& compute,
                        const std::function<bool(int, const uint8_t*)>& deliver) {
  if (height <= 0) return;
  threads = std::clamp(threads, 1, height);
  if (threads == 1) {
    std::vector<uint8_t> row(std::max<size_t>(rowBytes, 1));
    for (int y = 0; y < height; ++y) {
      compute(y, row.data());
      if (!deliver(y, row.data())) return;
    }
    return;
  }
  size_t perBlock = std::max<size_t>(kBlockBytes / std::max<size_t>(rowBytes, 1), 8 * threads);
  int block = static_cast<int>(std::min<size_t>(perBlock, static_cast<size_t>(height)));
  std::vector<uint8_t> buffer(static_cast<size_t>(block) * std::max<size_t>(rowBytes, 1));
  for (int start = 0; start < height; start += block) {
    int count = std::min(block, height - start);
    BlockResult result;
    int valid = ComputeBlock(start, count, rowBytes, threads, buffer.data(), compute, result);
    for (int i = 0; i < valid; ++i)
      if (!deliver(start + i, buffer.data() + static_cast<size_t>(i) * rowBytes)) return;
    if (result.error) std::rethrow_exception(result.error);
  }
}

}  // namespace qv
