// The two-pass resampler: contributor lists, hand-checked small cases, agreement with a
// plain per-pixel rendering of the algorithm, flat colours, tiny sizes and progress.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "bitmap_fixtures.h"
#include "effects/contributors.h"
#include "effects/resample_passes.h"
#include "effects/resampler.h"
#include "image/core/pixel_graphic.h"

namespace {

using qv::TBitmap24;
using qvtest::At;
using qvtest::Pixel;

// Every name passed in these tests is one of the seven in the table.
const qv::TResampleFilter& Filter(const char* name) {
  return *qv::FindResampleFilter(name);
}

// ---- a plain rendering of the algorithm, one pixel and one channel at a time ----

struct RefContributor {
  int pixel;
  float weight;
};

// Builds, for each target pixel, its source pixels and weights, with the weights normalised to sum
// to 1.
std::vector<std::vector<RefContributor>> RefLists(int target, int source,
                                                  const qv::TResampleFilter& f) {
  // Maps the end pixels onto each other: (target - 1) / (source - 1). When either size is 1 the
  // plain ratio is used, because source - 1 or target - 1 would be 0.
  float scale = (source == 1 || target == 1) ? float(target) / float(source)
                                             : float(target - 1) / float(source - 1);
  std::vector<std::vector<RefContributor>> lists(target);
  for (int i = 0; i < target; ++i) {
    float c = float(i) / scale;
    // When shrinking, the kernel is stretched by 1 / scale. Its reach widens by the same factor
    // and its weights are scaled down.
    float support = scale < 1 ? f.Width / scale : f.Width;
    float sum = 0;
    for (long j = long(std::floor(c - support)); j <= long(std::ceil(c + support)); ++j) {
      float w = scale < 1 ? f.Filter((c - float(j)) * scale) * scale : f.Filter(c - float(j));
      // Zero weights are dropped, so no list holds a contributor that adds nothing.
      if (w == 0) continue;
      long k = j;
      while (k < 0 || k >= source) k = k < 0 ? -k : 2L * source - 1 - k;
      lists[i].push_back({int(k), w});
      sum += w;
    }
    // Normalising makes the weights sum to 1, which is what lets a flat colour pass through
    // unchanged.
    for (auto& c : lists[i]) c.weight /= sum;
  }
  return lists;
}

// Clamps before rounding. nearbyint follows the current rounding mode, which by default rounds
// halves to even.
uint8_t RefRound(float sum) {
  if (sum > 255) return 255;
  if (sum < 0) return 0;
  return uint8_t(std::nearbyint(sum));
}

// Horizontal pass first into a tw x sh intermediate, rounded to bytes, then a vertical pass over
// that intermediate.
TBitmap24 RefResample(TBitmap24& src, int tw, int th, const qv::TResampleFilter& f) {
  int sw = src.Width(), sh = src.Height();
  TBitmap24 mid(tw, sh), out(tw, th);
  auto cols = RefLists(tw, sw, f);
  for (int y = 0; y < sh; ++y)
    for (int i = 0; i < tw; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0;
        for (auto& c : cols[i]) sum += c.weight * float(src.Row(y)[3 * c.pixel + ch]);
        mid.Row(y)[3 * i + ch] = RefRound(sum);
      }
  auto rows = RefLists(th, sh, f);
  for (int x = 0; x < tw; ++x)
    for (int j = 0; j < th; ++j)
      for (int ch = 0; ch < 3; ++ch) {
        float sum = 0;
        for (auto& c : rows[j]) sum += c.weight * float(mid.Row(c.pixel)[3 * x + ch]);
        out.Row(j)[3 * x + ch] = RefRound(sum);
      }
  return out;
}

TBitmap24 Resampled(TBitmap24& src, int tw, int th, const qv::TResampleFilter& f) {
  TBitmap24 out(tw, th);
  qv::Resample(src.View(), out.View(), f.Filter, f.Width);
  return out;
}

// ---- contributor lists ----

TEST(Contributors, BoxFiveToTwoAveragesFourMirroredSamples) {
  // Scale (2 - 1) / (5 - 1) = 0.25 and support 0.5 / 0.25 = 2. Target 0 tries j = -2 .. 2. The Box
  // gives 1 for j = -2 .. 1, while j = 2 lands on its open left end. The mirror turns -2, -1, 0, 1
  // into 2, 1, 0, 1, each weighted 0.25.
  auto lists = qv::BuildContributors(2, 5, qv::BoxFilter, 0.5f);
  ASSERT_EQ(lists.Count(), 2);
  ASSERT_EQ(lists.Size(0), 4);
  int expected[] = {2, 1, 0, 1};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(lists.Begin(0)[k].Pixel, expected[k]);
    EXPECT_EQ(lists.Begin(0)[k].Weight, 0.25f);
  }
}

