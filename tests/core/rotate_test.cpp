// Rotation: quarter turns, free angles with nearest and bilinear sampling, angle handling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "image/core/exceptions.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;

namespace {

void Numbered(TPixelGraphic& g, int w, int h) {
  g.SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.SetPixel(x, y, RGB(10 * x + 1, 10 * y + 1, 7));
}

bool SamePixels(TPixelGraphic& a, TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) return false;
  return true;
}

}  // namespace

TEST(Rotate, QuarterTurnsMapPixelsExactly) {
  TPixelGraphic source;
  Numbered(source, 3, 2);
  for (int angle : {0, 90, 180, 270, 360}) {
    TPixelGraphic t;
    t.RotateMode = 1;
    t.Rotate(true, source, angle);
    bool quarter = angle == 90 || angle == 270;
    ASSERT_EQ(t.Width(), quarter ? 2 : 3) << angle;
    ASSERT_EQ(t.Height(), quarter ? 3 : 2) << angle;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) {
        // Clockwise on the screen: the source pixel that lands on (x, y).
        int sx = x, sy = y;
        if (angle == 90) sx = y, sy = 1 - x;
        if (angle == 180) sx = 2 - x, sy = 1 - y;
        if (angle == 270) sx = 2 - y, sy = x;
        EXPECT_EQ(t.GetPixelColor(x, y), source.GetPixelColor(sx, sy))
            << angle << " " << x << "," << y;
      }
  }
}

TEST(Rotate, NinetyDegreesTopRowIsTheLeftColumnBottomUp) {
  TPixelGraphic source, t;
  Numbered(source, 3, 2);
  t.Rotate(true, source, 90);
  EXPECT_EQ(t.GetPixelColor(0, 0), source.GetPixelColor(0, 1));
  EXPECT_EQ(t.GetPixelColor(1, 0), source.GetPixelColor(0, 0));
}

TEST(Rotate, FreeAngleSizesFromTheRotatedCorners) {
  TPixelGraphic source;
  Numbered(source, 10, 10);
  TPixelGraphic t;
  t.Rotate(true, source, 45);
  EXPECT_EQ(t.Width(), 16);
  EXPECT_EQ(t.Height(), 15);
  TPixelGraphic wide, t30;
  Numbered(wide, 40, 10);
  t30.Rotate(true, wide, 30);
  // x from -5 to 34.64, y from 0 to 28.66: ceilings minus floors.
  EXPECT_EQ(t30.Width(), 35 + 5);
  EXPECT_EQ(t30.Height(), 29);
}

TEST(Rotate, NearQuarterAnglesSnapAndNormalise) {
  TPixelGraphic source;
  source.SetSize(7, 4, 3);
  qvtest::FillPattern(source, 3);
  TPixelGraphic exact;
  exact.Rotate(true, source, 90);
  const double equivalents[] = {89.995, 90.004, 450, 810, -270, -630, 90 + 360.0 * 1e6};
  for (double a : equivalents) {
    TPixelGraphic t;
    t.RotateMode = 1;
    t.Rotate(true, source, a);
    EXPECT_TRUE(SamePixels(t, exact)) << a;
  }
  TPixelGraphic t;
  t.Rotate(true, source, 89.98);  // outside the snapping distance: a free rotation
  EXPECT_NE(t.Width(), exact.Width());
}

TEST(Rotate, HugeAnglesEndAndNonFiniteAnglesRaise) {
  TPixelGraphic source, t;
  Numbered(source, 4, 4);
  t.Rotate(true, source, 1e300);  // returns: the remainder is taken, not repeated subtraction
  EXPECT_GT(t.Width(), 0);
  for (double bad :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    try {
      t.Rotate(true, source, bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const EPixelGraphic& e) {
      EXPECT_STREQ(e.what(), "Invalid value for Angle");
    }
    EXPECT_THROW(t.RotateRect(0, 0, source, 0, 0, 4, 4, 0, 0, bad), EPixelGraphic);
  }
}

TEST(Rotate, FlatImageStaysFlatInsideWithBilinearSampling) {
  TPixelGraphic source;
  source.SetSize(30, 20, 3);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) source.SetPixel(x, y, RGB(90, 140, 210));
  for (int mode : {0, 1}) {
    TPixelGraphic t;
    t.RotateMode = uint8_t(mode);
    t.Rotate(true, source, 33);
    int inside = 0;
    const double c = std::cos(33 * M_PI / 180), s = std::sin(33 * M_PI / 180);
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) {
        double dx = x - t.Width() / 2, dy = y - t.Height() / 2;
        double sx = dx * c + dy * s + 15, sy = -dx * s + dy * c + 10;
        if (sx > 1 && sx < 28 && sy > 1 && sy < 18) {
          ++inside;
          ASSERT_EQ(t.GetPixelColor(x, y), RGB(90, 140, 210)) << mode << " " << x << "," << y;
        } else if (sx < -2 || sx > 31 || sy < -2 || sy > 21) {
          ASSERT_EQ(t.GetPixelColor(x, y), 0u) << mode << " " << x << "," << y;
        }
      }
    EXPECT_GT(inside, 300);
  }
}

