// Trace: blackens pixels along the borders between colour areas of a 256-colour copy.
#include <cstdint>
#include <vector>

#include "effects/bitmap_effects.h"

namespace qv {

namespace {

// Index of the nearest colour of a fixed 8 x 8 x 4 level palette (3 bits red, 3 green,
// 2 blue). The levels form a grid, so the nearest colour is the nearest level per channel.
uint8_t PaletteIndex(const uint8_t* bgr) {
  int r = (bgr[2] * 7 + 127) / 255, g = (bgr[1] * 7 + 127) / 255, b = (bgr[0] * 3 + 127) / 255;
  return static_cast<uint8_t>(r << 5 | g << 2 | b);
}

struct TTracer {
  const TBitmapView& bitmap;
  std::vector<uint8_t> map;
  bool started = false;
  uint8_t remembered = 0;

  explicit TTracer(const TBitmapView& b)
      : bitmap(b), map(static_cast<size_t>(b.Width()) * b.Height()) {
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) map[Index(x, y)] = PaletteIndex(b.Pixel(x, y));
  }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * bitmap.Width() + x; }
  uint8_t M(int x, int y) const { return map[Index(x, y)]; }
  void Blacken(int x, int y) {
    uint8_t* p = bitmap.Pixel(x, y);
    p[0] = p[1] = p[2] = 0;
  }
  // (x, y) against its neighbour (nx, ny): on a border one of the two turns black.
  void Compare(int x, int y, int nx, int ny) {
    uint8_t m = M(x, y), n = M(nx, ny);
    if (n == m) return;
    if (!started) {
      Blacken(x, y);
      remembered = n;
      started = true;
    } else if (m == remembered) {
      Blacken(nx, ny);
    } else {
      Blacken(x, y);
    }
  }
  void Downward() {
    for (int y = 0; y <= bitmap.Height() - 2; ++y)
      for (int x = 0; x <= bitmap.Width() - 3; ++x) {
        Compare(x, y, x + 1, y);
        Compare(x, y, x, y + 1);
      }
  }
  void Upward() {
    for (int y = bitmap.Height() - 1; y >= 1; --y)
      for (int x = bitmap.Width() - 1; x >= 2; --x) {
        Compare(x, y, x - 1, y);
        Compare(x, y, x, y - 1);
      }
  }
};

}  // namespace

void Trace(const TBitmapView& bitmap, int intensity) {
  if (intensity <= 0 || bitmap.Empty()) return;
  TTracer tracer(bitmap);
  // The copy never changes and the remembered colour is fixed once the first border is
  // found, so a pass that repeats one already made blackens nothing new: later downward
  // passes repeat the first, and every upward pass repeats the first upward one.
  tracer.Downward();
  if (intensity >= 2) tracer.Upward();
}

}  // namespace qv
