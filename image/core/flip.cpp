// Mirroring in place. Raw pixel values move, so palette graphics keep their indices.
#include <algorithm>
#include <cstdint>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Exchanges bits [bitStart, bitEnd) of two rows (most significant bit first, as pixels are
// packed); the padding outside the range stays as it was.
void SwapBitRange(uint8_t* a, uint8_t* b, uint64_t bitStart, uint64_t bitEnd) {
  if (bitStart >= bitEnd || a == b) return;
  uint64_t first = bitStart / 8, last = (bitEnd - 1) / 8;
  auto swapMasked = [&](uint64_t i, uint8_t mask) {
    uint8_t diff = static_cast<uint8_t>((a[i] ^ b[i]) & mask);
    a[i] ^= diff;
    b[i] ^= diff;
  };
  uint8_t headMask = static_cast<uint8_t>(0xFF >> (bitStart % 8));
  uint8_t tailMask = bitEnd % 8 ? static_cast<uint8_t>(0xFF << (8 - bitEnd % 8)) : 0xFF;
  if (first == last) {
    swapMasked(first, headMask & tailMask);
    return;
  }
  swapMasked(first, headMask);
  std::swap_ranges(a + first + 1, a + last, b + first + 1);
  swapMasked(last, tailMask);
}

void ReverseRow(uint8_t* row, int width, int bitCountNum) {
  switch (bitCountNum) {
    case 3:
      for (int x = 0, y = width - 1; x < y; ++x, --y)
        std::swap_ranges(row + 3 * static_cast<size_t>(x), row + 3 * static_cast<size_t>(x) + 3,
                         row + 3 * static_cast<size_t>(y));
      break;
    case 2:
      std::reverse(row, row + width);
      break;
    case 1:
      for (int x = 0, y = width - 1; x < y; ++x, --y) {
        int vx = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        int vy = (y & 1) ? row[y >> 1] & 0x0F : row[y >> 1] >> 4;
        if (vx == vy) continue;
        auto put = [row](int at, int v) {
          uint8_t& b = row[at >> 1];
          b = (at & 1) ? static_cast<uint8_t>((b & 0xF0) | v)
                       : static_cast<uint8_t>((b & 0x0F) | (v << 4));
        };
        put(x, vy);
        put(y, vx);
      }
      break;
    default:
      for (int x = 0, y = width - 1; x < y; ++x, --y) {
        uint8_t mx = static_cast<uint8_t>(0x80 >> (x & 7)),
                my = static_cast<uint8_t>(0x80 >> (y & 7));
        bool bx = row[x >> 3] & mx, by = row[y >> 3] & my;
        if (bx == by) continue;
        row[x >> 3] ^= mx;
        row[y >> 3] ^= my;
      }
  }
}

}  // namespace

void TPixelGraphic::FlipHorizontal() {
  Flush();
  if (width_ <= 0 || height_ <= 0 || !bits_) return;
  ProgressStart();
  for (int y = 0; y < height_; ++y) {
    ReverseRow(ScanLine(y), width_, bitCountNum_);
    if (Progress(y, height_ - 1)) break;
  }
  ProgressEnd();
  Changed();
}

// Progress goes per column. Columns are exchanged a block at a time for speed; when the
// handler aborts inside a block, the columns after it are exchanged back (the flip is its own
// inverse), so an abort leaves exactly the unvisited columns untouched.
void TPixelGraphic::FlipVertical() {
  Flush();
  if (width_ <= 0 || height_ <= 0 || !bits_) return;
  const int bpp = BitCount();
  auto swapColumns = [&](int from, int to) {
    for (int y = 0; y < height_ / 2; ++y)
      SwapBitRange(ScanLine(y), ScanLine(height_ - 1 - y), uint64_t(from) * bpp,
                   (uint64_t(to) + 1) * bpp);
  };
  constexpr int kBlock = 512;
  ProgressStart();
  bool aborted = false;
  for (int from = 0; from < width_ && !aborted; from += kBlock) {
    int to = std::min(from + kBlock, width_) - 1;
    swapColumns(from, to);
    for (int x = from; x <= to; ++x) {
      if (!Progress(x, width_ - 1)) continue;
      swapColumns(x + 1, to);
      aborted = true;
      break;
    }
  }
  ProgressEnd();
  Changed();
}

}  // namespace qv