// Between two source pixels the bilinear value is their weighted mean; neighbours outside the
// source take the target's own colour. A tiny turn keeps the sampling bilinear (quarter turns
// sample the nearest pixel) while the row weights stay almost whole.
TEST(RotateRect, BilinearWeightsAndEdgeBlending) {
  TPixelGraphic source;
  source.SetSize(2, 1, 3);
  source.SetPixel(0, 0, RGB(0, 0, 0));
  source.SetPixel(1, 0, RGB(200, 100, 40));
  TPixelGraphic t;
  t.BackgroundPixel = RGB(100, 100, 100);
  t.SetSize(3, 1, 3);
  t.RotateMode = 1;
  t.RotateRect(1, 0, source, 0, 0, 2, 1, 0.25, 0, 0.02);
  // x = 1 samples source x 0.25 on row 0 exactly: 3/4 of pixel 0 and 1/4 of pixel 1.
  EXPECT_EQ(t.GetPixelColor(1, 0), RGB(50, 25, 10));
  // x = 2 samples 1.25: 3/4 of pixel 1, the rest the target's own grey.
  EXPECT_EQ(t.GetPixelColor(2, 0), RGB(175, 100, 55));
  // x = 0 samples -0.75: 1/4 of pixel 0, 3/4 of the target's grey.
  EXPECT_EQ(t.GetPixelColor(0, 0), RGB(75, 75, 75));
  // With nearest sampling the same call copies whole pixels and leaves the outside alone.
  TPixelGraphic n;
  n.BackgroundPixel = RGB(100, 100, 100);
  n.SetSize(3, 1, 3);
  n.RotateMode = 0;
  n.RotateRect(1, 0, source, 0, 0, 2, 1, 0.25, 0, 0.02);
  EXPECT_EQ(n.GetPixelColor(0, 0), RGB(100, 100, 100));  // -0.75 rounds to -1: outside
  EXPECT_EQ(n.GetPixelColor(1, 0), RGB(0, 0, 0));        // 0.25 rounds to 0
  EXPECT_EQ(n.GetPixelColor(2, 0), RGB(200, 100, 40));   // 1.25 rounds to 1
}

TEST(Rotate, KeepSizeDrawsIntoTheCurrentContents) {
  TPixelGraphic source, t;
  Numbered(source, 9, 5);
  t.BackgroundPixel = RGB(1, 1, 1);
  t.SetSize(9, 5, 3);
  t.RotateMode = 0;
  t.Rotate(false, source, 180);
  EXPECT_EQ(t.Width(), 9);
  EXPECT_EQ(t.GetPixelColor(4, 2), source.GetPixelColor(4, 2));  // the centre stays
  EXPECT_EQ(t.GetPixelColor(3, 2), source.GetPixelColor(5, 2));
  // Rotating a graphic into itself reads the pixels as they were.
  TPixelGraphic self;
  Numbered(self, 3, 2);
  self.Rotate(true, self, 90);
  TPixelGraphic other, expected;
  Numbered(other, 3, 2);
  expected.Rotate(true, other, 90);
  EXPECT_TRUE(SamePixels(self, expected));
}

TEST(Rotate, PaletteTargetsAndProgress) {
  TPixelGraphic source;
  source.SetSize(12, 8, 3);
  qvtest::FillPattern(source, 6);
  TPixelGraphic t;
  t.SetSize(1, 1, 2);
  t.SetPaletteIdent(pSpecial252);
  int starts = 0, ends = 0, steps = 0, changes = 0;
  t.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  t.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  t.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool&) {
    EXPECT_EQ(step, steps++);
    EXPECT_EQ(max, t.Height() - 1);
  };
  t.OnChange = [&](TPixelGraphic*) { ++changes; };
  t.Rotate(true, source, 20);
  EXPECT_EQ(t.BitCountNum(), 2);
  EXPECT_EQ(t.PaletteIdent(), pSpecial252);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(steps, t.Height());
  EXPECT_EQ(changes, 1);
}
