// Optimised palettes: median cut for true-colour sources, octree for palette sources.
#include <gtest/gtest.h>

#include <set>

#include "image/core/optimize_palette.h"
#include "image/core/palettes.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;

namespace {

// Copies the palette in index order, so a whole result can be compared in one EXPECT_EQ.
std::vector<TRGB> Entries(const TPixelGraphic& g) {
  std::vector<TRGB> v;
  for (int i = 0; i < g.PaletteCount(); ++i) v.push_back(g.PaletteEntry(i));
  return v;
}

// Makes a 24-bit source (depth number 3) and asks color for every pixel. Capture-free lambdas
// convert to the function pointer.
void Fill(TPixelGraphic& g, int w, int h, TRGB (*color)(int x, int y)) {
  g.SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.SetPixel(x, y, color(x, y));
}

// A smooth, photograph-like field with many colours.
TRGB Photo(int x, int y) {
  // The modulo keeps every channel in 0..255. The squared terms spread the pixels over many
  // histogram cells.
  return RGB((x * 7 + y * 3) % 256, (x * x / 3 + y * 5) % 256, (y * y / 7 + x * 2) % 256);
}

}  // namespace

// The entry is the centre of the pixel's histogram cell, not the pixel itself. Red 255 lies in the
// 8-wide cell from 248, whose centre is 252. Green 0 gives 2 and blue 0 gives 4.
TEST(OptimizePalette, OnePixelGivesItsCellCentre) {
  TPixelGraphic source, target;
  Fill(source, 1, 1, [](int, int) { return RGB(255, 0, 0); });
  target.SetSize(1, 1, 1);
  OptimizePalette(target, source, 16, false);
  EXPECT_EQ(Entries(target), std::vector<TRGB>{RGB(252, 2, 4)});
  // A computed palette matches no standard identity.
  EXPECT_EQ(target.PaletteIdent(), pUnknown);
}

// A source with width 0 contributes no colours, so only the system colours are left.
TEST(OptimizePalette, EmptySourceOrNoRoomGivesTheSystemColours) {
  TPixelGraphic empty, target;
  empty.SetSize(0, 5, 3);
  target.SetSize(1, 1, 2);
  OptimizePalette(target, empty, 16, false);
  EXPECT_EQ(Entries(target), StandardPalette(pSys16));
  TPixelGraphic source;
  Fill(source, 2, 2, Photo);
  OptimizePalette(target, source, 16, true);  // no place left besides the system colours
  EXPECT_EQ(Entries(target), StandardPalette(pSys16));
  // With room for only 4 entries, the system colours are cut to their first four.
  OptimizePalette(target, empty, 4, true);
  EXPECT_EQ(Entries(target), std::vector<TRGB>(StandardPalette(pSys16).begin(),
                                               StandardPalette(pSys16).begin() + 4));
}

// With system colours asked for, the computed entries come first and the 16 system colours fill
// the end. 252 places minus 16 leaves 236 computed places.
TEST(OptimizePalette, SystemColoursFollowTheComputedOnes) {
  TPixelGraphic source, target;
  Fill(source, 120, 90, Photo);
  target.SetSize(1, 1, 2);
  OptimizePalette(target, source, 252, true);
  auto e = Entries(target);
  ASSERT_GE(e.size(), 17u);
  ASSERT_LE(e.size(), 252u);
  std::vector<TRGB> tail(e.end() - 16, e.end());
  EXPECT_EQ(tail, StandardPalette(pSys16));
  EXPECT_EQ(e.size() - 16, 236u);  // a varied image fills every computed place
}

// The colours are compared as a set, so the order of the entries does not matter. Each colour maps
// to its cell centre: 10, 20, 30 become 12, 22, 28, and 200, 100, 50 become 204, 102, 52.
TEST(OptimizePalette, TwoDistantColoursBecomeTwoCellCentres) {
  TPixelGraphic source, target;
  Fill(source, 8, 8, [](int x, int) { return x < 3 ? RGB(10, 20, 30) : RGB(200, 100, 50); });
  OptimizePalette(target, source, 2, false);
  std::set<TRGB> got;
  for (TRGB c : Entries(target)) got.insert(c);
  EXPECT_EQ(got, (std::set<TRGB>{RGB(12, 22, 28), RGB(204, 102, 52)}));
}

