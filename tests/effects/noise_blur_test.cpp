// Noise, spray, anti-alias and the blurs, each against a plain loop over the routine's
// definition (or hand values), including the in-place order of processing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"
#include "effects/random_generator.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

// Clamps in 64 bits so that a byte plus a draw minus half the amount is limited before it is
// narrowed. For example, 250 + 299 - 150 = 399 becomes 255.
int ClampRef(int64_t v) {
  return int(std::clamp<int64_t>(v, 0, 255));
}

// ---- noise: the rows may be shared over cores; the draws must stay those of a plain walk ----

TEST(AddNoise, ColourNoiseDrawsBlueGreenRedPerPixelFromTheTop) {
  // An amount of 300 lets the draw minus 150 go past both ends of a byte, so both sides of the
  // clamp are exercised.
  for (int amount : {0, 1, 50, 300}) {
    // ref copies the pixels before any noise is added. The odd sizes, 37 wide and 301 tall, leave
    // uneven rows when the work is split.
    TBitmap24 b = qvtest::RandomBitmap(37, 301, 5), ref(b.View());
    // The same seed is set before the plain walk and again before the routine, so both read one
    // sequence of draws.
    qv::SetRandomSeed(99);
    for (int y = 0; y < ref.Height(); ++y)
      for (int i = 0; i < 3 * ref.Width(); ++i)
        ref.Row(y)[i] = uint8_t(ClampRef(ref.Row(y)[i] + int64_t(qv::Random(amount)) - amount / 2));
    // Keeps the generator state after the plain walk. The check at the end proves the routine used
    // exactly one draw per byte, neither more nor fewer.
    uint32_t after = qv::RandomSeed();
    qv::SetRandomSeed(99);
    qv::AddColorNoise(b.View(), amount);
    EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View())) << amount;
    EXPECT_EQ(qv::RandomSeed(), after);
  }
}

TEST(AddNoise, MonoNoiseAddsOneDrawToAllThreeChannels) {
  TBitmap24 b = qvtest::RandomBitmap(29, 203, 6), ref(b.View());
  qv::SetRandomSeed(7);
  for (int y = 0; y < ref.Height(); ++y)
    for (int x = 0; x < ref.Width(); ++x) {
      // One draw per pixel, centred on zero by subtracting half the amount. It is then added
      // unchanged to blue, green and red.
      int64_t r = int64_t(qv::Random(40)) - 20;
      for (int c = 0; c < 3; ++c)
        ref.Row(y)[3 * x + c] = uint8_t(ClampRef(ref.Row(y)[3 * x + c] + r));
    }
  uint32_t after = qv::RandomSeed();
  qv::SetRandomSeed(7);
  qv::AddMonoNoise(b.View(), 40);
  EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View()));
  EXPECT_EQ(qv::RandomSeed(), after);
}

// Columns are the outer loop here. Because the copy is done in place, a later pixel can read a
// pixel that an earlier step already copied.
TEST(Spray, CopiesNearbyPixelsColumnByColumnInPlace) {
  TBitmap24 b = qvtest::RandomBitmap(13, 11, 2), ref(b.View());
  qv::SetRandomSeed(1234);
  for (int x = 0; x < 13; ++x)
    for (int y = 0; y < 11; ++y) {
      // The three draws must come in this order, d first and then c and e, to stay in step with
      // the routine's sequence.
      int64_t d = qv::Random(4), c = qv::Random(2 * d), e = qv::Random(2 * d);
      int64_t sx = x + d - c, sy = y + d - e;
      // A source outside the bitmap leaves the pixel as it is, but its three draws are still used
      // up.
      if (sx >= 0 && sy >= 0 && sx < 13 && sy < 11)
        qvtest::Set(ref.View(), x, y, At(ref.View(), int(sx), int(sy)));
    }
  qv::SetRandomSeed(1234);
  qv::Spray(b.View(), 4);
  EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View()));
}

// ---- anti-alias ----

TEST(AntiAlias, AveragesFourNeighboursAndLeavesTheFrame) {
  // 4 x 4 leaves a 2 x 2 interior, so (1, 1) and (2, 1) are the only interior pixels on row 1.
  TBitmap24 b = qvtest::RandomBitmap(4, 4, 3), before(b.View());
  qv::AntiAlias(b.View());
  for (int i = 0; i < 4; ++i) {
    for (int edge : {0, 3}) {
      EXPECT_EQ(At(b.View(), i, edge), At(before.View(), i, edge));
      EXPECT_EQ(At(b.View(), edge, i), At(before.View(), edge, i));
    }
  }
  // (1, 1) reads untouched neighbours; (2, 1) reads the new (1, 1) on its left.
  for (int c = 0; c < 3; ++c) {
    // The shift by 2 truncates the average, for example (10 + 11 + 12 + 13) >> 2 = 11.
    int p11 = (At(before.View(), 1, 0)[c] + At(before.View(), 1, 2)[c] +
               At(before.View(), 0, 1)[c] + At(before.View(), 2, 1)[c]) >>
              2;
    EXPECT_EQ(At(b.View(), 1, 1)[c], p11);
    // The left neighbour is p11, the value just written, because the walk goes left to right in
    // place.
    int p21 = (At(before.View(), 2, 0)[c] + At(before.View(), 2, 2)[c] + p11 +
               At(before.View(), 3, 1)[c]) >>
              2;
    EXPECT_EQ(At(b.View(), 2, 1)[c], p21);
  }
}

