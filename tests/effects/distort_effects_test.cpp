// Mosaic, shake, triangles, wave, height map and twist: hand-checked rows and columns, and
// plain loops over the definitions where the offsets vary per pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

bool Same(TBitmap24& a, TBitmap24& b) {
  return qvtest::SamePixels(a.View(), b.View());
}

// Block starts are x / 2 * 2 and y / 2 * 2, so on a 5-wide bitmap the last column forms a block
// one pixel wide: (4, 3) takes the colour of (4, 2).
TEST(Mosaic, GivesEveryBlockItsTopLeftColour) {
  TBitmap24 b = qvtest::CoordinateBitmap(5, 4), before(b.View());
  qv::Mosaic(b.View(), 2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(At(b.View(), x, y), At(before.View(), x / 2 * 2, y / 2 * 2));

  TBitmap24 one(before.View());
  qv::Mosaic(one.View(), 1);
  EXPECT_TRUE(Same(one, before));

  TBitmap24 whole(before.View());
  // A size larger than the bitmap makes the whole bitmap one block, flat in the colour of (0, 0).
  qv::Mosaic(whole.View(), 9);
  TBitmap24 flat = qvtest::FlatBitmap(5, 4, At(before.View(), 0, 0));
  EXPECT_TRUE(Same(whole, flat));
}

// A 4 x 2 bitmap whose pixels are numbered 0..7 in their blue byte.
TBitmap24 Numbered(int w, int h) {
  // Blue holds y * w + x, so the numbers fit a byte only while the bitmap has at most 256 pixels.
  TBitmap24 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) qvtest::Set(b.View(), x, y, {uint8_t(y * w + x), 0, 0});
  return b;
}

std::vector<int> Blues(TBitmap24& b) {
  std::vector<int> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(At(b.View(), x, y)[0]);
  return v;
}

// Row 0 (0 1 2 3) reads two pixels to its right into its first two and keeps 2 3 at its end; row 1
// (4 5 6 7) reads two to its left into its last two and keeps 4 5 at its start.
TEST(Shake, ShiftsEvenRowsLeftAndOddRowsRight) {
  for (float factor : {0.5f, 0.6f}) {  // Round(2.0) and Round(2.4) are both 2 = W div 2
    TBitmap24 src = Numbered(4, 2), dst(4, 2);
    qv::Shake(src.View(), dst.View(), factor);
    EXPECT_EQ(Blues(dst), (std::vector<int>{2, 3, 2, 3, 4, 5, 4, 5})) << factor;
  }
  // With no usable shift the target ends up a plain copy of the source.
  for (float factor : {0.7f, 0.0f, -0.5f, NAN}) {  // 3 > W div 2, 0, negative, not a number
    TBitmap24 src = Numbered(4, 2), dst(4, 2);
    qv::Shake(src.View(), dst.View(), factor);
    EXPECT_EQ(Blues(dst), Blues(src)) << factor;
  }
}

TEST(ShakeDown, MovesEvenColumnsUpAndOddColumnsDown) {
  TBitmap24 b = Numbered(2, 4);              // column 0: 0 2 4 6, column 1: 1 3 5 7
  qv::ShakeDown(b.View(), b.View(), 0.25f);  // a = Round(1.0) = 1
  // Source and target are the same view: column 0 moves up to 2 4 6 and keeps 6 at the bottom,
  // column 1 moves down to 1 3 5 under a kept 1, read back row by row.
  EXPECT_EQ(Blues(b), (std::vector<int>{2, 1, 4, 1, 6, 3, 6, 5}));
}

TEST(Triangles, TakesNewColoursAtTheRowsPeriods) {
  // Row 0 with A = 5: g = F = 5 and f = 4, so colours are taken at x = 0, 1, 5 and 9.
  TBitmap24 b = Numbered(10, 1);
  qv::Triangles(b.View(), 5);
  EXPECT_EQ(Blues(b), (std::vector<int>{0, 1, 1, 1, 1, 5, 5, 5, 5, 9}));
  // Amounts below 5 must give exactly the output of amount 5.
  for (int small : {-3, 0, 4}) {
    TBitmap24 a = qvtest::RandomBitmap(23, 17, 2), c(a.View());
    qv::Triangles(a.View(), small);
    qv::Triangles(c.View(), 5);
    EXPECT_TRUE(Same(a, c)) << small;
  }
}

