// Floyd-Steinberg error diffusion: the error-limit tables, the serpentine direction and the
// grey and colour paths.
#include <gtest/gtest.h>

#include <cmath>

#include "image/core/pixel_graphic.h"

using namespace qv;

namespace {

TRGB Gray(int v) {
  return RGB(v, v, v);
}

// A 2 x 1 graphic with black and white entries; the settings choose the limit table.
struct TLimitProbe {
  TPaletteIdent ident = pUnknown;
  bool autoLimit = false;
  int limit = 32;
  bool soft = false;

  void Prepare(TPixelGraphic& g) const {
    g.SetSize(2, 1, 2);
    if (ident == pUnknown) {
      g.SetPaletteCount(2);
      g.SetPaletteEntry(0, Gray(0));
      g.SetPaletteEntry(1, Gray(255));
    } else {
      g.SetPaletteIdent(ident);
    }
    g.DitherErrorLimitAuto = autoLimit;
    g.DitherErrorLimit = static_cast<uint8_t>(limit);
    g.DitherErrorLimitSoft = soft;
  }

  // T(e) as the second pixel sees it: the first pixel leaves an error of e (its 7/16 share,
  // rounded), and the smallest grey v1 that then turns white gives 128 - T(e).
  int Observe(int e) const {
    int v0 = -1;
    for (int v = 0; v < 256 && v0 < 0; ++v) {
      int d = v <= 127 ? v : v - 255;
      int share = d >= 0 ? (7 * d + 8) / 16 : -((-7 * d + 8) / 16);
      if (share == e) v0 = v;
    }
    EXPECT_GE(v0, 0) << "no first pixel leaves an error of " << e;
    auto white = [&](int v1) {
      TPixelGraphic g;
      Prepare(g);
      g.PrepareDither();
      g.NextDitherRow();
      g.DitherPixel(0, 0, v0, v0, v0);
      g.DitherPixel(1, 0, v1, v1, v1);
      return g.GetPixel(1, 0) == 1;
    };
    // Brighter second pixels turn white sooner: search for the first that does.
    int lo = 0, hi = 256;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (white(mid))
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo < 256 ? 128 - lo : 1000;
  }
};

void CheckTable(const TLimitProbe& probe, int (*expected)(int), const char* name) {
  for (int e = -55; e <= 55; ++e) EXPECT_EQ(probe.Observe(e), expected(e)) << name << " e=" << e;
}

int Mirror(int e, int (*positive)(int)) {
  return e < 0 ? -positive(-e) : positive(e);
}

}  // namespace

// The table that the automatic setting gives a 256-grey palette: limit 2, soft from 1 to 3.
TEST(DitherErrorLimit, LimitTwoSoft) {
  TLimitProbe probe;
  probe.limit = 2;
  probe.soft = true;
  CheckTable(
      probe,
      [](int e) {
        return Mirror(e, [](int v) {
          const int low[] = {0, 0, 1, 1};
          return v < 4 ? low[v] : 2;
        });
      },
      "2 soft");
}

TEST(DitherErrorLimit, HardAndSoftLimits) {
  TLimitProbe hard;
  hard.limit = 10;
  CheckTable(
      hard, [](int e) { return Mirror(e, [](int v) { return std::min(v, 10); }); }, "10 hard");
  TLimitProbe none;
  none.limit = 255;
  CheckTable(
      none, [](int e) { return e; }, "255 hard");
  TLimitProbe zero;
  zero.limit = 0;
  zero.soft = true;
  CheckTable(
      zero, [](int) { return 0; }, "0 soft");
}

TEST(DitherErrorLimit, AutomaticLimitFollowsThePaletteIdentity) {
  // An arbitrary palette: limit 32, soft between 16 and 48.
  TLimitProbe unknown;
  unknown.autoLimit = true;
  unknown.limit = 200;  // ignored when automatic
  CheckTable(
      unknown,
      [](int e) { return Mirror(e, [](int v) { return v < 16    ? v
                                                      : v <= 48 ? v / 2 + 8
                                                                : 32; }); },
      "auto unknown");
  // Black and white: limit 255, soft only from 127 on, so small errors pass unchanged.
  TLimitProbe bw;
  bw.ident = pBlackWhite;
  bw.autoLimit = true;
  bw.limit = 3;
  CheckTable(
      bw, [](int e) { return e; }, "auto black and white");
}

