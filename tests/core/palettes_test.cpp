// Standard palettes, the identity setter and palette recognition.
#include <gtest/gtest.h>

#include <set>

#include "image/core/palettes.h"
#include "image/core/pixel_graphic.h"

using namespace qv;

namespace {

TRGB Gray(int v) {
  return RGB(v, v, v);
}

// An identity paired with the number of entries its standard table must have.
struct TPaletteSize {
  TPaletteIdent ident;
  size_t count;
};

}  // namespace

// A set no smaller than the table shows that no entry repeats. pUnknown and the request
// pOptimized252Sys16 have no table of their own.
TEST(StandardPalettes, EntryCountsAndDistinctEntries) {
  const TPaletteSize cases[] = {{pBlackWhite, 2},  {pSysGray4, 4},     {pSys16, 16},
                                {pGray4, 4},       {pGray16, 16},      {pGray236, 236},
                                {pGray256, 256},   {pSpecial125, 125}, {pSpecial216, 216},
                                {pSpecial252, 252}};
  for (const auto& c : cases) {
    const auto& p = StandardPalette(c.ident);
    EXPECT_EQ(p.size(), c.count) << int(c.ident);
    EXPECT_EQ(std::set<TRGB>(p.begin(), p.end()).size(), c.count) << int(c.ident);
  }
  EXPECT_TRUE(StandardPalette(pUnknown).empty());
  EXPECT_TRUE(StandardPalette(pOptimized252Sys16).empty());
}

// pGray4 steps by 85 and pGray16 by 17, both reaching 255. Each pGray236 entry is i x 255 / 235
// rounded to the nearest value, so index 1 (1.085) is 1 and the last index is 255.
TEST(StandardPalettes, GreyRampsFollowTheirFormulas) {
  EXPECT_EQ(StandardPalette(pBlackWhite), (std::vector<TRGB>{Gray(0), Gray(255)}));
  EXPECT_EQ(StandardPalette(pSysGray4),
            (std::vector<TRGB>{Gray(0), Gray(128), Gray(192), Gray(255)}));
  EXPECT_EQ(StandardPalette(pGray4), (std::vector<TRGB>{Gray(0), Gray(85), Gray(170), Gray(255)}));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(StandardPalette(pGray16)[i], Gray(17 * i));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(StandardPalette(pGray256)[i], Gray(i));
  const auto& g236 = StandardPalette(pGray236);
  for (int i = 0; i < 236; ++i) {
    double exact = i * 255.0 / 235.0;
    int v = static_cast<int>(GetRValue(g236[i]));
    EXPECT_LT(std::abs(v - exact), 0.5) << i;
  }
  EXPECT_EQ(g236[1], Gray(1));
  EXPECT_EQ(g236[2], Gray(2));  // 2.17
  EXPECT_EQ(g236[235], Gray(255));
}

// The order is the eight colours at 0 and 128, then light grey 192 before mid grey 128, then the
// colours at 255.
TEST(StandardPalettes, SystemSixteenInOrder) {
  const std::vector<TRGB> expected = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  EXPECT_EQ(StandardPalette(pSys16), expected);
}

// The 5-level cube has index 25r + 5g + b with levels 0, 64, 128, 192, 255. The 216 cube has index
// 36r + 6g + b with levels 51 apart.
TEST(StandardPalettes, CubesIndexRedThenGreenThenBlue) {
  const auto& c125 = StandardPalette(pSpecial125);
  const int l5[] = {0, 64, 128, 192, 255};
  for (int r = 0; r < 5; ++r)
    for (int g = 0; g < 5; ++g)
      for (int b = 0; b < 5; ++b) EXPECT_EQ(c125[25 * r + 5 * g + b], RGB(l5[r], l5[g], l5[b]));
  const auto& c216 = StandardPalette(pSpecial216);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) EXPECT_EQ(c216[36 * r + 6 * g + b], RGB(51 * r, 51 * g, 51 * b));
}

