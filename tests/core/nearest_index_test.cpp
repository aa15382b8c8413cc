// Mapping colours to palette indices for every palette identity.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/nearest_index_tables.h"
#include "image/core/palettes.h"
#include "image/core/pixel_graphic.h"

using namespace qv;

namespace {

TRGB Gray(int v) {
  return RGB(v, v, v);
}

int Distance(TRGB a, TRGB b) {
  int dr = int(GetRValue(a)) - int(GetRValue(b)), dg = int(GetGValue(a)) - int(GetGValue(b)),
      db = int(GetBValue(a)) - int(GetBValue(b));
  return dr * dr + dg * dg + db * db;
}

// The lowest index among the entries nearest to c.
int BruteNearest(const std::vector<TRGB>& palette, TRGB c) {
  int best = 0, bestD = INT_MAX;
  for (size_t i = 0; i < palette.size(); ++i)
    if (Distance(palette[i], c) < bestD) best = int(i), bestD = Distance(palette[i], c);
  return best;
}

TPixelGraphic& WithIdent(TPixelGraphic& g, TPaletteIdent ident, bool weighting = true) {
  g.SetSize(1, 1, 2);
  g.SetPaletteIdent(ident);
  g.SetRGBWeighting(weighting);
  return g;
}

struct TCase {
  TPaletteIdent ident;
  bool weighted;
  TRGB color;
  uint32_t expected;
};

}  // namespace

TEST(NearestIndex, ArithmeticIdentities) {
  const TCase cases[] = {
      {pSpecial125, true, Gray(224), 124},  // 224 counts as 225: level 4 in every channel
      {pSpecial125, true, Gray(223), 93},   // level 3: 25 x 3 + 5 x 3 + 3
      {pSpecial125, true, RGB(33, 96, 160), 25 + 5 + 2},
      {pBlackWhite, true, RGB(127, 128, 127), 0},   // luminance 382
      {pBlackWhite, true, RGB(127, 128, 128), 1},   // luminance 383
      {pBlackWhite, false, RGB(128, 128, 127), 1},  // sum 383
      {pBlackWhite, false, RGB(128, 127, 127), 0},  // sum 382
      {pSysGray4, true, Gray(64), 0},
      {pSysGray4, true, Gray(65), 1},
      {pSysGray4, true, Gray(160), 1},
      {pSysGray4, true, Gray(161), 2},
      {pSysGray4, true, Gray(223), 2},
      {pSysGray4, true, Gray(224), 3},
      {pGray4, true, Gray(42), 0},
      {pGray4, true, Gray(43), 1},
      {pGray4, true, Gray(255), 3},
      {pGray16, true, Gray(8), 0},
      {pGray16, true, Gray(9), 1},
      {pGray16, true, Gray(255), 15},
      {pGray256, true, Gray(77), 77},
      {pGray256, false, RGB(0, 0, 200), 67},
      {pGray256, true, RGB(0, 0, 200), 23},
      {pSpecial216, true, RGB(26, 27, 255), 0 * 36 + 1 * 6 + 5},
      {pSpecial216, true, RGB(128, 127, 0), 2 * 36 + 2 * 6},
      {pSys16, true, Gray(192), 7},
      {pSys16, true, Gray(255), 15},
      {pSys16, true, Gray(100), 8},
      {pSys16, true, RGB(200, 50, 50), 9},
      {pSys16, true, RGB(200, 100, 150), 8},  // candidates 7, 8, 13: 8 is closest
  };
  for (const auto& c : cases) {
    TPixelGraphic g;
    EXPECT_EQ(WithIdent(g, c.ident, c.weighted).NearestIndex(c.color), c.expected)
        << "ident " << int(c.ident) << " colour " << std::hex << c.color;
  }
}

TEST(NearestIndex, TrueColourAndNoPalette) {
  TPixelGraphic g;
  g.SetSize(1, 1, 3);
  EXPECT_EQ(g.NearestIndex(RGB(1, 2, 3)), RGB(1, 2, 3));
  TPixelGraphic none;
  none.SetSize(1, 1, 2);
  none.SetPaletteIdent(pNone);
  EXPECT_THROW(none.NearestIndex(0), EPGNoPalette);
}

