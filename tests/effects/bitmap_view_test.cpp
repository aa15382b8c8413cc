// The 24-bit bitmap view over a graphic's buffer, the owning copy, Copy24 and the
// program-wide random generator.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "bitmap_fixtures.h"
#include "effects/random_generator.h"
#include "image/core/pixel_graphic.h"

namespace {

using qvtest::At;
using qvtest::Pixel;

// Checks that the view wraps the graphic's own memory: writes through it show up in GetPixelColor,
// and its row pointers equal the graphic's ScanLine pointers, with row 0 as ScanLine(0).
TEST(BitmapView, WrapsTheGraphicsOwnRowsWithRowZeroAtTheTop) {
  qv::TPixelGraphic g;
  g.SetSize(3, 2, 3);
  qv::TBitmapView v(g);
  ASSERT_EQ(v.Width(), 3);
  ASSERT_EQ(v.Height(), 2);
  qvtest::Set(v, 2, 0, {10, 20, 30});  // blue, green, red
  qvtest::Set(v, 0, 1, {1, 2, 3});
  // Bytes go in as blue, green, red while qv::RGB takes red first, so the pixel set to {10, 20,
  // 30} reads back as RGB(30, 20, 10).
  EXPECT_EQ(g.GetPixelColor(2, 0), qv::RGB(30, 20, 10));
  EXPECT_EQ(g.GetPixelColor(0, 1), qv::RGB(3, 2, 1));
  EXPECT_EQ(v.Row(0), g.ScanLine(0));
  EXPECT_EQ(v.Row(1), g.ScanLine(1));
}

TEST(BitmapView, TurnsAPaletteGraphicIntoTrueColourKeepingItsColours) {
  qv::TPixelGraphic g;
  g.SetSize(2, 2, 2);
  g.SetPaletteCount(3);
  g.SetPaletteEntry(1, qv::RGB(200, 100, 50));
  g.SetPaletteEntry(2, qv::RGB(7, 8, 9));
  g.SetPixel(0, 0, 1);
  g.SetPixel(1, 1, 2);
  qv::TBitmapView v(g);
  // Building the view changes the graphic itself: the palette graphic's BitCountNum becomes 3, the
  // value the true-colour graphics here are created with.
  EXPECT_EQ(g.BitCountNum(), 3);
  // Palette entry 1, RGB(200, 100, 50), appears in the view as the bytes {50, 100, 200}.
  EXPECT_EQ(At(v, 0, 0), (Pixel{50, 100, 200}));
  EXPECT_EQ(At(v, 1, 1), (Pixel{9, 8, 7}));
}

TEST(BitmapView, OfAnEmptyGraphicIsEmpty) {
  qv::TPixelGraphic g;
  qv::TBitmapView v(g);
  EXPECT_TRUE(v.Empty());
  EXPECT_EQ(v.Width(), 0);
}

TEST(Copy24, GivesTheTargetTheSourcesSizeAndPixels) {
  qv::TPixelGraphic source, target;
  source.SetSize(3, 2, 0);  // 1 bit, black and white
  source.SetPaletteCount(2);
  source.SetPaletteEntry(1, qv::RGB(255, 255, 255));
  source.SetPixel(1, 0, 1);
  target.SetSize(9, 9, 2);
  // Copy24 replaces the target's 9 x 9 size and bit count with the source's 3 x 2 pixels converted
  // to true colour.
  qv::Copy24(target, source);
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.Height(), 2);
  EXPECT_EQ(target.BitCountNum(), 3);
  EXPECT_EQ(target.GetPixelColor(1, 0), qv::RGB(255, 255, 255));
  EXPECT_EQ(target.GetPixelColor(0, 0), qv::RGB(0, 0, 0));
  EXPECT_EQ(source.BitCountNum(), 0);  // the source is left as it was

  qv::TPixelGraphic truecolour;
  truecolour.SetSize(2, 2, 3);
  truecolour.SetPixelColor(1, 1, qv::RGB(1, 2, 3));
  qv::Copy24(target, truecolour);
  EXPECT_EQ(target.GetPixelColor(1, 1), qv::RGB(1, 2, 3));
  qv::Copy24(target, target);  // onto itself: unchanged
  EXPECT_EQ(target.GetPixelColor(1, 1), qv::RGB(1, 2, 3));
}

TEST(Bitmap24, CopiesAViewAndRefusesCopiesBetweenSizes) {
  qv::TBitmap24 a = qvtest::RandomBitmap(5, 4, 9);
  qv::TBitmap24 b(a.View());
  EXPECT_TRUE(qvtest::SamePixels(a.View(), b.View()));
  qv::TBitmap24 c(4, 5);
  // Both bitmaps hold 20 pixels, yet 5 x 4 against 4 x 5 is refused with std::invalid_argument.
  EXPECT_THROW(qv::CopyPixels(a.View(), c.View()), std::invalid_argument);
}

TEST(RandomGenerator, FollowsItsRecurrence) {
  qv::SetRandomSeed(0);
  // seed 1: 1 * 100 >> 32 = 0; seed 134775814: 13477581400 >> 32 = 3.
  EXPECT_EQ(qv::Random(100), 0u);
  // The draw uses the seed after advancing it: Random(100) answered from seed 1, not from the seed
  // 0 set above.
  EXPECT_EQ(qv::RandomSeed(), 1u);
  EXPECT_EQ(qv::Random(100), 3u);
  EXPECT_EQ(qv::RandomSeed(), 134775814u);
  // 134775814 * 134775813 + 1 mod 2^32, worked out by hand.
  EXPECT_EQ(qv::Random(1), 0u);
  EXPECT_EQ(qv::RandomSeed(), 3698175007u);
}

TEST(RandomGenerator, GivesZeroForEmptyRangesButStillAdvances) {
  qv::SetRandomSeed(77);
  EXPECT_EQ(qv::Random(0), 0u);
  EXPECT_EQ(qv::Random(-5), 0u);
  // Both empty-range draws still stepped the seed once each; unsigned arithmetic wraps modulo 2^32
  // like the generator's recurrence.
  EXPECT_EQ(qv::RandomSeed(), (77u * 134775813u + 1u) * 134775813u + 1u);
}

TEST(RandomGenerator, StaysInRangeAndReachesEveryValue) {
  qv::SetRandomSeed(5);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) {
    uint32_t v = qv::Random(7);
    ASSERT_LT(v, 7u);
    seen.insert(v);
  }
  // 1000 draws below 7 must hit each of the seven values at least once.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(RandomGenerator, SkipMatchesThatManyDraws) {
  for (uint64_t count : {0ull, 1ull, 2ull, 7ull, 1000ull, 123457ull}) {
    qv::TRandomGenerator a{12345}, b{12345};
    // Next(10) is used only to step the seed; Skip must reach the same Seed for zero draws and for
    // counts in the hundred thousands.
    for (uint64_t i = 0; i < count; ++i) a.Next(10);
    b.Skip(count);
    EXPECT_EQ(a.Seed, b.Seed) << count;
  }
}

}  // namespace
