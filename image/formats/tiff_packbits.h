// PackBits run-length coding of single rows, as TIFF stores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class TTIFFStripInput;

// Appends the packets of one row of n bytes to out.
void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out);

// Decodes packets until the row of n bytes is full; a packet that would overflow the row
// raises "TIFF (PackBits): Invalid count of bytes in row " + y.
void PackBitsDecodeRow(TTIFFStripInput& in, uint8_t* row, size_t n, uint32_t y);

}  // namespace qv