// Rows d run from H - 2A - 1 down to A and are read from a snapshot; row d lands at A + d + e with
// |e| <= A, so targets stay within rows A to H - 1.
void WaveRef(TBitmap24& b, int amount, int interference, int style) {
  int w = b.Width(), h = b.Height();
  TBitmap24 copy(b.View());
  double g = (std::numbers::pi / 2) / amount;
  for (int d = h - 2 * amount - 1; d >= amount; --d) {
    int e = 0;
    for (int x = 0; x < w; ++x) {
      qvtest::Set(b.View(), x, amount + d + e, At(copy.View(), x, d));
      double hx = g * x;
      double f = style == 0   ? std::sin(hx)
                 : style == 1 ? std::sin(hx) * std::cos(hx)
                              : std::sin(hx) * std::sin(g * interference * x);
      // e is worked out after the write, so each column uses the offset of the column before it
      // and column 0 always uses 0.
      e = int(std::nearbyint(amount * f));
    }
  }
}

TEST(Wave, WritesEachRowAtTheOffsetOfThePreviousColumn) {
  for (int style : {0, 1, 2})
    for (int amount : {1, 3, 6}) {
      TBitmap24 b = qvtest::RandomBitmap(40, 30, style * 7 + amount), ref(b.View());
      WaveRef(ref, amount, 5, style);
      qv::Wave(b.View(), amount, 5, style);
      EXPECT_TRUE(Same(b, ref)) << "style " << style << " amount " << amount;
    }
  TBitmap24 b = qvtest::RandomBitmap(10, 8, 1), before(b.View());
  qv::Wave(b.View(), 0, 1, 0);
  qv::Wave(b.View(), 4, 1, 0);  // H - 2A - 1 = -1 < A: no rows
  EXPECT_TRUE(Same(b, before));
}

TEST(HeightMap, LiftsEachPixelByItsBrightness) {
  for (int amount : {0, 1, 10, 40, -10}) {
    TBitmap24 b = qvtest::RandomBitmap(15, 30, amount + 100), ref(b.View()), copy(b.View());
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 15; ++x) {
        Pixel p = At(copy.View(), x, y);
        // s is the pixel's mean brightness scaled to amount: with amount 10 a white pixel rises 10
        // rows, a negative amount moves pixels down, targets outside the bitmap are dropped, and
        // later pixels overwrite earlier ones.
        long s = std::lround(std::nearbyint((p[0] + p[1] + p[2]) / 3.0 / 255.0 * amount));
        if (y - s >= 0 && y - s < 30) qvtest::Set(ref.View(), x, int(y - s), p);
      }
    qv::HeightMap(b.View(), amount);
    EXPECT_TRUE(Same(b, ref)) << amount;
  }
}

TEST(Twist, KeepsAFlatColourAndTheCentrePixel) {
  TBitmap24 flat = qvtest::FlatBitmap(21, 15, {40, 90, 200}), out(21, 15);
  qv::Twist(flat.View(), out.View(), 7);
  EXPECT_TRUE(Same(out, flat));

  TBitmap24 src = qvtest::RandomBitmap(21, 15, 4), dst(21, 15);
  qv::Twist(src.View(), dst.View(), -30);
  // The centre (10, 7) of a 21 x 15 bitmap stays put even with a negative amount.
  EXPECT_EQ(At(dst.View(), 10, 7), At(src.View(), 10, 7));
}

TEST(Twist, AmountZeroActsAsOne) {
  TBitmap24 src = qvtest::RandomBitmap(16, 12, 5), a(16, 12), b(16, 12);
  qv::Twist(src.View(), a.View(), 0);
  qv::Twist(src.View(), b.View(), 1);
  EXPECT_TRUE(Same(a, b));
}

TEST(Twist, InPlaceReadsPixelsAlreadyTwisted) {
  TBitmap24 src = qvtest::RandomBitmap(16, 12, 6), apart(16, 12), inPlace(src.View());
  qv::Twist(src.View(), apart.View(), 3);
  qv::Twist(inPlace.View(), inPlace.View(), 3);
  // In place, later pixels read ones that were already moved, so the result must differ from the
  // one written to a separate target.
  EXPECT_FALSE(Same(apart, inPlace));
  EXPECT_EQ(At(inPlace.View(), 0, 0),
            At(apart.View(), 0, 0));  // the first pixel sees no change yet
}

}  // namespace
