// The pixel work behind the undo states: where two pictures differ, mirror detection and the
// mirror itself, and copies of rectangles, at every colour resolution.
#include <gtest/gtest.h>

#include "edit_test_support.h"
#include "viewer/edit/undo_raster.h"

namespace qv {
namespace {

using qvtest::Copy;
using qvtest::Pattern;
using qvtest::SamePicture;

// These are the four depth codes every test loops over. Code 3 holds 24-bit pixel values; the
// others index a palette.
const int kDepths[] = {0, 1, 2, 3};

// Pixels that differ from what they were, whatever the palette size.
void Poke(TPixelGraphic& g, int x, int y) {
  // n is the number of values a pixel can take: 2^24 at code 3, otherwise the palette size, but at
  // least 2. Adding 1 modulo n therefore always changes the pixel; for example, 15 in a 16-entry
  // palette becomes 0.
  int n = g.BitCountNum() == 3 ? 0x1000000 : std::max(2, g.PaletteCount());
  g.SetPixel(x, y, (g.GetPixel(x, y) + 1) % uint32_t(n));
}

TEST(UndoRaster, EqualPicturesDifferNowhere) {
  for (int depth : kDepths) {
    auto a = Pattern(37, 23, depth);
    auto b = Copy(*a);
    EXPECT_TRUE(DifferingArea(RasterOf(*a), RasterOf(*b)).Empty()) << depth;
  }
}

TEST(UndoRaster, DifferingAreaIsTheBoundsOfTheChangedPixels) {
  struct Case {
    int x0, y0, x1, y1;
  } cases[] = {{0, 0, 0, 0}, {36, 22, 36, 22}, {5, 7, 30, 9}, {17, 3, 4, 20}, {0, 22, 36, 0}};
  for (int depth : kDepths)
    for (const Case& c : cases) {
      auto a = Pattern(37, 23, depth);
      auto b = Copy(*a);
      Poke(*b, c.x0, c.y0);
      if (c.x1 != c.x0 || c.y1 != c.y0) Poke(*b, c.x1, c.y1);
      TPixelRect r = DifferingArea(RasterOf(*a), RasterOf(*b));
      // Bounds are half-open. The case {5,7,30,9} expects Left 5, Width 26, Top 7, Height 3.
      const int left = std::min(c.x0, c.x1), right = std::max(c.x0, c.x1) + 1;
      const int top = std::min(c.y0, c.y1), bottom = std::max(c.y0, c.y1) + 1;
      EXPECT_EQ(r.Top, top) << depth;
      EXPECT_EQ(r.Top + r.Height, bottom) << depth;
      EXPECT_EQ(r.Left, left) << depth;
      EXPECT_EQ(r.Left + r.Width, right) << depth;
    }
}

TEST(UndoRaster, MirroredAreasAreRecognisedAndUndoneByMirroringAgain) {
  // The areas are the whole picture, an inner block, and a one-pixel column on the right edge.
  const TPixelRect areas[] = {{0, 0, 37, 23}, {3, 4, 10, 7}, {36, 0, 1, 23}};
  for (int depth : kDepths)
    for (const TPixelRect& area : areas)
      for (bool leftRight : {true, false}) {
        auto a = Pattern(37, 23, depth);
        auto b = Copy(*a);
        MirrorArea(*b, area, leftRight);
        TPixelRect changed = DifferingArea(RasterOf(*a), RasterOf(*b));
        if (changed.Empty()) continue;  // a one-pixel-wide left-right mirror changes nothing
        EXPECT_TRUE(IsMirrorOf(RasterOf(*a), RasterOf(*b), changed, leftRight))
            << depth << " " << leftRight << " " << area.Left << "," << area.Top;
        // Only the differing bounds are mirrored back, and these can be narrower than the mirrored
        // area. The test expects this still to restore the original exactly.
        MirrorArea(*b, changed, leftRight);
        EXPECT_TRUE(SamePicture(*a, *b)) << depth << " " << leftRight;
      }
}

TEST(UndoRaster, WholeMirrorMatchesTheLibrarysFlips) {
  for (int depth : kDepths) {
    // Odd sizes leave a middle column and row that every flip must keep in place.
    auto a = Pattern(29, 17, depth);
    auto lib = Copy(*a);
    auto ours = Copy(*a);
    lib->FlipHorizontal();
    MirrorArea(*ours, {0, 0, 29, 17}, true);
    EXPECT_TRUE(SamePicture(*lib, *ours)) << depth;
    lib->FlipVertical();
    MirrorArea(*ours, {0, 0, 29, 17}, false);
    EXPECT_TRUE(SamePicture(*lib, *ours)) << depth;
  }
}

TEST(UndoRaster, OtherChangesAreNoMirror) {
  for (int depth : kDepths) {
    auto a = Pattern(20, 20, depth);
    auto b = Copy(*a);
    // x = 2 and x = 17 are each other's mirror within the 16-wide bounds, so only the pixel
    // values, not their places, show that this is no mirror.
    Poke(*b, 2, 3);
    Poke(*b, 17, 3);
    TPixelRect r = DifferingArea(RasterOf(*a), RasterOf(*b));
    EXPECT_FALSE(IsMirrorOf(RasterOf(*a), RasterOf(*b), r, true)) << depth;
    EXPECT_FALSE(IsMirrorOf(RasterOf(*a), RasterOf(*b), r, false)) << depth;
  }
}

TEST(UndoRaster, ExtractAndCopyBackRestoreAnArea) {
  for (int depth : kDepths) {
    auto a = Pattern(33, 21, depth, 1);
    auto b = Pattern(33, 21, depth, 2);
    // The two patterns come from different seeds, so their pixels differ. Sharing the palette
    // makes equal indexes mean equal colours.
    b->CopyPalette(*a);
    const TPixelRect area{5, 3, 19, 11};
    // The area is Left, Top, Width, Height, so it covers x 5–23 and y 3–13; the piece's pixel
    // (18,10) is the picture's (23,13).
    auto piece = ExtractArea(RasterOf(*a), depth, area);
    ASSERT_EQ(piece->Width(), 19);
    ASSERT_EQ(piece->Height(), 11);
    EXPECT_EQ(piece->GetPixel(0, 0), a->GetPixel(5, 3)) << depth;
    EXPECT_EQ(piece->GetPixel(18, 10), a->GetPixel(23, 13)) << depth;
    CopyPixels(*b, area.Left, area.Top, RasterOf(*piece), 0, 0, area.Width, area.Height);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 33; ++x) {
        bool inside = x >= 5 && x < 24 && y >= 3 && y < 14;
        // A fresh copy of b's pattern supplies the pixels outside the area, because b itself has
        // been overwritten inside it.
        auto fresh = Pattern(33, 21, depth, 2);
        EXPECT_EQ(b->GetPixel(x, y), inside ? a->GetPixel(x, y) : fresh->GetPixel(x, y))
            << depth << " at " << x << "," << y;
        // The test stops at the first wrong pixel so that one fault does not print hundreds of
        // failures.
        if (HasFailure()) return;
      }
  }
}

TEST(UndoRaster, LookAndPixelsMakeTheSamePictureAgain) {
  for (int depth : kDepths) {
    auto a = Pattern(13, 9, depth);
    // Transparency, its colour and the background pixel belong to the look. Rebuilding from raster
    // and look must reproduce both the pixels and these values.
    a->SetTransparent(true);
    a->TransparentColor = 5;
    a->BackgroundPixel = 1;
    auto made = MakeGraphic(RasterOf(*a), LookOf(*a));
    EXPECT_TRUE(SamePicture(*a, *made)) << depth;
    EXPECT_TRUE(LookOf(*a) == LookOf(*made)) << depth;
  }
}

}  // namespace
}  // namespace qv