TEST(NearestIndex, Gray236TakesTheNearestLevelLowerOnTies) {
  const auto& levels = StandardPalette(pGray236);
  for (bool weighted : {true, false}) {
    TPixelGraphic g;
    WithIdent(g, pGray236, weighted);
    for (int l = 0; l <= 765; ++l) {
      // A colour of luminance l: unweighted, spread it over the channels.
      TRGB c = RGB(std::min(l, 255), std::clamp(l - 255, 0, 255), std::clamp(l - 510, 0, 255));
      if (weighted) {
        if (l % 3) continue;  // greys carry luminances that are multiples of 3
        c = Gray(l / 3);
      }
      int best = 0;
      for (int i = 1; i < 236; ++i)
        if (std::abs(3 * int(GetRValue(levels[i])) - l) <
            std::abs(3 * int(GetRValue(levels[best])) - l))
          best = i;
      EXPECT_EQ(g.NearestIndex(c), uint32_t(best)) << l;
    }
  }
}

TEST(NearestIndex, Sys16PicksTheClosestCandidateOfItsCell) {
  TPixelGraphic g;
  WithIdent(g, pSys16);
  const auto& sys = StandardPalette(pSys16);
  for (int r = 0; r < 256; r += 5)
    for (int gr = 0; gr < 256; gr += 7)
      for (int b = 0; b < 256; b += 9) {
        TRGB c = RGB(r, gr, b);
        const auto& list = Sys16Candidates(16 * (r / 64) + 4 * (gr / 64) + b / 64);
        int best = list[0];
        for (uint8_t i : list)
          if (Distance(sys[i], c) < Distance(sys[best], c)) best = i;
        ASSERT_EQ(g.NearestIndex(c), uint32_t(best)) << r << " " << gr << " " << b;
      }
}

// Every colour of a cell must find one of its nearest entries in the cell's list. The
// distance difference to two entries is affine in the colour, so when a listed entry is at
// least as near as an unlisted one at all eight corners of a cell, it is so in the whole cell.
TEST(Special252Candidates, EveryCellListsANearestEntryForEachOfItsColours) {
  const auto& palette = StandardPalette(pSpecial252);
  for (int cell = 0; cell < 729; ++cell) {
    const int k[3] = {cell / 81, cell / 9 % 9, cell % 9};
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a)
      lo[a] = std::max(0, 32 * k[a] - 16), hi[a] = std::min(255, 32 * k[a] + 15);
    const auto& list = Special252Candidates(cell);
    ASSERT_FALSE(list.empty()) << cell;
    ASSERT_TRUE(std::is_sorted(list.begin(), list.end())) << cell;
    ASSERT_LT(list.back(), 252) << cell;
    for (int j = 0; j < 252; ++j) {
      if (std::binary_search(list.begin(), list.end(), uint8_t(j))) continue;
      bool dominated = false;
      for (uint8_t i : list) {
        bool allCorners = true;
        for (int corner = 0; corner < 8 && allCorners; ++corner) {
          TRGB c = RGB(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1],
                       corner & 4 ? hi[2] : lo[2]);
          allCorners = Distance(palette[i], c) <= Distance(palette[j], c);
        }
        if ((dominated = allCorners)) break;
      }
      ASSERT_TRUE(dominated) << "cell " << cell << " leaves out entry " << j;
    }
  }
}

// The same property checked directly on a lattice of colours that includes both sides of every
// cell border, against a search over the whole palette.
TEST(Special252Candidates, NearestIndexMatchesAFullSearch) {
  const auto& palette = StandardPalette(pSpecial252);
  std::vector<int> values;
  for (int v = 0; v < 256; v += 4) values.push_back(v);
  for (int k = 0; k < 9; ++k)
    for (int v : {32 * k + 15, 32 * k + 16})
      if (v < 256) values.push_back(v);
  values.push_back(255);
  TPixelGraphic g;
  WithIdent(g, pSpecial252);
  for (int r : values)
    for (int gr : values)
      for (int b : values) {
        TRGB c = RGB(r, gr, b);
        ASSERT_EQ(g.NearestIndex(c), uint32_t(BruteNearest(palette, c)))
            << r << " " << gr << " " << b;
      }
}

