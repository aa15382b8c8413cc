// Noise and spray: the effects that draw from the program-wide random generator.
#include <cstdint>

#include "effects/bitmap_effects.h"
#include "effects/parallel_rows.h"
#include "effects/random_generator.h"

namespace qv {

namespace {

// Runs body(row, generator) for every row, each row's generator positioned exactly where a
// plain top-to-bottom walk would have it, so rows can share the cores and the result (and
// the generator's final state) stay those of the walk. `draws` is per row.
template <typename Body>
void RowsWithRandom(const TBitmapView& bitmap, uint64_t draws, Body body) {
  TRandomGenerator& program = ProgramRandom();
  const TRandomGenerator start = program;
  ParallelRows(bitmap.Height(), 64, [&](int begin, int end) {
    TRandomGenerator g = start;
    g.Skip(draws * static_cast<uint64_t>(begin));
    for (int y = begin; y < end; ++y) body(bitmap.Row(y), g);
  });
  program.Skip(draws * static_cast<uint64_t>(bitmap.Height()));
}

}  // namespace

void AddColorNoise(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return;
  int w = bitmap.Width();
  int64_t half = amount / 2;
  RowsWithRandom(bitmap, 3ull * w, [&](uint8_t* p, TRandomGenerator& g) {
    for (int i = 0; i < 3 * w; ++i)
      p[i] = static_cast<uint8_t>(ClampByte(p[i] + int64_t{g.Next(amount)} - half));
  });
}

void AddMonoNoise(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return;
  int w = bitmap.Width();
  int64_t half = amount / 2;
  RowsWithRandom(bitmap, static_cast<uint64_t>(w), [&](uint8_t* p, TRandomGenerator& g) {
    for (int x = 0; x < w; ++x, p += 3) {
      int64_t r = int64_t{g.Next(amount)} - half;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(ClampByte(p[c] + r));
    }
  });
}

void Spray(const TBitmapView& bitmap, int amount) {
  if (bitmap.Empty()) return;
  TRandomGenerator& g = ProgramRandom();
  // Column by column; each pixel may copy one already changed, so the walk stays serial.
  for (int x = 0; x < bitmap.Width(); ++x) {
    for (int y = 0; y < bitmap.Height(); ++y) {
      int64_t b = g.Next(amount);
      int64_t c = g.Next(2 * b);
      int64_t d = g.Next(2 * b);
      int64_t sx = x + b - c, sy = y + b - d;
      if (!bitmap.Contains(sx, sy)) continue;
      const uint8_t* from = bitmap.Pixel(static_cast<int>(sx), static_cast<int>(sy));
      uint8_t* to = bitmap.Pixel(x, y);
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
}

}  // namespace qv
