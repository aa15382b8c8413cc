// Effects that map each pixel on its own (grey, darkness, solarize, posterize) and emboss.
// Per-pixel maps go through tables built once and split their rows over the cores.
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "effects/bitmap_effects.h"
#include "effects/parallel_rows.h"

namespace qv {

namespace {

using TByteTable = std::array<uint8_t, 256>;

void MapChannels(const TBitmapView& source, const TBitmapView& target, const TByteTable& t) {
  int bytes = 3 * source.Width();
  ParallelRows(source.Height(), 64, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const uint8_t* in = source.Row(y);
      uint8_t* out = target.Row(y);
      for (int i = 0; i < bytes; ++i) out[i] = t[in[i]];
    }
  });
}

void RequireSameSize(const TBitmapView& source, const TBitmapView& target) {
  if (!source.SameSize(target)) throw std::invalid_argument("bitmaps differ in size");
}

}  // namespace

void Grayscale(const TBitmapView& bitmap) {
  // The three products are summed in the formula's order in double precision; tables of the
  // products give the same sums as computing them per pixel.
  std::array<double, 256> r, g, b;
  for (int c = 0; c < 256; ++c) {
    r[c] = 0.30 * c;
    g[c] = 0.59 * c;
    b[c] = 0.11 * c;
  }
  int w = bitmap.Width();
  ParallelRows(bitmap.Height(), 64, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      uint8_t* p = bitmap.Row(y);
      for (int x = 0; x < w; ++x, p += 3) {
        auto grey = static_cast<uint8_t>(std::nearbyint(r[p[2]] + g[p[1]] + b[p[0]]));
        p[0] = p[1] = p[2] = grey;
      }
    }
  });
}

void Darkness(const TBitmapView& bitmap, int amount) {
  TByteTable t;
  for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(Darken(c, amount));
  MapChannels(bitmap, bitmap, t);
}

void Solarize(const TBitmapView& source, const TBitmapView& target, int threshold) {
  RequireSameSize(source, target);
  int w = source.Width();
  ParallelRows(source.Height(), 64, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const uint8_t* in = source.Row(y);
      uint8_t* out = target.Row(y);
      for (int x = 0; x < 3 * w; x += 3) {
        bool invert = (in[x] + in[x + 1] + in[x + 2]) / 3 > threshold;
        for (int c = 0; c < 3; ++c)
          out[x + c] = static_cast<uint8_t>(invert ? 255 - in[x + c] : in[x + c]);
      }
    }
  });
}

void Posterize(const TBitmapView& source, const TBitmapView& target, int levels) {
  RequireSameSize(source, target);
  TByteTable t;
  for (int c = 0; c < 256; ++c) {
    // Levels 0 would divide by zero; it leaves the channel as it is.
    double v = levels == 0 ? c : levels * std::nearbyint(static_cast<double>(c) / levels);
    t[c] = static_cast<uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
  }
  MapChannels(source, target, t);
}

void Emboss(const TBitmapView& bitmap) {
  int w = bitmap.Width(), h = bitmap.Height();
  // Row y reads row y + 1 before that row is changed, so rows go strictly from the top.
  for (int y = 0; y + 1 < h; ++y) {
    uint8_t* row = bitmap.Row(y);
    const uint8_t* below = bitmap.Row(y + 1);
    for (int i = 0; i < 3 * (w - 3); ++i)
      row[i] = static_cast<uint8_t>((row[i] + (255 - below[i + 9])) >> 1);
  }
}

}  // namespace qv
