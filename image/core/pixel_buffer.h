// Zeroed pixel memory. Large buffers come straight from the kernel as huge pages where the
// system allows it: a fresh multi-megabyte image otherwise costs one page fault per 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Returns zero-filled memory of `size` bytes, or null when it cannot be had.
uint8_t* AllocateZeroedBuffer(size_t size);
void FreeZeroedBuffer(uint8_t* buffer, size_t size);

// Asks for huge pages for memory of `size` bytes not yet touched (a fresh vector's storage);
// small buffers are left alone. Advice only: nothing changes where the system says no.
void AdviseHugePages(void* memory, size_t size);

}  // namespace qv