TEST(Special252Candidates, ExampleCells) {
  EXPECT_EQ(Special252Candidates(0), std::vector<uint8_t>{0});
  EXPECT_EQ(Special252Candidates(728), std::vector<uint8_t>{15});
  EXPECT_EQ(Special252Candidates(1), (std::vector<uint8_t>{0, 16, 125}));
  EXPECT_EQ(Special252Candidates(364), std::vector<uint8_t>{8});
  TPixelGraphic g;
  WithIdent(g, pSpecial252);
  EXPECT_EQ(g.NearestIndex(Gray(128)), 8u);
  EXPECT_EQ(g.NearestIndex(RGB(0, 0, 20)), 0u);
  EXPECT_EQ(g.NearestIndex(RGB(0, 0, 40)), 16u);  // (0 0 64)
  EXPECT_EQ(g.NearestIndex(Gray(30)), 125u);      // (32 32 32)
}

namespace {

int StepDistance(TRGB entry, int r, int g, int b) {
  return std::max({std::abs(int(GetRValue(entry)) / 8 - r), std::abs(int(GetGValue(entry)) / 4 - g),
                   std::abs(int(GetBValue(entry)) / 8 - b)});
}

}  // namespace

// Cells within four steps of an entry belong to the fewest-steps entry (lower index on
// ties); the others hold the exact nearest entry of the first colour looked up in them.
TEST(NearestIndex, InverseColourMapForArbitraryPalettes) {
  const std::vector<TRGB> entries = {RGB(10, 200, 30), RGB(250, 250, 250), RGB(0, 0, 0),
                                     RGB(18, 196, 30), RGB(130, 20, 200)};
  TPixelGraphic g;
  g.SetSize(1, 1, 2);
  g.SetPaletteCount(int(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) g.SetPaletteEntry(int(i), entries[i]);
  ASSERT_TRUE(g.UseColorMap());
  int mapped = 0, searched = 0;
  for (int r = 0; r < 32; ++r)
    for (int gr = 0; gr < 64; ++gr)
      for (int b = 0; b < 32; ++b) {
        TRGB c = RGB(8 * r + 7, 4 * gr + 1, 8 * b + 3);  // any colour of the cell
        int best = -1, bestSteps = 5;
        for (size_t i = 0; i < entries.size(); ++i)
          if (StepDistance(entries[i], r, gr, b) < bestSteps)
            best = int(i), bestSteps = StepDistance(entries[i], r, gr, b);
        int expected = best >= 0 ? best : BruteNearest(entries, c);
        (best >= 0 ? mapped : searched)++;
        ASSERT_EQ(g.NearestIndex(c), uint32_t(expected)) << r << " " << gr << " " << b;
        // Later colours of the same cell get the cell's value, near or not.
        ASSERT_EQ(g.NearestIndex(RGB(8 * r, 4 * gr, 8 * b)), uint32_t(expected));
      }
  EXPECT_GT(mapped, 0);
  EXPECT_GT(searched, 0);
}

TEST(NearestIndex, ExactSearchWithoutTheMap) {
  TPixelGraphic g;
  g.SetSize(1, 1, 2);
  g.SetPaletteCount(3);
  g.SetPaletteEntry(0, Gray(10));
  g.SetPaletteEntry(1, Gray(20));
  g.SetPaletteEntry(2, Gray(200));
  g.SetUseColorMap(false);
  EXPECT_EQ(g.NearestIndex(Gray(15)), 0u);  // a tie goes to the lower index
  EXPECT_EQ(g.NearestIndex(Gray(16)), 1u);
  EXPECT_EQ(g.NearestIndex(Gray(130)), 2u);
  // With the map, grey 16 shares its cell with grey 17 and 18 and the step rule decides.
  g.SetUseColorMap(true);
  EXPECT_EQ(g.NearestIndex(Gray(16)), 1u);
}

TEST(NearestIndex, PaletteChangesDropTheRememberedResult) {
  TPixelGraphic g;
  g.SetSize(1, 1, 2);
  g.SetPaletteCount(2);
  g.SetPaletteEntry(0, Gray(0));
  g.SetPaletteEntry(1, Gray(255));
  EXPECT_EQ(g.NearestIndex(Gray(100)), 0u);
  g.SetPaletteEntry(1, Gray(110));
  EXPECT_EQ(g.NearestIndex(Gray(100)), 1u);
  TPixelGraphic w;
  WithIdent(w, pGray256);
  EXPECT_EQ(w.NearestIndex(RGB(0, 0, 200)), 23u);
  w.SetRGBWeighting(false);
  EXPECT_EQ(w.NearestIndex(RGB(0, 0, 200)), 67u);
}