TEST(AntiAlias, RectangleCornersMayComeInAnyOrder) {
  TBitmap24 a = qvtest::RandomBitmap(9, 7, 4), b(a.View()), untouched(a.View());
  // The same rectangle is given once with its corners in one order and once swapped.
  qv::AntiAliasRect(a.View(), 2, 1, 6, 4);
  qv::AntiAliasRect(b.View(), 6, 4, 2, 1);
  EXPECT_TRUE(qvtest::SamePixels(a.View(), b.View()));
  // Column 1 lies left of the rectangle and stays as it was. (2, 1) is the rectangle's own corner
  // and is expected to change, so the given corner itself is processed.
  EXPECT_EQ(At(a.View(), 1, 1), At(untouched.View(), 1, 1));
  EXPECT_NE(At(a.View(), 2, 1), At(untouched.View(), 2, 1));
}

// ---- split blur: a plain in-place walk with the sample rows and columns kept inside ----

int Low(int64_t i, int64_t a, int size) {
  // When stepping back would leave the bitmap, the index itself is used. For example, i = 1 and a
  // = 2 give 1. The clamp then covers negative distances.
  return int(std::clamp<int64_t>(i - a < 0 ? i : i - a, 0, size - 1));
}
int High(int64_t i, int64_t a, int size) {
  // When stepping forward would leave the bitmap, size - i is used. For example, size 11 with i =
  // 10 and a = 2 gives 1. Size 1 gives 1, which is clamped to 0.
  return int(std::clamp<int64_t>(i + a >= size ? size - i : i + a, 0, size - 1));
}

void SplitBlurRef(TBitmap24& b, int amount) {
  // Only zero returns early. A negative amount goes through Low and High, so a = -2 at i = 0 reads
  // index 2, clamped to the bitmap.
  if (amount == 0) return;
  int w = b.Width(), h = b.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int up = Low(y, amount, h), down = High(y, amount, h);
      int left = Low(x, amount, w), right = High(x, amount, w);
      for (int c = 0; c < 3; ++c)
        b.Row(y)[3 * x + c] = uint8_t((b.Row(up)[3 * left + c] + b.Row(down)[3 * left + c] +
                                       b.Row(up)[3 * right + c] + b.Row(down)[3 * right + c]) >>
                                      2);
    }
}

TEST(SplitBlur, MatchesThePlainWalkForAnyDistanceAndSize) {
  // Sizes of 1 and 2 and an amount of 100 make the clamps in Low and High decide every sample. An
  // amount of -2 checks the negative path.
  for (auto [w, h] : {std::pair{17, 11}, {3, 3}, {2, 3}, {1, 1}, {4, 9}, {40, 2}})
    for (int amount : {1, 2, 3, 5, 16, 100, -2}) {
      TBitmap24 b = qvtest::RandomBitmap(w, h, w * h + amount + 50), ref(b.View());
      SplitBlurRef(ref, amount);
      qv::SplitBlur(b.View(), amount);
      EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View()))
          << w << "x" << h << " amount " << amount;
    }
}

TEST(SplitBlur, DistanceZeroChangesNothing) {
  TBitmap24 b = qvtest::RandomBitmap(6, 6, 1), before(b.View());
  qv::SplitBlur(b.View(), 0);
  EXPECT_TRUE(qvtest::SamePixels(b.View(), before.View()));
}

TEST(GaussianBlur, IsSplitBlurThreeRepeatedAmountPlusOneTimes) {
  for (int amount : {-1, 0, 2}) {
    TBitmap24 b = qvtest::RandomBitmap(12, 10, 3), ref(b.View());
    // Runs amount + 1 times, so -1 leaves the bitmap unchanged and 0 blurs it once, always at
    // distance 3.
    for (int i = 0; i <= amount; ++i) SplitBlurRef(ref, 3);
    qv::GaussianBlur(b.View(), amount);
    EXPECT_TRUE(qvtest::SamePixels(b.View(), ref.View())) << amount;
  }
}

}  // namespace
