// Scaled copies in the three stretch modes, checked against the documented rows and against
// an area-overlap and tent-weight model of the same integer arithmetic.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "image/core/pixel_graphic.h"
#include "image/core/stretch_tables.h"
#include "test_support.h"

using namespace qv;

namespace {

TRGB Gray(int v) {
  return RGB(v, v, v);
}

// With vertical the values form a one pixel wide column instead of a row, so the same cases test
// both axes.
void GrayRow(TPixelGraphic& g, const std::vector<int>& values, bool vertical = false) {
  int n = int(values.size());
  g.SetSize(vertical ? 1 : n, vertical ? n : 1, 3);
  for (int i = 0; i < n; ++i) g.SetPixel(vertical ? 0 : i, vertical ? i : 0, Gray(values[i]));
}

// Reads the green channel only, enough because Gray sets all three channels equal.
std::vector<int> ReadGrays(TPixelGraphic& g, bool vertical = false) {
  std::vector<int> v;
  int n = vertical ? g.Height() : g.Width();
  for (int i = 0; i < n; ++i)
    v.push_back(int(GetGValue(g.GetPixelColor(vertical ? 0 : i, vertical ? i : 0))));
  return v;
}

struct TRowCase {
  TStretchMode mode;
  std::vector<int> source;
  int size;
  std::vector<int> expected;
};

}  // namespace

TEST(StretchRect, DocumentedHalvingAndDoublingRows) {
  // Fast takes source b*k/f, so halving 10,20,30,40 keeps 0 and 2. Medium interpolates when
  // shrinking and covers when enlarging, Precise the reverse: doubling 0,100 by interpolation puts
  // target 1 at centre 0.25, giving (6*0 + 2*100)/8 = 25, while coverage gives 0,0,100,100.
  const TRowCase cases[] = {
      {smPrecise, {10, 20, 30, 40}, 2, {15, 35}}, {smFast, {10, 20, 30, 40}, 2, {10, 30}},
      {smMedium, {10, 20, 30, 40}, 2, {15, 35}},  {smPrecise, {0, 100}, 4, {0, 25, 75, 100}},
      {smMedium, {0, 100}, 4, {0, 0, 100, 100}},  {smFast, {0, 100}, 4, {0, 0, 100, 100}},
      {smPrecise, {0, 90, 30}, 2, {30, 50}},  // coverage: (2 x 0 + 90) / 3, (90 + 2 x 30) / 3
      {smMedium, {0, 90, 30}, 2, {22, 45}},   // centres at 0.25 and 1.75 of the source
      {smPrecise, {50, 50, 50}, 3, {50, 50, 50}},
  };
  for (bool vertical : {false, true})
    for (const auto& c : cases) {
      TPixelGraphic source, target;
      GrayRow(source, c.source, vertical);
      target.StretchMode = c.mode;
      target.SetSize(vertical ? 1 : c.size, vertical ? c.size : 1, 3);
      target.StretchFrom(source);
      EXPECT_EQ(ReadGrays(target, vertical), c.expected)
          << "mode " << int(c.mode) << " size " << c.size << (vertical ? " vertical" : "");
    }
}

// Each source row is divided back on its own before the rows are combined, so truncation
// happens per row: (1 + 2) div 2 = 1 and (2 + 3) div 2 = 2 give 1, not the 2 of the 2 x 2 mean.
TEST(StretchRect, RowsAreDividedBeforeTheyAreCombined) {
  TPixelGraphic source, target;
  source.SetSize(2, 2, 3);
  source.SetPixel(0, 0, Gray(1));
  source.SetPixel(1, 0, Gray(2));
  source.SetPixel(0, 1, Gray(2));
  source.SetPixel(1, 1, Gray(3));
  target.SetSize(1, 1, 3);
  target.StretchFrom(source);
  EXPECT_EQ(target.GetPixelColor(0, 0), Gray(1));
}

TEST(StretchRect, FlatImagesStayFlatInEveryMode) {
  // Each entry is source width, height, target width, height, mixing shrinking, enlarging and
  // unchanged axes; any rounding loss in a mode would show here as a value off by one.
  const int sizes[][4] = {
      {7, 5, 13, 3}, {13, 4, 4, 9}, {3, 3, 17, 17}, {100, 1, 7, 1}, {5, 8, 5, 3}};
  for (TStretchMode mode : {smFast, smMedium, smPrecise})
    for (const auto& s : sizes) {
      TPixelGraphic source, target;
      source.SetSize(s[0], s[1], 3);
      for (int y = 0; y < s[1]; ++y)
        for (int x = 0; x < s[0]; ++x) source.SetPixel(x, y, RGB(201, 77, 3));
      target.StretchMode = mode;
      target.SetSize(s[2], s[3], 3);
      target.StretchFrom(source);
      for (int y = 0; y < s[3]; ++y)
        for (int x = 0; x < s[2]; ++x)
          ASSERT_EQ(target.GetPixelColor(x, y), RGB(201, 77, 3))
              << int(mode) << ": " << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3];
    }
}

