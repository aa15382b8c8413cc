// Ripples (pixels pushed down by a per-column offset) and the texture tilings.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effects/bitmap_effects.h"
#include "effects/random_generator.h"

namespace qv {

namespace {

void CopyPixel(uint8_t* to, const uint8_t* from) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

// How far the ripples push: min(H div 2, Amount); 0 means nothing to do.
int RippleDepth(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return 0;
  return std::max(0, std::min(bitmap.Height() / 2, amount));
}

// Rows from H - b - 1 up to the top, pixel (x, y + offset[x]) := pixel (x, y). Every row is
// read before any write reaches it, since writes only go down from the row being read.
void PushDown(const TBitmapView& bitmap, int b, const std::vector<int>& offset) {
  for (int y = bitmap.Height() - b - 1; y >= 0; --y)
    for (int x = 0; x < bitmap.Width(); ++x)
      CopyPixel(bitmap.Pixel(x, y + offset[x]), bitmap.Pixel(x, y));
}

}  // namespace

void RippleTooth(const TBitmapView& bitmap, int amount) {
  int b = RippleDepth(bitmap, amount);
  if (b == 0) return;
  std::vector<int> offset(bitmap.Width());
  for (int x = 0; x < bitmap.Width(); ++x) offset[x] = x % (b + 1);  // 0, 1, .., b, 0, ..
  PushDown(bitmap, b, offset);
}

void RippleTriangle(const TBitmapView& bitmap, int amount) {
  // With fewer than two rows b is 0 and the rising and falling would run below 0.
  int b = RippleDepth(bitmap, amount);
  if (b == 0) return;
  std::vector<int> offset(bitmap.Width());
  for (int x = 0; x < bitmap.Width(); ++x) {
    int m = static_cast<int>(x % (2 * int64_t{b}));  // 0, 1, .., b, b - 1, .., 1, 0, 1, ..
    offset[x] = m <= b ? m : 2 * b - m;
  }
  PushDown(bitmap, b, offset);
}

void RippleRandom(const TBitmapView& bitmap, int amount) {
  Randomize();
  int b = RippleDepth(bitmap, amount);
  if (b == 0) return;
  TRandomGenerator& g = ProgramRandom();
  for (int y = bitmap.Height() - b - 1; y >= 0; --y) {
    int o = 0;
    for (int x = 0; x < bitmap.Width(); ++x) {
      CopyPixel(bitmap.Pixel(x, y + o), bitmap.Pixel(x, y));
      o = static_cast<int>(g.Next(b));
    }
  }
}

namespace {

// The whole bitmap shrunk into a c x c tile by dropping pixels.
TBitmap24 MakeTile(const TBitmapView& bitmap, int c) {
  TBitmap24 tile(c, c);
  for (int ty = 0; ty < c; ++ty) {
    int sy = static_cast<int>(int64_t{ty} * bitmap.Height() / c);
    for (int tx = 0; tx < c; ++tx) {
      int sx = static_cast<int>(int64_t{tx} * bitmap.Width() / c);
      CopyPixel(tile.Row(ty) + 3 * tx, bitmap.Pixel(sx, sy));
    }
  }
  return tile;
}

int TileSize(const TBitmapView& bitmap, int amount) {
  return std::max(0, std::min(bitmap.Height() / 2, std::min(bitmap.Width() / 2, amount)));
}

// Tiles drawn every `step` pixels, later ones over earlier: each pixel ends with the tile
// that starts at the last step before it, so the top-left step x step part repeats.
void Repeat(const TBitmapView& bitmap, const TBitmap24& tile, int step) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* from = tile.Row(y % step);
    uint8_t* to = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x) CopyPixel(to + 3 * x, from + 3 * (x % step));
  }
}

}  // namespace

void TexturizeTile(const TBitmapView& bitmap, int amount) {
  int c = TileSize(bitmap, amount);
  if (c == 0) return;  // a tile of 0 pixels would give a step of 0
  Repeat(bitmap, MakeTile(bitmap, c), c);
}

void TexturizeOverlap(const TBitmapView& bitmap, int amount) {
  int c = TileSize(bitmap, amount);
  if (c == 0) return;
  int step = static_cast<int>(std::nearbyint(2.0 * c / 3.0));
  Repeat(bitmap, MakeTile(bitmap, c), std::max(1, step));
}

}  // namespace qv