TEST(Contributors, ScaleUsesThePlainRatioForSizesOfOne) {
  // (4 - 1) / (2 - 1) = 3, while 1 / 8 and 8 / 1 use the plain ratio.
  EXPECT_EQ(qv::ResampleScale(4, 2), 3.0f);
  EXPECT_EQ(qv::ResampleScale(1, 8), 0.125f);
  EXPECT_EQ(qv::ResampleScale(8, 1), 8.0f);
}

TEST(Contributors, WideKernelsOverTinySourcesStayInsideAndSumToOne) {
  struct Case {
    int target, source;
    const char* filter;
  };
  // Lanczos has width 3 over sources of 2 or 3 pixels, and Bell enlarges a single pixel, so every
  // sample must be mirrored back inside.
  for (Case c : {Case{5, 2, "Lanczos"}, Case{7, 3, "Lanczos"}, Case{4, 1, "Bell"},
                 Case{2, 100, "Mitchell"}, Case{1, 100, "Lanczos"}, Case{1, 1, "B-Spline"}}) {
    auto lists =
        qv::BuildContributors(c.target, c.source, Filter(c.filter).Filter, Filter(c.filter).Width);
    ASSERT_EQ(lists.Count(), c.target);
    for (int i = 0; i < lists.Count(); ++i) {
      EXPECT_GT(lists.Size(i), 0) << c.filter;
      double sum = 0;
      for (int k = 0; k < lists.Size(i); ++k) sum += lists.Begin(i)[k].Weight;
      EXPECT_NEAR(sum, 1.0, 1e-5) << c.filter;
      for (int k = 0; k < lists.Size(i); ++k) {
        EXPECT_GE(lists.Begin(i)[k].Pixel, 0);
        EXPECT_LT(lists.Begin(i)[k].Pixel, c.source);
        // Zero weights must be left out of the lists, as they are in the plain rendering.
        EXPECT_NE(lists.Begin(i)[k].Weight, 0.0f);
      }
    }
  }
}

// ---- hand-checked results ----

TEST(Resample, DoublingARowWithTriangleInterpolates) {
  TBitmap24 src(2, 1);
  qvtest::Set(src.View(), 0, 0, {0, 0, 0});
  qvtest::Set(src.View(), 1, 0, {255, 255, 255});
  // Scale 3 puts target centres at 0, 1/3, 2/3 and 1, so the triangle gives 0, 85, 170 and 255.
  TBitmap24 out = Resampled(src, 4, 1, Filter("Triangle"));
  int expected[] = {0, 85, 170, 255};
  for (int x = 0; x < 4; ++x)
    EXPECT_EQ(At(out.View(), x, 0),
              (Pixel{uint8_t(expected[x]), uint8_t(expected[x]), uint8_t(expected[x])}));
}

