/*
 * Hands out zeroed pixel memory: calloc below 4 MiB, otherwise an anonymous private mapping, which
 * arrives zero-filled, with huge pages requested.
 */
#include "image/core/pixel_buffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace qv {

namespace {
constexpr size_t kMapThreshold = size_t{4} << 20;
}

uint8_t* AllocateZeroedBuffer(size_t size) {
  if (size < kMapThreshold) return static_cast<uint8_t*>(std::calloc(size, 1));
  void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  ::madvise(p, size, MADV_HUGEPAGE);  // advice only; failure changes nothing
  return static_cast<uint8_t*>(p);
}

void AdviseHugePages(void* memory, size_t size) {
  if (!memory || size < kMapThreshold) return;
  constexpr uintptr_t kPage = 4096;
  // Only whole pages inside the block are advised: memory at 0x1001 of size 0x500000 gives 0x2000
  // to 0x501000.
  uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + kPage - 1) & ~(kPage - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + size) & ~(kPage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void FreeZeroedBuffer(uint8_t* buffer, size_t size) {
  if (!buffer) return;
  // The size must be the one allocated, because it alone chooses between free and munmap.
  if (size < kMapThreshold)
    std::free(buffer);
  else
    ::munmap(buffer, size);
}

}  // namespace qv
