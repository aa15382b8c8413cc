// Mirroring in place at every depth, with progress, abort and untouched row padding.
#include <gtest/gtest.h>

#include <vector>

#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;

namespace {

// Each depth code below 3 gets a palette. The seed mixes size and depth so that each case fills
// with a different pattern.
void Prepare(TPixelGraphic& g, int w, int h, int bits) {
  g.SetSize(w, h, bits);
  if (bits == 0) g.SetPaletteIdent(pBlackWhite);
  if (bits == 1) g.SetPaletteIdent(pSys16);
  if (bits == 2) g.SetPaletteIdent(pGray256);
  qvtest::FillPattern(g, uint32_t(w * 7 + h + bits));
}

// The whole buffer, row padding included, so comparisons also catch changes to padding bits.
std::vector<uint8_t> Bytes(TPixelGraphic& g) {
  return std::vector<uint8_t>(g.Bits(), g.Bits() + g.ImageSize());
}

}  // namespace

TEST(Flip, BothDirectionsAtEveryDepth) {
  // The sizes include a single pixel, one-pixel-wide and one-pixel-high shapes, odd widths and a
  // 600-pixel row.
  const int sizes[][2] = {{1, 1}, {1, 5}, {2, 3}, {7, 4}, {9, 9}, {33, 2}, {600, 3}};
  for (int bits = 0; bits <= 3; ++bits)
    for (const auto& s : sizes) {
      TPixelGraphic g, before;
      Prepare(g, s[0], s[1], bits);
      before.Assign(&g);
      g.FlipHorizontal();
      for (int y = 0; y < s[1]; ++y)
        for (int x = 0; x < s[0]; ++x)
          ASSERT_EQ(g.GetPixel(x, y), before.GetPixel(s[0] - 1 - x, y))
              << bits << " h " << x << "," << y;
      // Restoring the original first means the vertical flip is checked on the unflipped picture.
      g.Assign(&before);
      g.FlipVertical();
      for (int y = 0; y < s[1]; ++y)
        for (int x = 0; x < s[0]; ++x)
          ASSERT_EQ(g.GetPixel(x, y), before.GetPixel(x, s[1] - 1 - y))
              << bits << " v " << x << "," << y;
    }
}

TEST(Flip, RowPaddingIsLeftAlone) {
  for (int bits : {0, 1, 3}) {
    TPixelGraphic g;
    Prepare(g, 5, 4, bits);
    // Mark every padding bit of the bottom and top rows.
    uint8_t* bottom = g.Bits();
    // The first row in memory gets every padding bit set. The fourth gets every padding bit
    // cleared, so any move of padding between the two rows would show.
    uint8_t* top = g.Bits() + 3 * g.BytesPerRow();
    // Pixel bits end after five pixels times BitCount; every bit after that up to BytesPerRow is
    // padding.
    uint64_t used = uint64_t(5) * g.BitCount();
    for (uint64_t bit = used; bit < 8ull * g.BytesPerRow(); ++bit) {
      bottom[bit / 8] |= uint8_t(0x80 >> (bit % 8));
      top[bit / 8] &= uint8_t(~(0x80 >> (bit % 8)));
    }
    TPixelGraphic before;
    before.Assign(&g);
    g.FlipVertical();
    g.FlipHorizontal();
    for (uint64_t bit = used; bit < 8ull * g.BytesPerRow(); ++bit) {
      EXPECT_TRUE(g.Bits()[bit / 8] & (0x80 >> (bit % 8))) << bits << " bit " << bit;
      EXPECT_FALSE(g.Bits()[3 * g.BytesPerRow() + bit / 8] & (0x80 >> (bit % 8))) << bits;
    }
    // Two more flips in each direction must restore the whole buffer, padding included.
    g.FlipVertical();
    g.FlipHorizontal();
    EXPECT_EQ(Bytes(g), Bytes(before)) << bits;
  }
}

// A one-pixel-wide horizontal flip changes no byte. It still reports one step per row: steps 0 to
// 5 with max 5 for six rows, plus one start, one end and one change.
TEST(Flip, OnePixelWideStillReportsAndNotifies) {
  TPixelGraphic g;
  Prepare(g, 1, 6, 3);
  auto before = Bytes(g);
  int starts = 0, ends = 0, changes = 0;
  std::vector<int> steps;
  g.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  g.OnChange = [&](TPixelGraphic*) { ++changes; };
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool&) {
    EXPECT_EQ(max, 5);
    steps.push_back(step);
  };
  g.FlipHorizontal();
  EXPECT_EQ(Bytes(g), before);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(changes, 1);
}

// An empty graphic flips without any change notice.
TEST(Flip, EmptyGraphicsReturnQuietly) {
  TPixelGraphic g;
  int changes = 0;
  g.OnChange = [&](TPixelGraphic*) { ++changes; };
  g.FlipHorizontal();
  g.FlipVertical();
  EXPECT_EQ(changes, 0);
}

// Vertical flips report per column; an abort leaves every later column as it was.
TEST(Flip, VerticalAbortLeavesLaterColumns) {
  for (int bits : {0, 1, 2, 3})
    for (int abortAt : {0, 3, 600, 1023}) {
      TPixelGraphic g, before;
      Prepare(g, 1030, 3, bits);
      before.Assign(&g);
      std::vector<int> steps;
      g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
        EXPECT_EQ(max, 1029);
        steps.push_back(step);
        abort = step == abortAt;
      };
      g.FlipVertical();
      ASSERT_EQ(int(steps.size()), abortAt + 1);
      for (int x = 0; x < 1030; ++x)
        for (int y = 0; y < 3; ++y)
          ASSERT_EQ(g.GetPixel(x, y), before.GetPixel(x, x <= abortAt ? 2 - y : y))
              << bits << " abort " << abortAt << " at " << x << "," << y;
    }
}

// Horizontal flips report per row. Aborting at step 1 leaves rows 0 and 1 mirrored and rows 2 and
// 3 as they were.
TEST(Flip, HorizontalAbortLeavesLaterRows) {
  TPixelGraphic g, before;
  Prepare(g, 5, 4, 2);
  before.Assign(&g);
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t, bool& abort) { abort = step == 1; };
  g.FlipHorizontal();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      ASSERT_EQ(g.GetPixel(x, y), before.GetPixel(y <= 1 ? 4 - x : x, y)) << x << "," << y;
}