// Every system colour lies on the 5-level cube, so the cube's other 125 - 16 = 109 colours follow
// at 16..124. Entries 125..251 are checked only at the sample points below.
TEST(StandardPalettes, Special252Layout) {
  const auto& p = StandardPalette(pSpecial252);
  const auto& sys = StandardPalette(pSys16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], sys[i]);
  // 16..124: the rest of the 5-level cube, ascending by red, green, blue.
  const int l5[] = {0, 64, 128, 192, 255};
  std::vector<TRGB> rest;
  for (int r = 0; r < 5; ++r)
    for (int g = 0; g < 5; ++g)
      for (int b = 0; b < 5; ++b) {
        TRGB c = RGB(l5[r], l5[g], l5[b]);
        if (std::find(sys.begin(), sys.end(), c) == sys.end()) rest.push_back(c);
      }
  ASSERT_EQ(rest.size(), 109u);
  for (size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(p[16 + i], rest[i]) << i;
  EXPECT_EQ(p[16], RGB(0, 0, 64));
  EXPECT_EQ(p[125], Gray(32));
  EXPECT_EQ(p[128], Gray(224));
  EXPECT_EQ(p[129], RGB(255, 224, 255));
  EXPECT_EQ(p[188], RGB(255, 160, 128));
  EXPECT_EQ(p[200], RGB(128, 128, 224));
  EXPECT_EQ(p[251], RGB(224, 96, 192));
}

// Changing the identity rebuilds the entries but not the pixel data. Index 200 stays and now names
// entry 200 of the 216 cube.
TEST(PaletteIdentSetter, BuildsEntriesAndKeepsPixelIndices) {
  TPixelGraphic g;
  g.SetSize(4, 1, 2);
  g.SetPaletteIdent(pGray256);
  g.SetPixel(2, 0, 200);
  g.SetPaletteIdent(pSpecial216);
  EXPECT_EQ(g.PaletteIdent(), pSpecial216);
  EXPECT_EQ(g.PaletteCount(), 216);
  EXPECT_EQ(g.GetPixel(2, 0), 200u);  // the index stays, its colour changes
  EXPECT_EQ(g.GetPixelColor(2, 0), StandardPalette(pSpecial216)[200]);
}

// pOptimized252Sys16 and pSource are requests and change nothing here. pUnknown relabels the
// palette and keeps its 16 entries; pNone removes the entries.
TEST(PaletteIdentSetter, RequestsAndEmptyIdentities) {
  TPixelGraphic g;
  g.SetSize(2, 2, 2);
  g.SetPaletteIdent(pGray16);
  g.SetPaletteIdent(pOptimized252Sys16);  // a request only: nothing changes
  EXPECT_EQ(g.PaletteIdent(), pGray16);
  EXPECT_EQ(g.PaletteCount(), 16);
  g.SetPaletteIdent(pSource);
  EXPECT_EQ(g.PaletteIdent(), pGray16);
  g.SetPaletteIdent(pUnknown);  // only the identity changes
  EXPECT_EQ(g.PaletteIdent(), pUnknown);
  EXPECT_EQ(g.PaletteCount(), 16);
  g.SetPaletteIdent(pNone);
  EXPECT_EQ(g.PaletteIdent(), pNone);
  EXPECT_EQ(g.PaletteCount(), 0);
}

// The last NearestIndex result is remembered. If the identity change did not drop it, the second
// call would give 100, which is not even an index of the 16-entry ramp.
TEST(PaletteIdentSetter, InvalidatesTheLastLookup) {
  TPixelGraphic g;
  g.SetSize(1, 1, 2);
  g.SetPaletteIdent(pGray256);
  EXPECT_EQ(g.NearestIndex(Gray(100)), 100u);
  g.SetPaletteIdent(pGray16);
  EXPECT_EQ(g.NearestIndex(Gray(100)), 6u);  // (300 + 25) div 51
}

