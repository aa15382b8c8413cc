// Grey, darkness, solarize, posterize and emboss on small hand-checked bitmaps.
#include <gtest/gtest.h>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

// Runs the effect on a 1 x 1 flat bitmap and returns its one pixel.
Pixel One(Pixel p, void (*effect)(const qv::TBitmapView&, int), int amount) {
  TBitmap24 b = qvtest::FlatBitmap(1, 1, p);
  effect(b.View(), amount);
  return At(b.View(), 0, 0);
}

struct GreyCase {
  Pixel in;  // B, G, R
  uint8_t grey;
};

// The cases fix the weights at 0.3 for red, 0.59 for green and 0.11 for blue. Together they sum to
// 1, so white stays 255.
TEST(Grayscale, WeighsRedGreenAndBlueAndRoundsHalvesToEven) {
  for (GreyCase c :
       {GreyCase{{0, 0, 255}, 76},                                      // 76.5 rounds to even
        GreyCase{{255, 0, 0}, 28},                                      // 28.05
        GreyCase{{0, 255, 0}, 150},                                     // 150.45
        GreyCase{{255, 255, 255}, 255}, GreyCase{{30, 20, 10}, 18}}) {  // 3 + 11.8 + 3.3
    TBitmap24 b = qvtest::FlatBitmap(3, 2, c.in);
    qv::Grayscale(b.View());
    EXPECT_TRUE(
        qvtest::SamePixels(b.View(), qvtest::FlatBitmap(3, 2, {c.grey, c.grey, c.grey}).View()))
        << int(c.grey);
  }
}

TEST(Darkness, DarkensEachChannelByItsShare) {
  // An amount of 255 takes every channel to 0.
  EXPECT_EQ(One({255, 128, 1}, qv::Darkness, 255), (Pixel{0, 0, 0}));
  EXPECT_EQ(One({255, 128, 1}, qv::Darkness, 0), (Pixel{255, 128, 1}));
  // 200 - 128 * 200 div 255 = 200 - 100; 10 - 1280 div 255 = 5.
  EXPECT_EQ(One({200, 10, 0}, qv::Darkness, 128), (Pixel{100, 5, 0}));
  // Beyond the range: a negative amount lightens, clamped at 255.
  EXPECT_EQ(One({200, 10, 0}, qv::Darkness, -1000), (Pixel{255, 49, 0}));
}

TEST(Solarize, InvertsPixelsWhoseAverageIsAboveTheThreshold) {
  // The source and destination are separate here; in-place use is checked at the end.
  TBitmap24 src(4, 1), dst(4, 1);
  qvtest::Set(src.View(), 0, 0, {255, 255, 255});
  qvtest::Set(src.View(), 1, 0, {254, 254, 255});  // average 254
  qvtest::Set(src.View(), 2, 0, {100, 100, 103});
  qvtest::Set(src.View(), 3, 0, {100, 100, 101});
  // (254 + 254 + 255) / 3 truncates to 254, which is not above the threshold of 254, so that pixel
  // is kept.
  qv::Solarize(src.View(), dst.View(), 254);
  EXPECT_EQ(At(dst.View(), 0, 0), (Pixel{0, 0, 0}));
  EXPECT_EQ(At(dst.View(), 1, 0), (Pixel{254, 254, 255}));
  qv::Solarize(src.View(), dst.View(), 100);
  EXPECT_EQ(At(dst.View(), 2, 0), (Pixel{155, 155, 152}));  // average 101
  EXPECT_EQ(At(dst.View(), 3, 0), (Pixel{100, 100, 101}));  // average 100
  EXPECT_EQ(At(src.View(), 0, 0), (Pixel{255, 255, 255}));  // the source is not touched
  qv::Solarize(src.View(), src.View(), 100);                // in place
  EXPECT_EQ(At(src.View(), 2, 0), (Pixel{155, 155, 152}));
}

TEST(Posterize, RoundsToMultiplesOfTheLevelsAndKeepsOverflowAt255) {
  TBitmap24 src(1, 1), dst(1, 1);
  auto run = [&](Pixel p, int levels) {
    qvtest::Set(src.View(), 0, 0, p);
    qv::Posterize(src.View(), dst.View(), levels);
    return At(dst.View(), 0, 0);
  };
  // 2 x Round(127.5) = 256 is kept at 255; 2 x Round(1.5) = 4; 2 x Round(0.5) = 0.
  EXPECT_EQ(run({255, 3, 1}, 2), (Pixel{255, 4, 0}));
  // 100 / 64 = 1.5625 rounds to 2, giving 128. 31 / 64 rounds to 0, and 33 / 64 rounds to 1,
  // giving 64.
  EXPECT_EQ(run({100, 31, 33}, 64), (Pixel{128, 0, 64}));
  EXPECT_EQ(run({100, 31, 33}, 1), (Pixel{100, 31, 33}));
  // Levels of 1 and 0 leave the pixel unchanged.
  EXPECT_EQ(run({100, 31, 33}, 0), (Pixel{100, 31, 33}));
  // With 255 levels every value below 127.5 rounds to 0.
  EXPECT_EQ(run({100, 31, 33}, 255), (Pixel{0, 0, 0}));
}

TEST(Emboss, MixesEachPixelWithTheInverseOfOneThreeRightAndOneDown) {
  TBitmap24 b = qvtest::RandomBitmap(5, 3, 8);
  TBitmap24 before(b.View());
  qv::Emboss(b.View());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      for (int c = 0; c < 3; ++c) {
        int old = At(before.View(), x, y)[c];
        // Only pixels whose neighbour at (x + 3, y + 1) exists are changed: x < 2 in a 5-wide
        // bitmap and y < 2 in a 3-tall one.
        int expected =
            (y < 2 && x < 2) ? (old + 255 - At(before.View(), x + 3, y + 1)[c]) >> 1 : old;
        EXPECT_EQ(At(b.View(), x, y)[c], expected) << x << "," << y;
      }
}

}  // namespace
