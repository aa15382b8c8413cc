// Trace: borders of a fixed 256-colour copy turn black; the remembered colour decides which
// side of a border.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

const Pixel kBlack{0, 0, 0};

// Every pass walked as defined, Intensity times over, with the index copy given directly.
struct TraceRef {
  TBitmap24& b;
  std::vector<int> m;
  bool started = false;
  int remembered = 0;

  int M(int x, int y) const { return m[y * b.Width() + x]; }
  void Black(int x, int y) { qvtest::Set(b.View(), x, y, kBlack); }
  void Step(int x, int y, int nx, int ny) {
    if (M(nx, ny) == M(x, y)) return;
    if (started) {
      if (M(x, y) == remembered)
        Black(nx, ny);
      else
        Black(x, y);
    } else {
      Black(x, y);
      remembered = M(nx, ny);
      started = true;
    }
  }
  void Run(int intensity) {
    int w = b.Width(), h = b.Height();
    for (int k = 1; k <= intensity; ++k) {
      for (int y = 0; y <= h - 2; ++y)
        for (int x = 0; x <= w - 3; ++x) {
          Step(x, y, x + 1, y);
          Step(x, y, x, y + 1);
        }
      if (k < 2) continue;
      for (int y = h - 1; y >= 1; --y)
        for (int x = w - 1; x >= 2; --x) {
          Step(x, y, x - 1, y);
          Step(x, y, x, y - 1);
        }
    }
  }
};

// Blocks of a few well separated colours, so the index copy is known: colour k is grey 85 k,
// which the 8 x 8 x 4 level palette keeps apart.
TBitmap24 Blocks(int w, int h, std::vector<int>& index, uint32_t seed) {
  TBitmap24 b(w, h);
  index.assign(size_t(w) * h, 0);
  uint32_t s = seed;
  for (int by = 0; by < h; by += 3)
    for (int bx = 0; bx < w; bx += 2) {
      s = s * 1103515245u + 12345u;
      int k = int(s >> 28) % 4;
      for (int y = by; y < std::min(h, by + 3); ++y)
        for (int x = bx; x < std::min(w, bx + 2); ++x) {
          qvtest::Set(b.View(), x, y, {uint8_t(85 * k), uint8_t(85 * k), uint8_t(85 * k)});
          index[y * w + x] = k;
        }
    }
  return b;
}

TEST(Trace, MatchesEveryPassWalkedAsDefined) {
  for (int intensity : {1, 2, 3, 4})
    for (uint32_t seed : {1u, 2u, 3u}) {
      std::vector<int> index;
      TBitmap24 b = Blocks(11, 10, index, seed), ref(b.View());
      TraceRef r{ref, index};
      r.Run(intensity);
      qv::Trace(b.View(), intensity);
      EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View())) << intensity << " " << seed;
    }
}

TEST(Trace, BlackensOneSideOfAVerticalBorder) {
  TBitmap24 b(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) qvtest::Set(b.View(), x, y, {255, 255, 255});
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) qvtest::Set(b.View(), x, y, {0, 0, 255});
  TBitmap24 once(b.View());
  qv::Trace(once.View(), 1);
  EXPECT_EQ(At(once.View(), 1, 0), kBlack);  // the first border found blackens its own pixel
  EXPECT_NE(At(once.View(), 1, 1), kBlack);  // the last row is never walked downwards
  qv::Trace(b.View(), 2);
  EXPECT_EQ(At(b.View(), 1, 1), kBlack);  // the upward pass reaches it from the remembered side
  EXPECT_EQ(At(b.View(), 2, 1), (Pixel{255, 255, 255}));
}

TEST(Trace, LeavesAFlatBitmapAndNonPositiveIntensityAlone) {
  TBitmap24 flat = qvtest::FlatBitmap(6, 5, {3, 4, 5}), before(flat.View());
  qv::Trace(flat.View(), 5);
  EXPECT_TRUE(qvtest::SamePixels(flat.View(), before.View()));
  TBitmap24 busy = qvtest::RandomBitmap(6, 5, 2), busyBefore(busy.View());
  qv::Trace(busy.View(), 0);
  EXPECT_TRUE(qvtest::SamePixels(busy.View(), busyBefore.View()));
}

}  // namespace