namespace {

// A palette to identify, the depth number it is placed in, and the identity and greyscale flag
// expected afterwards.
struct TIdentifyCase {
  const char* name;
  std::vector<TRGB> entries;
  int bitCountNum;
  TPaletteIdent expected;
  bool gray;
};

// n greys starting at 0 and rising by step.
std::vector<TRGB> Ramp(int n, int step) {
  std::vector<TRGB> v;
  for (int i = 0; i < n; ++i) v.push_back(Gray(i * step));
  return v;
}

}  // namespace

// Recognition depends on order, count and exact values. Reversed black and white, 255 greys, or
// one changed entry of the 252 palette all fall back to pUnknown, while grey palettes still report
// greyscale.
TEST(IdentifyPalette, RecognisesEveryStandardPaletteAndFallsBack) {
  std::vector<TRGB> almost252 = StandardPalette(pSpecial252);
  almost252[200] = RGB(1, 2, 3);
  const TIdentifyCase cases[] = {
      {"bw in 8 bits", {Gray(0), Gray(255)}, 2, pBlackWhite, true},
      {"white black", {Gray(255), Gray(0)}, 0, pUnknown, true},
      {"gray4", StandardPalette(pGray4), 1, pGray4, true},
      {"sysgray4", StandardPalette(pSysGray4), 1, pSysGray4, true},
      {"gray16", Ramp(16, 17), 1, pGray16, true},
      {"gray236", StandardPalette(pGray236), 2, pGray236, true},
      {"gray256", Ramp(256, 1), 2, pGray256, true},
      {"255 greys", Ramp(255, 1), 2, pUnknown, true},
      {"sys16", StandardPalette(pSys16), 1, pSys16, false},
      {"216", StandardPalette(pSpecial216), 2, pSpecial216, false},
      {"125", StandardPalette(pSpecial125), 2, pSpecial125, false},
      {"252", StandardPalette(pSpecial252), 2, pSpecial252, false},
      {"252 with one change", almost252, 2, pUnknown, false},
      {"no entries 8 bits", {}, 2, pNone, true},
  };
  for (const auto& c : cases) {
    TPixelGraphic g;
    g.SetSize(2, 2, c.bitCountNum);
    g.SetPaletteCount(static_cast<int>(c.entries.size()));
    for (size_t i = 0; i < c.entries.size(); ++i)
      g.SetPaletteEntry(static_cast<int>(i), c.entries[i]);
    g.IdentifyPalette();
    EXPECT_EQ(g.PaletteIdent(), c.expected) << c.name;
    EXPECT_EQ(g.IsGrayscale(), c.gray) << c.name;
  }
}

// A 24-bit graphic with no entries is identified as true colour, which is not greyscale.
TEST(IdentifyPalette, TrueColourWithoutEntries) {
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  g.IdentifyPalette();
  EXPECT_EQ(g.PaletteIdent(), pTrueColor);
  EXPECT_FALSE(g.IsGrayscale());
}

// Setting the entries one by one leaves the identity pUnknown. The exact nearest grey to blue 200
// is 67, because 2v² + (200 - v)² is smallest near v = 66.7.
TEST(IdentifyPalette, ANewIdentityDropsTheRememberedLookup) {
  TPixelGraphic g;
  g.SetSize(1, 1, 2);
  g.SetPaletteCount(256);
  for (int i = 0; i < 256; ++i) g.SetPaletteEntry(i, Gray(i));
  ASSERT_EQ(g.PaletteIdent(), pUnknown);
  // As an arbitrary palette the exact nearest entry is taken ...
  EXPECT_EQ(g.NearestIndex(RGB(0, 0, 200)), 67u);
  g.IdentifyPalette();
  ASSERT_EQ(g.PaletteIdent(), pGray256);
  // ... as the grey ramp the weighted luminance decides: (3 x 114 x 200 div 1000 + 1) div 3.
  EXPECT_EQ(g.NearestIndex(RGB(0, 0, 200)), 23u);
}
