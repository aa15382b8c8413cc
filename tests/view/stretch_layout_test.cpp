// The stretch rules and centring, with the worked numbers of the view's design.
#include <gtest/gtest.h>

#include "image/view/stretch_layout.h"

using namespace qv;

namespace {

// Scroll bar sizes are fixed at 16 in both directions, so expected sizes can subtract 16 wherever
// a bar is needed.
TLayout Layout(int pw, int ph, int aw, int ah, TStretch s, double zoom = 1.0, bool center = false) {
  TLayoutInput in;
  in.PW = pw, in.PH = ph, in.AW = aw, in.AH = ah, in.SBW = 16, in.SBH = 16;
  in.Stretch = s, in.ZoomFactor = zoom, in.Center = center;
  return ComputeLayout(in);
}

// dw and dh are the expected display size and z the expected zoom, with -1 for rules that scale
// each axis on its own. For example, a 100 x 1000 image under longer-edge fills the width beside
// the vertical bar, 300 - 16 = 284, giving zoom 2.84. At zoom 1.5, 3 x 5 gives 4.5 and 7.5, which
// round to even: 4 and 8. A 1 x 1000 image fitted to 300 keeps a width of 1.
TEST(StretchLayout, EveryRuleGivesItsSizeAndZoom) {
  struct Case {
    const char* what;
    int pw, ph, aw, ah;
    TStretch s;
    double zoom;
    int dw, dh;
    double z;
  };
  const Case cases[] = {
      {"never", 500, 400, 300, 300, sNeverKAR, 1, 500, 400, 1},
      {"always", 100, 50, 300, 300, sAlways, 1, 300, 300, -1},
      {"always KAR, wider", 100, 50, 300, 300, sAlwaysKAR, 1, 300, 150, 3},
      {"always KAR, equal ratio by height", 200, 100, 400, 200, sAlwaysKAR, 1, 400, 200, 2},
      {"always KAR, taller", 50, 100, 300, 300, sAlwaysKAR, 1, 150, 300, 3},
      {"shrink, one axis", 500, 100, 300, 300, sShrink, 1, 300, 100, -1},
      {"shrink, fits", 100, 100, 300, 300, sShrink, 1, 100, 100, 1},
      {"shrink KAR, fits", 100, 50, 300, 300, sShrinkKAR, 1, 100, 50, 1},
      {"shrink KAR, too wide", 600, 150, 300, 300, sShrinkKAR, 1, 300, 75, 0.5},
      {"enlarge, both", 100, 50, 300, 300, sEnlarge, 1, 300, 300, -1},
      {"enlarge, beside a bar", 400, 50, 300, 300, sEnlarge, 1, 400, 284, -1},
      {"enlarge KAR", 100, 50, 300, 300, sEnlargeKAR, 1, 300, 150, 3},
      {"enlarge KAR, too wide", 400, 50, 300, 300, sEnlargeKAR, 1, 400, 50, 1},
      {"longer edge, tall image", 100, 1000, 300, 300, sAlwaysLongerEdgeKAR, 1, 284, 2840, 2.84},
      {"longer edge, wide image", 1000, 100, 300, 300, sAlwaysLongerEdgeKAR, 1, 2840, 284, 2.84},
      {"longer edge, near square", 290, 300, 300, 300, sAlwaysLongerEdgeKAR, 1, 290, 300, 1},
      {"shrink longer edge, fits", 200, 200, 300, 300, sShrinkLongerEdgeKAR, 1, 200, 200, 1},
      {"shrink longer edge, fits beside a bar", 100, 1000, 300, 300, sShrinkLongerEdgeKAR, 1, 100, 1000, 1},
      {"shrink longer edge, tall", 400, 4000, 300, 300, sShrinkLongerEdgeKAR, 1, 284, 2840, 0.71},
      {"enlarge-shrink longer edge, small", 100, 50, 300, 300, sEnlargeShrinkLongerEdgeKAR, 1, 300, 150, 3},
      {"enlarge longer edge, big", 1000, 1000, 300, 300, sEnlargeLongerEdgeKAR, 1, 1000, 1000, 1},
      {"zoom", 10, 10, 300, 300, sZoomKAR, 2.5, 25, 25, 2.5},
      {"zoom rounds halves to even", 3, 5, 300, 300, sZoomKAR, 1.5, 4, 8, 1.5},
      {"zoom 0 is natural", 10, 20, 300, 300, sZoomKAR, 0, 10, 20, 1},
      {"zoom negative is natural", 10, 20, 300, 300, sZoomKAR, -2, 10, 20, 1},
      {"no area keeps natural", 10, 20, 0, 300, sAlwaysKAR, 1, 10, 20, 1},
      {"tiny fitted image keeps a pixel", 1, 1000, 300, 300, sAlwaysKAR, 1, 1, 300, 0.3},
  };
  for (const Case& c : cases) {
    TLayout l = Layout(c.pw, c.ph, c.aw, c.ah, c.s, c.zoom);
    EXPECT_EQ(l.DW, c.dw) << c.what;
    EXPECT_EQ(l.DH, c.dh) << c.what;
    EXPECT_NEAR(l.Zoom, c.z, 1e-9) << c.what;
  }
}

// Bars are decided before centring, and each bar takes 16 from the other axis. For 400 x 100, top
// is (300 - 16 - 100) / 2 = 92. For 400 x 290, the bar leaves only 284 rows, so a vertical bar is
// needed too. A 100 x 50 image centres at (300 - 100) / 2 = 100 and (300 - 50) / 2 = 125.
TEST(StretchLayout, CentringLeavesRoomForTheBarsItNeeds) {
  // Wider than the area, lower than it: a horizontal bar, centred vertically beside it.
  TLayout l = Layout(400, 100, 300, 300, sNeverKAR, 1, true);
  EXPECT_TRUE(l.HNeeded);
  EXPECT_FALSE(l.VNeeded);
  EXPECT_EQ(l.Top, (300 - 16 - 100) / 2);
  EXPECT_EQ(l.Left, 0);
  // Needing the horizontal bar makes the area too low: both bars.
  l = Layout(400, 290, 300, 300, sNeverKAR, 1, true);
  EXPECT_TRUE(l.HNeeded);
  EXPECT_TRUE(l.VNeeded);
  // Fits: in the middle.
  l = Layout(100, 50, 300, 300, sNeverKAR, 1, true);
  EXPECT_EQ(l.Left, 100);
  EXPECT_EQ(l.Top, 125);
  // Without Center it stays at the top left.
  l = Layout(100, 50, 300, 300, sNeverKAR, 1, false);
  EXPECT_EQ(l.Left, 0);
  EXPECT_EQ(l.Top, 0);
}

}  // namespace
