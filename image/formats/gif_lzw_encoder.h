// Writing a frame's colour indices as GIF image data: the minimum code size byte, the code
// stream in sub-blocks of at most 255 bytes, and the empty block that ends them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

class TStream;

// LZW with a 4096-entry table; a clear code starts a new table when it is full.
// Every index must be below 2^minCodeSize (2..8).
void EncodeGIFLZW(TStream& stream, int minCodeSize, const uint8_t* pixels, size_t count);

// Every index as its own root code, with a clear code before the table would widen the
// codes: no compression, but any LZW decoder reads it back unchanged.
void EncodeGIFLiteral(TStream& stream, int minCodeSize, const uint8_t* pixels, size_t count);

}  // namespace qv