namespace {

// Weights of source positions 0..b-1 for target position k of f, by another route: area
// overlap for coverage (units 1/b) and a tent around the target centre for interpolation
// (units 1/2f, clamped into the source when enlarging). Returns the divisor.
int64_t ModelWeights(char method, int64_t b, int64_t f, int64_t k, std::vector<int64_t>& w) {
  // b is the source count, f the target count and k the target index; equal counts copy position k
  // unchanged with divisor 1.
  w.assign(size_t(b), 0);
  if (b == f) {
    w[size_t(k)] = 1;
    return 1;
  }
  if (method == 'n') {
    // Nearest source pixel by truncation, e.g. b = 4, f = 2, k = 1 gives 2.
    w[size_t(b * k / f)] = 1;
    return 1;
  }
  if (method == 'c') {
    // Source pixel j spans [j*f, (j+1)*f) and target k spans [k*b, (k+1)*b); the overlaps add up
    // to b. For b = 3, f = 2, k = 0 they are 2, 1, 0, giving (2*0 + 90)/3 = 30.
    for (int64_t j = 0; j < b; ++j) {
      int64_t lo = std::max(j * f, k * b), hi = std::min((j + 1) * f, (k + 1) * b);
      if (hi > lo) w[size_t(j)] = hi - lo;
    }
    return b;
  }
  // The target centre in source coordinates is (k + 0.5)*b/f - 0.5; times 2f this is b(2k+1) - f,
  // keeping everything integer.
  int64_t centre2f = b * (2 * k + 1) - f;  // the centre in source pixels, times 2f
  // A centre before the first or past the last source pixel takes that pixel whole.
  if (centre2f <= 0) {
    w[0] = 2 * f;
  } else if (centre2f >= 2 * f * (b - 1)) {
    w[size_t(b - 1)] = 2 * f;
  } else {
    // Neighbouring pixels are 2f apart, so at most two get positive weight, adding up to 2f.
    for (int64_t j = 0; j < b; ++j)
      w[size_t(j)] = std::max<int64_t>(0, 2 * f - std::abs(2 * f * j - centre2f));
  }
  return 2 * f;
}

// Fast is nearest; Medium interpolates only when shrinking and covers otherwise, Precise the
// reverse.
char ModelMethod(TStretchMode mode, int b, int f) {
  if (mode == smFast) return 'n';
  bool shrinking = f < b;
  return (mode == smMedium) == shrinking ? 'i' : 'c';
}

// Mirrors the integer order under test: each source row's sum is divided by dh before it is
// weighted by its row weight and the total divided by dv.
void ModelStretch(TPixelGraphic& source, TPixelGraphic& expected, TStretchMode mode) {
  const int b = source.Width(), f = expected.Width(), a = source.Height(), e = expected.Height();
  std::vector<int64_t> wc, wr;
  for (int ty = 0; ty < e; ++ty) {
    int64_t dv = ModelWeights(ModelMethod(mode, a, e), a, e, ty, wr);
    for (int tx = 0; tx < f; ++tx) {
      int64_t dh = ModelWeights(ModelMethod(mode, b, f), b, f, tx, wc);
      int64_t total[3] = {0, 0, 0};
      for (int sy = 0; sy < a; ++sy) {
        // Rows with no weight are skipped, so they add no truncated term.
        if (!wr[size_t(sy)]) continue;
        int64_t row[3] = {0, 0, 0};
        for (int sx = 0; sx < b; ++sx) {
          TRGB c = source.GetPixelColor(sx, sy);
          row[0] += wc[size_t(sx)] * GetRValue(c);
          row[1] += wc[size_t(sx)] * GetGValue(c);
          row[2] += wc[size_t(sx)] * GetBValue(c);
        }
        for (int ch = 0; ch < 3; ++ch) total[ch] += row[ch] / dh * wr[size_t(sy)];
      }
      expected.SetPixel(
          tx, ty, RGB(uint32_t(total[0] / dv), uint32_t(total[1] / dv), uint32_t(total[2] / dv)));
    }
  }
}

}  // namespace

