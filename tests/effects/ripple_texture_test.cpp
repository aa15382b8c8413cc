// Ripples push each column down by an offset that runs along the row; texturize repeats a
// shrunken copy of the whole bitmap.
#include <gtest/gtest.h>

#include <vector>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"

namespace {

using qv::TBitmap24;
using qvtest::At;

// Pushing column x down by o[x] from rows 0 .. H - b - 1 leaves rows o .. H - b - 1 + o
// holding the rows above them and every other row as it was.
void ExpectPushedDown(TBitmap24& after, TBitmap24& before, int b, const std::vector<int>& o) {
  int h = before.Height();
  for (int x = 0; x < before.Width(); ++x)
    for (int t = 0; t < h; ++t) {
      bool moved = t >= o[x] && t <= h - b - 1 + o[x];
      EXPECT_EQ(At(after.View(), x, t), At(before.View(), x, moved ? t - o[x] : t))
          << x << "," << t;
    }
}

TEST(Ripple, ToothOffsetsClimbToTheDepthAndDropBack) {
  TBitmap24 b = qvtest::CoordinateBitmap(7, 9), before(b.View());
  qv::RippleTooth(b.View(), 2);  // b = min(9 div 2, 2) = 2
  ExpectPushedDown(b, before, 2, {0, 1, 2, 0, 1, 2, 0});
}

TEST(Ripple, TriangleOffsetsRiseAndFall) {
  TBitmap24 b = qvtest::CoordinateBitmap(8, 9), before(b.View());
  qv::RippleTriangle(b.View(), 2);
  ExpectPushedDown(b, before, 2, {0, 1, 2, 1, 0, 1, 2, 1});
  TBitmap24 deep = qvtest::CoordinateBitmap(8, 6), deepBefore(deep.View());
  qv::RippleTriangle(deep.View(), 100);  // b = 6 div 2 = 3
  ExpectPushedDown(deep, deepBefore, 3, {0, 1, 2, 3, 2, 1, 0, 1});
}

TEST(Ripple, NothingMovesWithoutDepth) {
  for (auto [w, h, amount] : {std::tuple{5, 1, 10}, {5, 4, 0}, {5, 4, -3}}) {
    for (auto effect : {qv::RippleTooth, qv::RippleTriangle, qv::RippleRandom}) {
      TBitmap24 b = qvtest::RandomBitmap(w, h, 3), before(b.View());
      effect(b.View(), amount);
      EXPECT_TRUE(qvtest::SamePixels(b.View(), before.View())) << w << "x" << h << " " << amount;
    }
  }
}

TEST(Ripple, RandomOffsetsStayAboveTheDepth) {
  TBitmap24 b = qvtest::CoordinateBitmap(30, 20);
  qv::RippleRandom(b.View(), 4);
  for (int x = 0; x < 30; ++x)
    for (int t = 0; t < 20; ++t) {
      // Each pixel comes from its own column, at most b - 1 = 3 rows above.
      EXPECT_EQ(At(b.View(), x, t)[0], x);
      int from = At(b.View(), x, t)[1];
      EXPECT_LE(from, t);
      EXPECT_GE(from, t - 3);
    }
}

TEST(Texturize, TileRepeatsTheBitmapShrunkToTheTileSize) {
  TBitmap24 b = qvtest::CoordinateBitmap(8, 6), before(b.View());
  qv::TexturizeTile(b.View(), 2);  // c = 2: tile pixel (tx, ty) is (4 tx, 3 ty)
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(b.View(), x, y), At(before.View(), 4 * (x % 2), 3 * (y % 2))) << x << "," << y;
}

TEST(Texturize, OverlapStepsTwoThirdsOfTheTile) {
  TBitmap24 b = qvtest::CoordinateBitmap(12, 9), before(b.View());
  qv::TexturizeOverlap(b.View(), 3);  // c = 3, step Round(2) = 2; later tiles cover earlier
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(At(b.View(), x, y), At(before.View(), 4 * (x % 2), 3 * (y % 2))) << x << "," << y;
}

TEST(Texturize, TileSizeIsAtMostHalfTheBitmapAndZeroDoesNothing) {
  TBitmap24 big = qvtest::CoordinateBitmap(8, 6), bigBefore(big.View());
  qv::TexturizeTile(big.View(), 1000);  // c = min(3, 4) = 3
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(big.View(), x, y), At(bigBefore.View(), (x % 3) * 8 / 3, (y % 3) * 6 / 3));
  for (int amount : {0, -5}) {
    TBitmap24 b = qvtest::RandomBitmap(8, 6, 2), before(b.View());
    qv::TexturizeTile(b.View(), amount);
    qv::TexturizeOverlap(b.View(), amount);
    EXPECT_TRUE(qvtest::SamePixels(b.View(), before.View()));
  }
}

}  // namespace