TEST(OptimizePalette, CountsWeighTheMean) {
  // Two colours of one histogram cell column: red cells 0 and 1, 3 pixels against 1.
  TPixelGraphic source, target;
  Fill(source, 4, 1, [](int x, int) { return x < 3 ? RGB(0, 0, 0) : RGB(8, 0, 0); });
  // A count of 1 forces both colours into a single entry, whose value is the pixel-weighted mean
  // of the two cell centres.
  OptimizePalette(target, source, 1, false);
  // Red: (3 x 4 + 1 x 12 + 2) div 4 = 6; green 2, blue 4.
  EXPECT_EQ(Entries(target), std::vector<TRGB>{RGB(6, 2, 4)});
}

// For every requested count the result stays within it, and it has at least two entries whenever
// two were allowed.
TEST(OptimizePalette, NeverMoreThanAskedAndStaysNearTheImage) {
  TPixelGraphic source;
  Fill(source, 64, 64, Photo);
  for (int count : {2, 3, 16, 100, 256}) {
    TPixelGraphic target;
    OptimizePalette(target, source, count, false);
    EXPECT_LE(target.PaletteCount(), count);
    EXPECT_GE(target.PaletteCount(), std::min(count, 2));
  }
  // More colours fit the image better.
  auto error = [&](int count) {
    TPixelGraphic target;
    OptimizePalette(target, source, count, false);
    // Without the colour map, NearestIndex searches exactly. The error then measures the palette
    // alone and not the map's per-cell approximation.
    target.SetUseColorMap(false);
    double sum = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        TRGB c = source.GetPixelColor(x, y), p = target.PaletteEntry(int(target.NearestIndex(c)));
        int dr = int(GetRValue(c)) - int(GetRValue(p)), dg = int(GetGValue(c)) - int(GetGValue(p)),
            db = int(GetBValue(c)) - int(GetBValue(p));
        sum += dr * dr + dg * dg + db * db;
      }
    return sum;
  };
  // With this image, the error has to fall strictly as the count grows from 2 to 8 to 64.
  EXPECT_LT(error(64), error(8));
  EXPECT_LT(error(8), error(2));
}

// The three rows give max 2 and steps counting from 0. Aborting in the first callback stops the
// count after the top row, yet start and end still fire exactly once.
TEST(OptimizePalette, AbortKeepsTheRowsCountedSoFar) {
  TPixelGraphic source, target;
  Fill(source, 4, 3, [](int, int y) { return y == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255); });
  int starts = 0, ends = 0, steps = 0;
  target.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  target.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  target.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 2);
    EXPECT_EQ(step, steps++);
    abort = true;
  };
  OptimizePalette(target, source, 16, false);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  // Only red was counted before the abort, so the result is the same red cell centre as for a
  // single pixel.
  EXPECT_EQ(Entries(target), std::vector<TRGB>{RGB(252, 2, 4)});  // only the red top row
}

// ---- palette sources: the octree ----