TEST(DitherPixel, OddRowsRunRightToLeft) {
  for (int row : {0, 1}) {
    TPixelGraphic g;
    g.SetSize(3, 2, 0);
    g.SetPaletteIdent(pBlackWhite);
    g.DitherErrorLimitAuto = false;
    g.DitherErrorLimit = 255;
    g.PrepareDither();
    g.NextDitherRow();
    if (row == 1) g.NextDitherRow();
    // Grey 100 turns black and leaves +44 for the pixel ahead, which then turns white.
    int first = row == 0 ? 0 : 2, second = 1;
    g.DitherPixel(first, row, 100, 100, 100);
    g.DitherPixel(second, row, 100, 100, 100);
    EXPECT_EQ(g.GetPixel(first, row), 0u) << row;
    EXPECT_EQ(g.GetPixel(second, row), 1u) << row;
    g.FreeDither();
  }
}

TEST(DitherPixel, ErrorReachesTheNextRow) {
  TPixelGraphic g;
  g.SetSize(1, 2, 0);
  g.SetPaletteIdent(pBlackWhite);
  g.DitherErrorLimitAuto = false;
  g.DitherErrorLimit = 255;
  g.PrepareDither();
  g.NextDitherRow();
  g.DitherPixel(0, 0, 100, 100, 100);  // black, 5/16 of +100 goes below
  g.NextDitherRow();
  g.DitherPixel(0, 1, 96, 96, 96);  // 96 + 31 stays below 128
  EXPECT_EQ(g.GetPixel(0, 1), 0u);
  g.PrepareDither();
  g.NextDitherRow();
  g.DitherPixel(0, 0, 100, 100, 100);
  g.NextDitherRow();
  g.DitherPixel(0, 1, 97, 97, 97);  // 97 + 31 turns white
  EXPECT_EQ(g.GetPixel(0, 1), 1u);
}

TEST(DitherPixel, PrepareRecomputesGreyness) {
  TPixelGraphic g;
  g.SetSize(4, 1, 2);
  g.SetPaletteCount(2);
  g.SetPaletteEntry(0, Gray(0));
  g.SetPaletteEntry(1, Gray(255));
  EXPECT_FALSE(g.IsGrayscale());  // not identified yet
  g.PrepareDither();
  EXPECT_TRUE(g.IsGrayscale());
  g.FreeDither();
}

TEST(DitherPixel, WithoutBuffersItStoresTheNearestIndex) {
  TPixelGraphic g;
  g.SetSize(2, 1, 0);
  g.SetPaletteIdent(pBlackWhite);
  g.DitherPixel(0, 0, 200, 200, 200);
  g.DitherPixel(1, 0, 20, 20, 20);
  EXPECT_EQ(g.GetPixel(0, 0), 1u);
  EXPECT_EQ(g.GetPixel(1, 0), 0u);
}

// Over a flat area the diffused colours average back to about the input colour (the error
// limit keeps a small bias).
TEST(DitherPixel, ColourAreasKeepTheirMeanColour) {
  const TRGB inputs[] = {RGB(100, 50, 200), RGB(30, 180, 90), RGB(240, 240, 10)};
  for (TPaletteIdent ident : {pSys16, pSpecial125, pSpecial252}) {
    for (TRGB in : inputs) {
      TPixelGraphic g;
      const int w = 64, h = 64;
      g.SetSize(w, h, 2);
      g.SetPaletteIdent(ident);
      g.PrepareDither();
      double sum[3] = {0, 0, 0};
      for (int y = 0; y < h; ++y) {
        g.NextDitherRow();
        for (int i = 0; i < w; ++i) {
          int x = (y & 1) ? w - 1 - i : i;
          g.DitherPixel(x, y, GetRValue(in), GetGValue(in), GetBValue(in));
          TRGB c = g.GetPixelColor(x, y);
          sum[0] += GetRValue(c), sum[1] += GetGValue(c), sum[2] += GetBValue(c);
        }
      }
      g.FreeDither();
      const uint32_t want[3] = {GetRValue(in), GetGValue(in), GetBValue(in)};
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(sum[c] / (w * h), want[c], 8.0) << int(ident) << " channel " << c;
    }
  }
}