TEST(StretchRect, MatchesTheWeightModelForManySizes) {
  const int sizes[][4] = {{9, 7, 4, 3},  {9, 7, 20, 15}, {6, 6, 6, 11},  {10, 3, 7, 3},
                          {5, 9, 12, 4}, {1, 1, 5, 3},   {31, 17, 8, 16}};
  for (TStretchMode mode : {smFast, smMedium, smPrecise})
    for (const auto& s : sizes) {
      TPixelGraphic source, target, expected;
      source.SetSize(s[0], s[1], 3);
      // The seed depends on the sizes, so each case gets different pixels.
      qvtest::FillPattern(source, uint32_t(s[0] * 31 + s[2]));
      target.StretchMode = mode;
      target.SetSize(s[2], s[3], 3);
      target.StretchFrom(source);
      expected.SetSize(s[2], s[3], 3);
      ModelStretch(source, expected, mode);
      for (int y = 0; y < s[3]; ++y)
        for (int x = 0; x < s[2]; ++x)
          ASSERT_EQ(target.GetPixelColor(x, y), expected.GetPixelColor(x, y))
              << "mode " << int(mode) << " " << s[0] << "x" << s[1] << " -> " << s[2] << "x" << s[3]
              << " at " << x << "," << y;
    }
}

TEST(StretchRect, PaletteSourcesReadTheirColours) {
  TPixelGraphic source, viaTrue, direct;
  source.SetSize(9, 5, 1);
  source.SetPaletteIdent(pSys16);
  qvtest::FillPattern(source, 7);
  TPixelGraphic asTrue;
  asTrue.SetSize(9, 5, 3);
  asTrue.StretchFrom(source);  // same size: a plain colour copy
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(asTrue.GetPixelColor(x, y), source.GetPixelColor(x, y));
  // Stretching the palette source directly must equal stretching its true colour copy, so colours
  // are looked up before they are weighted.
  for (TPixelGraphic* t : {&viaTrue, &direct}) t->SetSize(4, 12, 3);
  viaTrue.StretchFrom(asTrue);
  direct.StretchFrom(source);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 4; ++x) ASSERT_EQ(direct.GetPixelColor(x, y), viaTrue.GetPixelColor(x, y));
}

TEST(StretchRect, ClipsToBothGraphicsAndLeavesTheRestAlone) {
  TPixelGraphic source, target;
  GrayRow(source, {0, 100, 200});
  target.BackgroundPixel = Gray(7);
  target.SetSize(6, 1, 3);
  target.StretchMode = smFast;
  // Target rectangle starts left of the target: its first two columns fall outside.
  target.StretchRect(-2, 0, 6, 1, source, 0, 0, 3, 1);
  EXPECT_EQ(ReadGrays(target), (std::vector<int>{100, 100, 200, 200, 7, 7}));
  // Source rectangle reaching past the source: those target columns are not written.
  target.SetSize(6, 1, 3);
  // Starting at source 1, targets 4 and 5 map to source x 3, past the width, and are skipped.
  target.StretchRect(0, 0, 6, 1, source, 1, 0, 3, 1);
  EXPECT_EQ(ReadGrays(target), (std::vector<int>{100, 100, 200, 200, 7, 7}));
}

TEST(StretchRect, EmptyRectanglesReturnAtOnce) {
  TPixelGraphic source, target;
  GrayRow(source, {10, 20});
  target.SetSize(3, 1, 3);
  int changes = 0, starts = 0;
  target.OnChange = [&](TPixelGraphic*) { ++changes; };
  target.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  // Zero or negative sizes in either rectangle, a negative CopyRect width and an empty source must
  // all return before any event fires, leaving the target at its initial 0.
  target.StretchRect(0, 0, 0, 1, source, 0, 0, 2, 1);
  target.StretchRect(0, 0, 3, -1, source, 0, 0, 2, 1);
  target.StretchRect(0, 0, 3, 1, source, 0, 0, 0, 1);
  target.StretchRect(0, 0, 3, 1, source, 0, 0, 2, -5);
  target.CopyRect(0, 0, -1, 1, source, 0, 0);
  TPixelGraphic empty;
  target.StretchFrom(empty);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(ReadGrays(target), (std::vector<int>{0, 0, 0}));
}

