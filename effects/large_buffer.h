// An uninitialised block for the large intermediate images of the resampler. Big blocks ask
// the kernel for huge pages: on a fresh block the page faults cost more than the arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class TLargeBuffer {
 public:
  explicit TLargeBuffer(size_t size);
  ~TLargeBuffer();
  TLargeBuffer(const TLargeBuffer&) = delete;
  TLargeBuffer& operator=(const TLargeBuffer&) = delete;

  uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // non-zero when the block came from mmap
};

}  // namespace qv
