/*
 * Large blocks come from an anonymous mapping and smaller ones, or a failed mapping, from new[];
 * mapped_ tells the destructor which release to use.
 */
#include "effects/large_buffer.h"

#include <sys/mman.h>

#include <new>

namespace qv {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

TLargeBuffer::TLargeBuffer(size_t size) : size_(size) {
  if (size >= 4 * kHugePage) {
    // Rounds up to whole 2 MiB pages: a 9 MiB request maps 10 MiB.
    size_t length = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      madvise(p, length, MADV_HUGEPAGE);  // advice only; ignored where unsupported
      data_ = static_cast<uint8_t*>(p);
      mapped_ = length;
      return;
    }
  }
  data_ = new uint8_t[size == 0 ? 1 : size];
}

TLargeBuffer::~TLargeBuffer() {
  if (mapped_)
    munmap(data_, mapped_);
  else
    delete[] data_;
}

}  // namespace qv
