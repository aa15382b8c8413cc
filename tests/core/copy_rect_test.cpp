// Unscaled rectangle copies: clipping on both sides, colour conversion and progress.
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;

namespace {

// The fields give the target rectangle's corner and size, and the source pixel that lands on that
// corner.
struct TCopyCase {
  int dstX, dstY, dstW, dstH, srcLeft, srcTop;
};

// What a pixel of the target should hold after the copy.
TRGB Expected(TPixelGraphic& source, TRGB background, const TCopyCase& c, int x, int y) {
  // Pixels outside the target rectangle keep the background. Pixels inside map to the source at
  // the same offset from the corner. For {1, 1, 4, 3, 0, 0}, target (2, 1) reads source (1, 0) and
  // target (0, 0) stays background.
  if (x < c.dstX || x >= c.dstX + c.dstW || y < c.dstY || y >= c.dstY + c.dstH) return background;
  int sx = x + c.srcLeft - c.dstX, sy = y + c.srcTop - c.dstY;
  // A source position outside the source also leaves the background, so the copy must clip against
  // both graphics.
  if (sx < 0 || sx >= source.Width() || sy < 0 || sy >= source.Height()) return background;
  return source.GetPixelColor(sx, sy);
}

}  // namespace

TEST(CopyRect, ClipsAgainstTargetAndSource) {
  // The cases cover a target corner at negative coordinates, negative source offsets and
  // rectangles larger than both graphics. They also cover a source start past the right edge (7 on
  // a width of 4) and a rectangle wholly off the target (-100). All of these must change nothing.
  const TCopyCase cases[] = {
      {0, 0, 4, 3, 0, 0},   {1, 1, 4, 3, 0, 0},
      {-2, -1, 6, 5, 0, 0}, {0, 0, 5, 4, -1, -2},
      {3, 2, 10, 10, 2, 1}, {0, 0, 2, 2, 3, 2},
      {0, 0, 5, 4, 7, 0},   {-100, 0, 5, 4, 0, 0},
      {2, 0, 1, 1, 0, 0},   {0, 0, 1000, 1000, -500, -500},
  };
  for (int srcBits : {3, 2, 1})
    for (const auto& c : cases) {
      TPixelGraphic source, target;
      source.SetSize(4, 3, srcBits);
      // The smaller source depths get a palette, so GetPixelColor can compare colours across
      // depths.
      if (srcBits != 3) source.SetPaletteIdent(srcBits == 2 ? pSpecial216 : pSys16);
      qvtest::FillPattern(source, 5);
      // BackgroundPixel is set before SetSize. Pixels the copy leaves alone are then expected to
      // read back as this colour.
      target.BackgroundPixel = RGB(1, 2, 3);
      target.SetSize(5, 4, 3);
      target.CopyRect(c.dstX, c.dstY, c.dstW, c.dstH, source, c.srcLeft, c.srcTop);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
          ASSERT_EQ(target.GetPixelColor(x, y), Expected(source, RGB(1, 2, 3), c, x, y))
              << srcBits << ": " << c.dstX << "," << c.dstY << " " << c.dstW << "x" << c.dstH
              << " from " << c.srcLeft << "," << c.srcTop << " at " << x << "," << y;
    }
}

TEST(CopyRect, TrueColourSpansReportNoSteps) {
  TPixelGraphic source, target;
  source.SetSize(6, 6, 3);
  qvtest::FillPattern(source, 2);
  target.SetSize(6, 6, 3);
  int starts = 0, ends = 0, steps = 0, changes = 0;
  target.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  target.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  target.OnProgress = [&](TPixelGraphic*, int32_t, int32_t, bool&) { ++steps; };
  target.OnChange = [&](TPixelGraphic*) { ++changes; };
  // Same size and depth, whole area: one start, one end, one change and no step reports. The bytes
  // match the source exactly.
  target.CopyRect(0, 0, 6, 6, source, 0, 0);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(0, std::memcmp(target.Bits(), source.Bits(), target.ImageSize()));
}

// The rectangle starts at row 1 with height 10, which clips to rows 1 to 4 of a 5-row target. That
// gives steps 0 to 3 and a max of 3. Target row y reads source row y - 1. Aborting at step 2
// leaves rows 1 to 3 written and row 4 at index 0.
TEST(CopyRect, ConvertingRowsReportAndAbort) {
  TPixelGraphic source, target;
  source.SetSize(3, 5, 3);
  qvtest::FillPattern(source, 9);
  target.SetSize(3, 5, 2);
  target.SetPaletteIdent(pGray256);
  // With dithering off, each copied pixel must be exactly the palette's nearest index.
  target.Dither = false;
  std::vector<int> steps;
  target.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 3);  // rows 1..4 of the target
    steps.push_back(step);
    abort = step == 2;
  };
  target.CopyRect(0, 1, 3, 10, source, 0, 0);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
  for (int x = 0; x < 3; ++x) {
    EXPECT_EQ(target.GetPixel(x, 0), 0u);
    EXPECT_EQ(target.GetPixel(x, 3), target.NearestIndex(source.GetPixelColor(x, 2)));
    EXPECT_EQ(target.GetPixel(x, 4), 0u);  // after the abort
  }
}

// Copying inside one graphic reads the pixels as they were before the copy.
TEST(CopyRect, OverlappingCopyWithinOneGraphic) {
  for (int bits : {3, 2}) {
    TPixelGraphic g, before;
    g.SetSize(6, 5, bits);
    if (bits != 3) g.SetPaletteIdent(pGray256), g.Dither = false;
    qvtest::FillPattern(g, 4);
    before.Assign(&g);
    // The target shifts the whole picture down and right by one pixel over itself. The expected
    // colours come from the copy taken before, so every source pixel must be read before it is
    // overwritten.
    g.CopyRect(1, 1, 5, 4, g, 0, 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        TRGB want =
            x >= 1 && y >= 1 ? before.GetPixelColor(x - 1, y - 1) : before.GetPixelColor(x, y);
        ASSERT_EQ(g.GetPixelColor(x, y), want) << bits << " " << x << "," << y;
      }
  }
}
