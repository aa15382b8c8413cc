/*
 * Fills a 32-bit opaque ARGB buffer with one rectangular part of a graphic, scaled by nearest
 * neighbour and optionally mirrored. Source columns and rows are looked up once per part. Each
 * target row then decodes bit-, nibble- or byte-indexed palette pixels, or 24-bit BGR pixels, and
 * copies the row above when two target rows share a source row.
 */
#include "image/core/display_scale.h"

#include <algorithm>
#include <vector>

#include "image/core/pixel_graphic.h"

namespace qv {

namespace {

// Source column (or row) of every target column in the part.
std::vector<int> SourceIndices(int first, int count, int source, int target, bool flip) {
  std::vector<int> map(count);
  for (int i = 0; i < count; ++i) {
    // Target index i takes source floor(i * source / target): with source 100 and target 250,
    // target 5 takes source 2. The int64 keeps the product from overflowing.
    int s = static_cast<int>(int64_t{first + i} * source / target);
    map[i] = flip ? source - 1 - s : s;
  }
  return map;
}

std::vector<uint32_t> DisplayPalette(TPixelGraphic& g) {
  int capacity = PaletteCapacity(g.BitCountNum());
  // Unfilled entries stay opaque black; with a short palette, indices past its end show entry 0.
  std::vector<uint32_t> table(capacity, 0xFF000000u);
  for (int i = 0; i < capacity && g.PaletteCount() > 0; ++i) {
    TRGB c = g.PaletteEntry(i < g.PaletteCount() ? i : 0);
    table[i] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  return table;
}

}  // namespace

void ScaleToDisplay(TPixelGraphic& g, const TScaleRequest& rq, uint32_t* out, int stride) {
  const TRect& p = rq.Part;
  if (g.Empty() || rq.TargetWidth <= 0 || rq.TargetHeight <= 0 || p.Width() <= 0 || p.Height() <= 0)
    return;
  auto cols = SourceIndices(p.Left, p.Width(), g.Width(), rq.TargetWidth, rq.FlipHorizontal);
  auto rows = SourceIndices(p.Top, p.Height(), g.Height(), rq.TargetHeight, rq.FlipVertical);
  std::vector<uint32_t> palette = g.BitCountNum() == 3 ? std::vector<uint32_t>() : DisplayPalette(g);
  const int n = g.BitCountNum();
  for (int y = 0; y < p.Height(); ++y) {
    const uint8_t* src = g.ScanLine(rows[y]);
    uint32_t* dst = out + static_cast<size_t>(y) * stride;
    // Repeated source rows are copied rather than decoded again.
    if (y > 0 && rows[y] == rows[y - 1]) {
      std::copy(dst - stride, dst - stride + p.Width(), dst);
      continue;
    }
    for (int x = 0; x < p.Width(); ++x) {
      int s = cols[x];
      switch (n) {
        // Pixel s sits in byte s / 8, most significant bit first.
        case 0: dst[x] = palette[(src[s >> 3] >> (7 - (s & 7))) & 1]; break;
        // Even pixels are the high nibble.
        case 1: dst[x] = palette[(s & 1) ? src[s >> 1] & 0x0F : src[s >> 1] >> 4]; break;
        case 2: dst[x] = palette[src[s]]; break;
        default: {
          const uint8_t* q = src + 3 * static_cast<size_t>(s);
          dst[x] = 0xFF000000u | (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
        }
      }
    }
  }
}

}  // namespace qv