TEST(Resample, SameSizeWithBoxOrTriangleReproducesTheSource) {
  TBitmap24 src = qvtest::RandomBitmap(13, 9, 4);
  for (const char* name : {"Box", "Triangle"}) {
    // With scale 1 both kernels are 0 at distance 1, so each target takes only its own source
    // pixel.
    TBitmap24 out = Resampled(src, 13, 9, Filter(name));
    EXPECT_TRUE(qvtest::SamePixels(out.View(), src.View())) << name;
  }
}

TEST(Resample, NegativeLobesAreClampedAtAHardEdge) {
  // A black-white step: Lanczos and Mitchell overshoot on both sides of it.
  TBitmap24 src(8, 1);
  for (int x = 4; x < 8; ++x) qvtest::Set(src.View(), x, 0, {255, 255, 255});
  for (const char* name : {"Lanczos", "Mitchell"}) {
    TBitmap24 out = Resampled(src, 29, 1, Filter(name));
    TBitmap24 ref = RefResample(src, 29, 1, Filter(name));
    EXPECT_TRUE(qvtest::SamePixels(out.View(), ref.View())) << name;
    // The outer pixels are expected to stay exactly 0 and 255 after the negative lobes.
    EXPECT_EQ(At(out.View(), 0, 0)[0], 0);
    EXPECT_EQ(At(out.View(), 28, 0)[0], 255);
  }
}

// ---- every filter against the plain rendering ----

struct SizeCase {
  int sw, sh, tw, th;
};

// (filter index, SSE2 only): the wide-vector loops and the baseline ones must both agree.
class ResampleMatchesPlainLoop : public testing::TestWithParam<std::tuple<int, bool>> {
 protected:
  // Restores the wide loops after each case so that the other tests run with them.
  void TearDown() override { qv::UseBaselineSimdOnly(false); }
};

