// Every routine with parameters at and far beyond the ranges the dialogs offer, on bitmaps
// down to a single pixel and on empty ones, stored top-down and bottom-up: each stays inside
// its bitmap (poisoned guards under AddressSanitizer, marked guards otherwise) and keeps its
// size. Empty bitmaps, with rows of no pixels or no rows, are among them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bitmap_fixtures.h"
#include "effects/bitmap_effects.h"
#include "effects/random_generator.h"
#include "effects/resampler.h"

namespace {

using View = const qv::TBitmapView&;

struct Routine {
  std::string name;
  std::function<void(View, int)> run;  // the int is the extreme value under test
};

// Each value is run against every routine, size and row order; the ends are INT_MIN and INT_MAX.
const std::vector<int> kExtremes = {INT_MIN, -1000, -1, 0, 1, 2, 3, 4, 7, 1000, INT_MAX};

std::vector<Routine> Routines() {
  auto in = [](void (*f)(View, int)) { return [f](View b, int v) { f(b, v); }; };
  // Source-target routines run twice: into a fresh unguarded target of the same size, then with
  // source and target the same guarded view, so only accesses to b are checked.
  auto copy = [](void (*f)(View, View, int)) {
    return [f](View b, int v) {
      qv::TBitmap24 t(b.Width(), b.Height());
      f(b, t.View(), v);
      f(b, b, v);
    };
  };
  return {
      {"AddColorNoise", in(qv::AddColorNoise)},
      {"AddMonoNoise", in(qv::AddMonoNoise)},
      {"Spray", in(qv::Spray)},
      {"AntiAliasRect",
       [](View b, int v) {
         // Corners lie far outside any bitmap and come in both orders.
         qv::AntiAliasRect(b, v, INT_MIN, INT_MAX, v);
         qv::AntiAliasRect(b, INT_MAX, v, v / 2, INT_MIN);
       }},
      {"AntiAlias", [](View b, int) { qv::AntiAlias(b); }},
      {"SplitBlur", in(qv::SplitBlur)},
      {"GaussianBlur", [](View b, int v) { qv::GaussianBlur(b, v % 4); }},  // cost grows with v
      {"Grayscale", [](View b, int) { qv::Grayscale(b); }},
      {"Darkness", in(qv::Darkness)},
      {"Solarize", copy(qv::Solarize)},
      {"Posterize", copy(qv::Posterize)},
      {"Emboss", [](View b, int) { qv::Emboss(b); }},
      {"Trace", in(qv::Trace)},
      {"Mosaic", in(qv::Mosaic)},
      {"Twist", copy(qv::Twist)},
      {"Wave",
       [](View b, int v) {
         // Styles -1 and 3 lie outside the three styles the other tests use, and the interference
         // runs up to INT_MAX.
         for (int style : {-1, 0, 1, 2, 3}) qv::Wave(b, v, v, style);
         qv::Wave(b, 1, INT_MAX, 2);
       }},
      {"Shake",
       [](View b, int v) {
         // Factors include NaN and both infinities as well as the scaled extreme values.
         for (float f : {float(v), float(v) / 8, NAN, INFINITY, -INFINITY}) qv::Shake(b, b, f);
       }},
      {"ShakeDown",
       [](View b, int v) {
         for (float f : {float(v), float(v) / 8, NAN, INFINITY, -INFINITY}) qv::ShakeDown(b, b, f);
       }},
      {"Triangles", in(qv::Triangles)},
      {"RippleTooth", in(qv::RippleTooth)},
      {"RippleTriangle", in(qv::RippleTriangle)},
      {"RippleRandom", in(qv::RippleRandom)},
      {"TexturizeTile", in(qv::TexturizeTile)},
      {"TexturizeOverlap", in(qv::TexturizeOverlap)},
      {"HeightMap", in(qv::HeightMap)},
      {"SpotLight",
       [](View b, int v) {
         qv::SpotLight(b, v, qv::TRect{v, INT_MIN, INT_MAX, v / 2}, qv::RGB(1, 2, 3));
         // The second rectangle sticks out past the left, right and top edges, and the colour has
         // every bit set.
         qv::SpotLight(b, v, qv::TRect{-5, -5, b.Width() + 5, 2}, 0xFFFFFFFF);
       }},
      {"Oval", [](View b, int v) { qv::Oval(b, qv::TRGB(v)); }},
      {"MakeSeamless",
       [](View b, int v) {
         // uint8_t(v) wraps: INT_MAX and -1 give 255, 1000 gives 232 and INT_MIN gives 0.
         qv::MakeSeamless(b, uint8_t(v));
         qv::MakeSeamless(b, 255);
       }},
      {"Buttonize",
       [](View b, int v) {
         // Depth is wrapped to a byte as for MakeSeamless, while the weight is passed as the raw
         // int.
         qv::Buttonize(b, uint8_t(v), v);
         qv::Buttonize(b, 255, v);
       }},
  };
}

struct Size {
  int w, h;
};

// Sizes go down to a single pixel, a single row and a single column.
const std::vector<Size> kSizes = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}, {4, 2}, {2, 4}, {7, 9}};
// Rows without pixels and no rows at all: nothing may be read or written.
const std::vector<Size> kEmptySizes = {{0, 0}, {0, 5}, {5, 0}};

TEST(EffectBounds, EveryRoutineStaysInsideItsBitmap) {
  // Seeding once keeps the random routines' draws the same on every run of the test.
  qv::SetRandomSeed(1);
  for (const auto& r : Routines())
    for (const auto& sizes : {kSizes, kEmptySizes})
      for (Size s : sizes)
        for (bool bottomUp : {false, true})
          for (int v : kExtremes) {
            // Each run gets a fresh bitmap, so one routine's writes cannot hide another's stray
            // bytes.
            qvtest::GuardedBitmap g(s.w, s.h, bottomUp);
            r.run(g.View(), v);
            // GuardsIntact lifts the poisoning while it reads the guards and sets it again
            // afterwards.
            ASSERT_TRUE(g.GuardsIntact()) << r.name << " on " << s.w << "x" << s.h
                                          << (bottomUp ? " bottom-up" : "") << " with " << v;
            ASSERT_EQ(g.View().Width(), s.w);
          }
}

TEST(EffectBounds, ResamplerReadsOnlyInsideTinyAndBottomUpSources) {
  for (const auto& f : qv::ResampleFilters())
    for (Size from : kSizes)
      for (Size to : {Size{1, 1}, Size{3, 2}, Size{2, 7}, Size{11, 10}}) {
        // Both bitmaps are bottom-up; the target gets seed 5 so its pattern differs from the
        // source's.
        qvtest::GuardedBitmap src(from.w, from.h, true), dst(to.w, to.h, true, 5);
        // Each filter is passed with its own width.
        qv::Resample(src.View(), dst.View(), f.Filter, f.Width);
        ASSERT_TRUE(src.GuardsIntact() && dst.GuardsIntact())
            << f.Name << " " << from.w << "x" << from.h << " -> " << to.w << "x" << to.h;
      }
}

}  // namespace
