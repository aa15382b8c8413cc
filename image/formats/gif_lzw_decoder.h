// The GIF variant of LZW: variable-width codes up to 12 bits, clear and end codes, and a
// table that stops growing when full until the next clear code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

struct TLZWDecodeResult {
  size_t Pixels = 0;      // indices written
  bool Underrun = false;  // the data ended before the end code and before the last pixel
};

// Decodes one frame's code stream (the data sub-blocks joined) into out[0 .. count).
// Stops at the end code, at the last pixel (further codes are ignored) or where the data
// ends. A minimum code size outside 1..11 or a code above the next free code raises
// EGIFError "Circular decoder table entry"; nothing is ever written past out[count - 1].
TLZWDecodeResult DecodeGIFLZW(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out,
                              size_t count);

// Raises EGIFError "Circular decoder table entry" for a minimum code size outside 1..11.
void CheckGIFCodeSize(int minCodeSize);

// Calls row(display row) for each stored row of an interlaced frame, in storage order:
// rows 0, 8, 16, ..., then 4, 12, ..., then 2, 6, ..., then 1, 3, .... Passes whose first
// row lies past the frame contribute nothing.
template <class Fn>
void ForEachInterlacedRow(int height, Fn row) {
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) row(y);
}

}  // namespace qv