TEST_P(ResampleMatchesPlainLoop, OnShrinkEnlargeAndOddSizes) {
  const auto& f = qv::ResampleFilters()[std::get<0>(GetParam())];
  // true limits the run to the SSE2-width loops, false allows the wider ones. Both must match the
  // plain rendering.
  qv::UseBaselineSimdOnly(std::get<1>(GetParam()));
  // Widths that leave tails after the 16- and 32-byte blocks, sizes of 1, mixed directions,
  // and a height large enough to be split over several threads.
  for (SizeCase c : {SizeCase{17, 11, 5, 4}, SizeCase{5, 4, 23, 19}, SizeCase{40, 3, 11, 13},
                     SizeCase{1, 1, 6, 5}, SizeCase{9, 7, 1, 1}, SizeCase{3, 2, 1, 9},
                     SizeCase{2, 3, 7, 1}, SizeCase{37, 300, 21, 290}}) {
    // The seed is derived from the sizes, so each size case gets different pixels.
    TBitmap24 src = qvtest::RandomBitmap(c.sw, c.sh, c.sw * 31 + c.th);
    TBitmap24 out = Resampled(src, c.tw, c.th, f);
    TBitmap24 ref = RefResample(src, c.tw, c.th, f);
    EXPECT_TRUE(qvtest::SamePixels(out.View(), ref.View()))
        << f.Name << " " << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFilters, ResampleMatchesPlainLoop,
                         testing::Combine(testing::Range(0, qv::kResampleFilterCount),
                                          testing::Bool()));

class ResampleKeepsFlatColour : public testing::TestWithParam<int> {};

TEST_P(ResampleKeepsFlatColour, WhenShrinkingAndEnlarging) {
  const auto& f = qv::ResampleFilters()[GetParam()];
  Pixel colour{12, 200, 97};
  TBitmap24 src = qvtest::FlatBitmap(31, 23, colour);
  for (SizeCase c : {SizeCase{31, 23, 7, 5}, SizeCase{31, 23, 90, 61}, SizeCase{31, 23, 1, 1},
                     SizeCase{31, 23, 31, 2}}) {
    // Normalised weights sum to 1, so the flat colour must come back exactly, even with the
    // negative lobes of Lanczos and Mitchell.
    TBitmap24 out = Resampled(src, c.tw, c.th, f);
    EXPECT_TRUE(qvtest::SamePixels(out.View(), qvtest::FlatBitmap(c.tw, c.th, colour).View()))
        << f.Name << " -> " << c.tw << "x" << c.th;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFilters, ResampleKeepsFlatColour,
                         testing::Range(0, qv::kResampleFilterCount));

// ---- refusals, empty targets, graphics and progress ----

struct Recorder {
  int starts = 0, ends = 0;
  std::vector<int> steps;
  int max = -1;
  // Builds the event set; only calls whose graphic is null are counted as starts and ends.
  qv::TResampleProgress events() {
    qv::TResampleProgress p;
    p.OnProgressStart = [this](qv::TPixelGraphic* s) { starts += s == nullptr; };
    p.OnProgressEnd = [this](qv::TPixelGraphic* s) { ends += s == nullptr; };
    p.OnProgress = [this](qv::TPixelGraphic*, int32_t step, int32_t m, bool& abort) {
      steps.push_back(step);
      max = m;
      // Abort is requested on every report; the resample must still finish.
      abort = true;  // must be ignored
    };
    return p;
  }
};

TEST(Resample, EmptySourceIsRefusedAndProgressStillEnds) {
  Recorder r;
  auto events = r.events();
  TBitmap24 empty(0, 5), out(3, 3);
  try {
    // A zero-width source is refused with a runtime_error, yet the starts and ends checked below
    // show the start and end events are still sent.
    qv::Resample(empty.View(), out.View(), qv::BoxFilter, 0.5f, &events);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Source bitmap too small");
  }
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.ends, 1);
}

TEST(Resample, TargetWithoutPixelsGetsNothing) {
  TBitmap24 src = qvtest::RandomBitmap(4, 4, 1), none(0, 3);
  // A target with no pixels is accepted without error.
  EXPECT_NO_THROW(qv::Resample(src.View(), none.View(), qv::BoxFilter, 0.5f));
}

TEST(Resample, ReportsEveryThirtiethUnitAndIgnoresAbort) {
  Recorder r;
  auto events = r.events();
  TBitmap24 src = qvtest::RandomBitmap(50, 40, 2), out(70, 20);
  qv::Resample(src.View(), out.View(), qv::TriangleFilter, 1.0f, &events);
  // 2 x 70 + 2 x 20 + 40 = 180 units, so reports come at 30, 60, ..., 180, six of them.
  int max = 2 * 70 + 2 * 20 + 40;
  EXPECT_EQ(r.max, max);
  ASSERT_EQ(r.steps.size(), size_t(max / 30));
  for (size_t i = 0; i < r.steps.size(); ++i) EXPECT_EQ(r.steps[i], 30 * int(i + 1));
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.ends, 1);
  // The abort requests had no effect: the full output still matches the plain rendering.
  TBitmap24 ref = RefResample(src, 70, 20, Filter("Triangle"));
  EXPECT_TRUE(qvtest::SamePixels(out.View(), ref.View()));
}

TEST(Resample, GraphicsOfFewerBitsAreResampledAsTrueColour) {
  qv::TPixelGraphic source, target;
  source.SetSize(2, 1, 2);  // 8 bits with a palette
  source.SetPaletteCount(2);
  source.SetPaletteEntry(0, qv::RGB(0, 0, 0));
  source.SetPaletteEntry(1, qv::RGB(255, 255, 255));
  source.SetPixel(1, 0, 1);
  target.SetSize(4, 1, 3);
  qv::Resample(source, target, Filter("Triangle"));
  EXPECT_EQ(source.BitCountNum(), 3);
  // The same 0-to-255 doubling as the triangle row case above, so pixel 1 becomes 85.
  EXPECT_EQ(target.GetPixelColor(1, 0), qv::RGB(85, 85, 85));
  EXPECT_EQ(target.GetPixelColor(3, 0), qv::RGB(255, 255, 255));
}

}  // namespace