TEST(StretchRect, ProgressPerRowAndAbortLeavesLaterRows) {
  TPixelGraphic source, target;
  source.SetSize(4, 8, 3);
  qvtest::FillPattern(source, 3);
  target.SetSize(2, 4, 3);
  std::vector<int> steps;
  int starts = 0, ends = 0, changes = 0;
  target.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  target.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  target.OnChange = [&](TPixelGraphic*) { ++changes; };
  // The target has 4 rows, so max is 3; aborting at step 1 leaves rows 2 and 3 unwritten, yet end
  // and change still fire once.
  target.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 3);
    steps.push_back(step);
    abort = step == 1;
  };
  target.StretchFrom(source);
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_NE(target.GetPixelColor(0, 1), 0u);
  EXPECT_EQ(target.GetPixelColor(0, 2), 0u);
  EXPECT_EQ(target.GetPixelColor(1, 3), 0u);
}

// Dithered writes visit odd rows right to left: the same as calling DitherPixel in that order.
TEST(StretchRect, DitheredWritesRunSerpentine) {
  TPixelGraphic source;
  source.SetSize(11, 6, 3);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 11; ++x) source.SetPixel(x, y, Gray(20 * x + 3 * y));
  for (bool dither : {true, false}) {
    TPixelGraphic target, manual;
    for (TPixelGraphic* t : {&target, &manual}) {
      t->SetSize(11, 6, 0);
      t->SetPaletteIdent(pBlackWhite);
      t->Dither = dither;
    }
    target.StretchFrom(source);
    // The manual route follows the dither call order: PrepareDither, NextDitherRow before every
    // row, FreeDither at the end.
    manual.PrepareDither();
    for (int y = 0; y < 6; ++y) {
      manual.NextDitherRow();
      for (int i = 0; i < 11; ++i) {
        int x = (y & 1) ? 10 - i : i;
        TRGB c = source.GetPixelColor(x, y);
        if (dither)
          manual.DitherPixel(x, y, GetRValue(c), GetGValue(c), GetBValue(c));
        else
          manual.SetPixelColor(x, y, c);
      }
    }
    manual.FreeDither();
    int white = 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 11; ++x) {
        ASSERT_EQ(target.GetPixel(x, y), manual.GetPixel(x, y)) << dither << " " << x << "," << y;
        white += int(target.GetPixel(x, y));
      }
    // Some index must be nonzero, so a result of all black cannot pass.
    EXPECT_GT(white, 0);
  }
}

TEST(StretchRect, ScaledIntoLowDepthPalettes) {
  TPixelGraphic source;
  source.SetSize(16, 16, 3);
  qvtest::FillPattern(source, 11);
  for (int bits : {0, 1, 2}) {
    TPixelGraphic target, reference;
    for (TPixelGraphic* t : {&target, &reference}) {
      t->SetSize(bits == 0 ? 8 : 24, 8, 3);
      t->StretchMode = smPrecise;
    }
    // The true colour reference at the same size gives the colour each palette pixel must be
    // nearest to, since dithering is off.
    reference.StretchFrom(source);
    target.SetBitCountNum(bits);
    target.SetPaletteIdent(bits == 0 ? pBlackWhite : bits == 1 ? pSys16 : pSpecial216);
    target.Dither = false;
    target.StretchFrom(source);
    for (int y = 0; y < target.Height(); ++y)
      for (int x = 0; x < target.Width(); ++x)
        ASSERT_EQ(target.GetPixel(x, y), target.NearestIndex(reference.GetPixelColor(x, y)))
            << bits << " " << x << "," << y;
  }
}

// The multiply-and-shift division must agree with plain division for every weighted sum a
// stretch can form (up to 255 times the divisor).
TEST(ExactDivider, AgreesWithDivisionUpTo255TimesTheDivisor) {
  // The divisors include powers of two, values on each side of 2^27, 2^31 - 1 and 2^32 - 2.
  const int64_t divisors[] = {
      1,       2,          3,           5,     7,     10,       255,
      256,     1000,       4095,        65535, 65536, 12345677, (1 << 27) - 1,
      1 << 27, 2147483647, 4294967294LL};
  // A 64 bit linear congruential generator; unsigned wrap-around is defined, and the top 53 bits
  // are folded into 0..255d.
  uint64_t state = 1;
  for (int64_t d : divisors) {
    TExactDivider divide(d);
    const uint64_t ud = uint64_t(d);
    auto check = [&](uint64_t n) { ASSERT_EQ(divide(n), n / ud) << "n " << n << " d " << d; };
    for (uint64_t n = 0; n < 2000; ++n) check(n);
    // k*d - 1, k*d and k*d + 1 sit on each quotient boundary, where a multiply-and-shift error
    // would show first.
    for (uint64_t k = 1; k <= 255; ++k) check(k * ud - 1), check(k * ud), check(k * ud + 1);
    for (int i = 0; i < 20000; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      check((state >> 11) % (255 * ud + 1));
    }
  }
}