namespace {

// Makes a one-row 8-bit indexed source whose pixels are palette indices, one per column.
void IndexedSource(TPixelGraphic& g, const std::vector<TRGB>& palette,
                   const std::vector<int>& pixels) {
  g.SetSize(int(pixels.size()), 1, 2);
  g.SetPaletteCount(int(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) g.SetPaletteEntry(int(i), palette[i]);
  for (size_t x = 0; x < pixels.size(); ++x) g.SetPixel(int(x), 0, uint32_t(pixels[x]));
}

}  // namespace

// Entries that no pixel uses are not counted. With fewer colours than the count, each used colour
// is kept exactly and not moved to a cell centre.
TEST(OptimizePaletteOctree, FewColoursPassThroughInTreeOrder) {
  TPixelGraphic source, target;
  IndexedSource(source, {RGB(200, 10, 10), RGB(10, 10, 200), RGB(50, 60, 70), RGB(1, 2, 3)},
                {0, 1, 2, 0, 1});  // entry 3 is unused
  OptimizePalette(target, source, 16, false);
  // Children are visited by the top bits (red 4, green 2, blue 1), darkest branch first.
  EXPECT_EQ(Entries(target),
            (std::vector<TRGB>{RGB(50, 60, 70), RGB(10, 10, 200), RGB(200, 10, 10)}));
}

// The two reds merge into their weighted mean: red (3 x 200 + 204) div 4 = 201, green (3 x 0 + 4)
// div 4 = 1. Blue comes first because its branch (blue bit, child 1) sorts before red's (child 4).
TEST(OptimizePaletteOctree, MergesNearColoursByWeight) {
  TPixelGraphic source, target;
  // Two near reds (3 and 1 pixels) and one blue, reduced to two colours.
  IndexedSource(source, {RGB(200, 0, 0), RGB(204, 4, 0), RGB(0, 0, 200)}, {0, 0, 0, 1, 2});
  OptimizePalette(target, source, 2, false);
  EXPECT_EQ(Entries(target), (std::vector<TRGB>{RGB(0, 0, 200), RGB(201, 1, 0)}));
}

TEST(OptimizePaletteOctree, NeverExceedsTheCountWhenNoListHasACandidate) {
  // Three colours that differ in the top bit of each channel hang directly below the root,
  // which is never listed as reducible: the result must still hold two colours at most.
  TPixelGraphic source, target;
  IndexedSource(source, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)}, {0, 1, 2});
  OptimizePalette(target, source, 2, false);
  EXPECT_LE(target.PaletteCount(), 2);
  EXPECT_GE(target.PaletteCount(), 1);
  // The eight corners of the cube each go to a different child of the root. Every count from 1 to
  // 8 must still give between 1 and count entries.
  for (int count = 1; count <= 8; ++count) {
    TPixelGraphic many, t;
    std::vector<TRGB> palette;
    std::vector<int> pixels;
    for (int i = 0; i < 8; ++i) {
      palette.push_back(RGB(i & 4 ? 255 : 0, i & 2 ? 255 : 0, i & 1 ? 255 : 0));
      pixels.push_back(i);
    }
    IndexedSource(many, palette, pixels);
    OptimizePalette(t, many, count, false);
    EXPECT_LE(t.PaletteCount(), count) << count;
    EXPECT_GE(t.PaletteCount(), 1) << count;
  }
}

// A 4-bit grey source asked for 20 entries with system colours gets 4 computed places. Those 4
// must stay grey, which is checked as red equal to green.
TEST(OptimizePaletteOctree, LowDepthSourcesAndSystemColours) {
  TPixelGraphic source, target;
  source.SetSize(16, 2, 1);
  source.SetPaletteIdent(pGray16);
  for (int x = 0; x < 16; ++x)
    source.SetPixel(x, 0, uint32_t(x)), source.SetPixel(x, 1, uint32_t(x));
  OptimizePalette(target, source, 20, true);  // four places for the greys, then 16 system colours
  auto e = Entries(target);
  ASSERT_EQ(e.size(), 20u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(GetRValue(e[i]), GetGValue(e[i])) << i;
  EXPECT_EQ(std::vector<TRGB>(e.begin() + 4, e.end()), StandardPalette(pSys16));
}

// Target and source are the same object, yet the palette must still come from the original pixels
// and keep both colours in tree order.
TEST(OptimizePaletteOctree, TargetMayBeTheSourceItself) {
  TPixelGraphic g;
  IndexedSource(g, {RGB(9, 9, 9), RGB(250, 250, 250)}, {0, 1, 1});
  OptimizePalette(g, g, 16, false);
  EXPECT_EQ(Entries(g), (std::vector<TRGB>{RGB(9, 9, 9), RGB(250, 250, 250)}));
}
