// TConvFilter: the kernel, its distributions and presets, and the normalised convolution.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "filter_test_images.h"
#include "image/core/exceptions.h"
#include "image/filters/apply_filter.h"
#include "image/filters/conv_filter.h"

namespace {

using namespace qv;
using Rows = std::vector<std::vector<int32_t>>;

// Copies the kernel into rows indexed [row][column], while Kernel takes (column, row), so results
// compare directly with matrices written in braces.
Rows KernelOf(const TConvFilter& f) {
  Rows rows(f.Height(), std::vector<int32_t>(f.Width()));
  for (int r = 0; r < f.Height(); ++r)
    for (int c = 0; c < f.Width(); ++c) rows[r][c] = f.Kernel(c, r);
  return rows;
}

// Sums in 64 bits, because single weights can reach 2,000,000,000.
int64_t SumOf(const TConvFilter& f) {
  int64_t s = 0;
  for (const auto& row : KernelOf(f))
    for (int32_t k : row) s += k;
  return s;
}

// Returns the message of an EPGConvFilter thrown by the action, or a marker string when nothing is
// thrown; other exception types propagate.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EPGConvFilter& e) {
    return e.what();
  }
  return "(no EPGConvFilter)";
}

// Bit counts 0 to 3 cover every source kind tried. A new filter holds the single weight 1, so the
// output is a copy, and it is always written with BitCountNum 3.
TEST(ConvFilter, FreshFilterCopiesTheSource) {
  for (int bits : {0, 1, 2, 3}) {
    TPixelGraphic source, target;
    qvtest::MakeRandom(source, 19, 11, bits, 100 + bits);
    TConvFilter f;
    EXPECT_EQ(KernelOf(f), (Rows{{1}}));
    ApplyFilter(target, f, source);
    EXPECT_EQ(target.BitCountNum(), 3);
    EXPECT_EQ(qvtest::Colors(target), qvtest::Colors(source)) << bits;
  }
}

// With width 3 and height 2 the valid indices are x 0..2 and y 0..1. Reads and writes outside that
// range are refused with the same message and leave the zeroed kernel unchanged.
TEST(ConvFilter, KernelIndexOutsideTheKernelIsRefused) {
  TConvFilter f;
  f.SetWidth(3);
  f.SetHeight(2);
  for (auto at : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1}, std::pair{0, 2}}) {
    int x = at.first, y = at.second;
    EXPECT_EQ(MessageOf([&] { f.Kernel(x, y); }), "X, Y index out of range");
    EXPECT_EQ(MessageOf([&] { f.SetKernel(x, y, 5); }), "X, Y index out of range");
  }
  EXPECT_EQ(KernelOf(f), (Rows{{0, 0, 0}, {0, 0, 0}}));
}

// Both setters refuse 0, negative sizes and 100, and accept 99. A refused size leaves the kernel
// alone, repeating the current size keeps the weights, and a real change clears them to zero.
TEST(ConvFilter, SizeSettersCheckTheRangeAndClearOnChange) {
  TConvFilter f;
  f.SetWidth(2);
  // The resize from 1 to 2 has already cleared the initial weight 1, hence {0, 9} below.
  f.SetKernel(1, 0, 9);
  for (int bad : {0, -1, 100}) {
    EXPECT_EQ(MessageOf([&] { f.SetWidth(bad); }), "TConvFilter.Width out of range");
    EXPECT_EQ(MessageOf([&] { f.SetHeight(bad); }), "TConvFilter.Height out of range");
  }
  EXPECT_EQ(KernelOf(f), (Rows{{0, 9}}));
  f.SetWidth(2);  // the same size keeps the weights
  EXPECT_EQ(f.Kernel(1, 0), 9);
  f.SetHeight(99);
  EXPECT_EQ(f.Height(), 99);
  EXPECT_EQ(SumOf(f), 0);
}

// The rect cases fit a half-width of sd·√3. 0.75 gives 1.30, which reaches the neighbours at
// distance 1 but not the corners at 1.41; 1.0 gives 1.73, which reaches the corners; 0.4 gives
// 0.69, which leaves a single pixel. Gaussian weights are scaled to a centre of 16, and the radial
// and product forms agree.
TEST(ConvFilter, BuildKernelFromDistributions) {
  const Rows gauss = {{3, 7, 3}, {7, 16, 7}, {3, 7, 3}};
  struct Case {
    TDistributionShape shape;
    bool useDistance;
    double sd;
    Rows kernel;
  } cases[] = {
      {dsGaussian, true, 0.75, gauss},
      {dsGaussian, false, 0.75, gauss},
      {dsTent, true, 0.75, {{4, 7, 4}, {7, 16, 7}, {4, 7, 4}}},
      {dsTent, false, 0.75, gauss},
      {dsRect, true, 0.75, {{0, 1, 0}, {1, 1, 1}, {0, 1, 0}}},
      {dsRect, false, 0.75, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {dsRect, true, 1.00, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
      {dsTent, true, 0.40, {{16}}},
      {dsRect, false, 0.40, {{1}}},
  };
  for (const Case& c : cases) {
    TConvFilter f;
    // Setting a non-default Bias and Factor first proves that BuildKernel resets them to 0 and 1.
    // The offsets centre the kernel on the pixel.
    f.Bias = 3;
    f.Factor = 2;
    f.BuildKernel(c.shape, c.useDistance, c.sd);
    EXPECT_EQ(KernelOf(f), c.kernel) << c.shape << " " << c.useDistance << " " << c.sd;
    int radius = f.Width() / 2;
    EXPECT_EQ(f.XOffset, -radius);
    EXPECT_EQ(f.YOffset, -radius);
    EXPECT_EQ(f.Bias, 0);
    EXPECT_EQ(f.Factor, 1);
  }
}

// An sd of 1.3 needs radius 3, and the symmetric kernel makes row 0 equal to row 6.
TEST(ConvFilter, WiderGaussian) {
  TConvFilter f;
  f.BuildKernel(dsGaussian, true, 1.30);
  ASSERT_EQ(f.Width(), 7);
  EXPECT_EQ(KernelOf(f)[3], (std::vector<int32_t>{1, 5, 12, 16, 12, 5, 1}));
  EXPECT_EQ(SumOf(f), 172);
  EXPECT_EQ(KernelOf(f)[0], KernelOf(f)[6]);
}

// Smooth at 50 percent puts 72 at the centre, which is the plain 16 plus 56, the total of the
// plain 3x3 weights; at 100 percent the plain kernel remains. Sharpen at 50 negates the neighbours
// and puts 112 = 2·56 at the centre.
TEST(ConvFilter, SmoothSharpenDetailAndContourPresets) {
  TConvFilter f;
  f.SetSmooth(dsGaussian, true, 0.75, 50);
  EXPECT_EQ(KernelOf(f), (Rows{{3, 7, 3}, {7, 72, 7}, {3, 7, 3}}));
  f.SetSmooth(dsGaussian, true, 0.75, 100);
  EXPECT_EQ(f.Kernel(1, 1), 16);
  f.SetSharpen(dsGaussian, true, 0.75, 50);
  EXPECT_EQ(KernelOf(f), (Rows{{-3, -7, -3}, {-7, 112, -7}, {-3, -7, -3}}));
  f.SetDetail(dsGaussian, true, 0.75, 75);
  EXPECT_EQ(KernelOf(f), (Rows{{-3, -7, -3}, {-7, 55, -7}, {-3, -7, -3}}));
  // Contour kernels sum to 1 (9 - 8 here). The white background comes with Bias and Factor both
  // 100; the black one comes with Bias 0 and Factor -300, minus the percent.
  f.SetContour(dsRect, true, 1.00, 100, true);
  EXPECT_EQ(KernelOf(f), (Rows{{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}));
  EXPECT_EQ(f.Bias, 100);
  EXPECT_EQ(f.Factor, 100);
  f.SetContour(dsGaussian, true, 0.75, 300, false);
  EXPECT_EQ(SumOf(f), 1);
  EXPECT_EQ(f.Bias, 0);
  EXPECT_EQ(f.Factor, -300);
}

// Radius 0.5 leaves only the centre weight. At 100 percent the ring outside the inner 3x3 holds
// 360 in total.
TEST(ConvFilter, RingBlurKernels) {
  TConvFilter f;
  f.SetBlur(0.5, 50);
  EXPECT_EQ(KernelOf(f), (Rows{{720}}));
  f.SetBlur(2.5, 100);
  ASSERT_EQ(f.Width(), 5);
  EXPECT_EQ(f.XOffset, -2);
  EXPECT_EQ(SumOf(f), 360);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c)
      if (std::abs(c - 2) < 2 && std::abs(r - 2) < 2) {
        EXPECT_EQ(f.Kernel(c, r), 0) << c << r;
      }
  // At 50 percent the ring again holds 360 and the centre another 360, which gives 720. Weights
  // left over from the radius 2.5 ring would change that sum.
  f.SetBlur(3, 50);  // same preset again on a used filter: weights start from 0
  EXPECT_EQ(f.Width(), 7);
  EXPECT_EQ(SumOf(f), 720);
  EXPECT_EQ(f.Kernel(3, 3), 360);
}

// Each refusal names the parameter at fault, and the sharpen kernel set up first, with its offset
// of -1, must come through untouched.
TEST(ConvFilter, RefusedParametersNameThemselvesAndChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::function<void(TConvFilter&)> preset;
    std::string message;
  } cases[] = {
      {[](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 0, 100); }, "StdDeviation out of range"},
      {[](TConvFilter& f) { f.SetSharpen(dsTent, true, -1, 50); }, "StdDeviation out of range"},
      {[&](TConvFilter& f) { f.SetDetail(dsRect, false, nan, 50); }, "StdDeviation out of range"},
      {[&](TConvFilter& f) { f.BuildKernel(dsGaussian, false, inf); }, "StdDeviation out of range"},
      {[](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 1, 0); }, "Percent out of range"},
      {[](TConvFilter& f) { f.SetContour(dsRect, true, 1, -5, true); }, "Percent out of range"},
      {[&](TConvFilter& f) { f.SetSharpen(dsGaussian, true, 1, nan); }, "Percent out of range"},
      {[](TConvFilter& f) { f.SetSharpen(dsGaussian, true, 1, 1e-9); }, "Percent out of range"},
      {[](TConvFilter& f) { f.SetBlur(-0.1, 100); }, "Radius out of range"},
      {[&](TConvFilter& f) { f.SetBlur(inf, 100); }, "Radius out of range"},
      {[](TConvFilter& f) { f.SetBlur(2, 0); }, "Percent out of range"},
      {[](TConvFilter& f) { f.SetBlur(49.6, 100); }, "TConvFilter.Width out of range"},
      {[](TConvFilter& f) { f.BuildKernel(dsGaussian, true, 1e6); }, "TConvFilter.Width out of range"},
      {[](TConvFilter& f) { f.BuildKernel(dsRect, true, 30); }, "TConvFilter.Width out of range"},
      {[](TConvFilter& f) { f.BuildKernel(static_cast<TDistributionShape>(7), true, 1); },
       "Shape out of range"},
  };
  // Percent 1e-9 is refused along with 0, NaN and negatives. Radius 49.6 needs width 101 and sd 30
  // a rect of width 103 (30·√3 = 52), both past 99, and 7 is no shape value.
  for (const Case& c : cases) {
    TConvFilter f;
    f.SetSharpen(dsGaussian, true, 0.75, 50);
    Rows before = KernelOf(f);
    EXPECT_EQ(MessageOf([&] { c.preset(f); }), c.message);
    EXPECT_EQ(KernelOf(f), before) << c.message;
    EXPECT_EQ(f.XOffset, -1);
  }
}

// Radius 49.4 gives the largest width, 99. sd 28 gives a rect half-width of 48.5 and so width 97.
// A vanishing Gaussian sd must collapse to the single centre weight 16.
TEST(ConvFilter, LargestKernelsStillBuild) {
  TConvFilter f;
  f.SetBlur(49.4, 100);
  EXPECT_EQ(f.Width(), 99);
  f.BuildKernel(dsRect, false, 28);  // a = 48.5
  EXPECT_EQ(f.Width(), 97);
  f.BuildKernel(dsGaussian, true, 1e-300);
  EXPECT_EQ(KernelOf(f), (Rows{{16}}));
}

// A flat image has no edges, so every colour, black and white included, gives only the background.
TEST(ConvFilter, ContourOfAFlatImageIsTheBackground) {
  for (TRGB color : {RGB(0, 0, 0), RGB(1, 1, 1), RGB(90, 200, 30), RGB(255, 255, 255)}) {
    TPixelGraphic source, white, black;
    source.SetSize(8, 6, 3);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) source.SetPixel(x, y, color);
    TConvFilter f;
    f.SetContour(dsRect, true, 1.00, 100, true);
    ApplyFilter(white, f, source);
    f.SetContour(dsRect, true, 1.00, 100, false);
    ApplyFilter(black, f, source);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(white.GetPixel(x, y), RGB(255, 255, 255));
        ASSERT_EQ(black.GetPixel(x, y), 0u);
      }
  }
}

// Sums are divided by the weights that fall inside the image, so the edges and corners of a flat
// patch keep its colour at every deviation.
TEST(ConvFilter, SmoothKeepsFlatAreasUpToTheCorners) {
  for (double sd : {0.4, 0.75, 1.0, 1.3}) {
    TPixelGraphic source, target;
    source.SetSize(5, 4, 3);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) source.SetPixel(x, y, RGB(201, 3, 77));
    TConvFilter f;
    f.SetSmooth(dsGaussian, true, sd, 60);
    ApplyFilter(target, f, source);
    for (TRGB c : qvtest::Colors(target)) ASSERT_EQ(c, RGB(201, 3, 77)) << sd;
  }
}

TEST(ConvFilter, CornersAreNormalisedByTheWeightsInside) {
  // Red channel: 100 200 / 50 0 in the top-left corner. Only the centre (16), right (7),
  // lower (7) and diagonal (3) weights fall inside: (1600 + 1400 + 350) / 33 = 101.52 -> 102.
  TPixelGraphic source, target;
  source.SetSize(3, 3, 3);
  source.SetPixel(0, 0, RGB(100, 0, 0));
  source.SetPixel(1, 0, RGB(200, 0, 0));
  source.SetPixel(0, 1, RGB(50, 0, 0));
  TConvFilter f;
  // At 100 percent this is the plain 3x3 Gaussian: 16 at the centre, 7 at the edges and 3 at the
  // corners.
  f.SetSmooth(dsGaussian, true, 0.75, 100);
  ApplyFilter(target, f, source);
  EXPECT_EQ(target.GetPixelColor(0, 0), RGB(102, 0, 0));
  // Bottom-right corner: only the pixel (1,1) of weight 3 is non-zero among 16, 7, 7, 3.
  EXPECT_EQ(target.GetPixelColor(2, 2), RGB(0, 0, 0));
  // Centre: (3·100 + 7·200 + 7·50) / 56 = 36.6 -> 37.
  EXPECT_EQ(target.GetPixelColor(1, 1), RGB(37, 0, 0));
}

// With one column, only the kernel's centre column lands inside the image. The expected value is
// recomputed from that column per channel, divided by the in-range weight sum, rounded with
// nearbyint and clamped to 0..255.
TEST(ConvFilter, OnePixelWideImageIsTheNormalisedColumnPass) {
  TPixelGraphic source, target;
  qvtest::MakeRandom(source, 1, 12, 3, 4);
  TConvFilter f;
  f.SetSharpen(dsGaussian, true, 1.3, 70);
  ApplyFilter(target, f, source);
  int centre = -f.XOffset;
  for (int y = 0; y < 12; ++y) {
    for (int channel = 0; channel < 3; ++channel) {
      int64_t a = 0, w = 0;
      for (int r = 0; r < f.Height(); ++r) {
        int sy = y + f.YOffset + r;
        // Rows above or below the image add neither value nor weight.
        if (sy < 0 || sy >= 12) continue;
        int k = f.Kernel(centre, r);
        a += k * static_cast<int64_t>((source.GetPixel(0, sy) >> (8 * channel)) & 0xFF);
        w += k;
      }
      double v = std::nearbyint(static_cast<double>(a) / static_cast<double>(w));
      uint32_t want = static_cast<uint32_t>(std::min(255.0, std::max(0.0, v)));
      EXPECT_EQ((target.GetPixel(0, y) >> (8 * channel)) & 0xFF, want) << y << " " << channel;
    }
  }
}

// The row evaluation that ApplyFilter uses gives FilterPixel's bytes for every pixel, for
// every way the sums can be formed and every kind of source.
TEST(ConvFilter, RowsMatchFilterPixelOnRandomImages) {
  // The setups vary the kernel shape, use negative and zero-sum weights, move the offsets off
  // centre, use fractional Factor and Bias, and use weights whose sums need 64 bits. The images
  // include one-pixel-wide and one-pixel-high sizes and bit counts 0 to 3.
  struct Setup {
    const char* name;
    std::function<void(TConvFilter&)> apply;
  } setups[] = {
      {"smooth radial", [](TConvFilter& f) { f.SetSmooth(dsGaussian, true, 1.3, 100); }},
      {"smooth product tent", [](TConvFilter& f) { f.SetSmooth(dsTent, false, 1.1, 35); }},
      {"sharpen", [](TConvFilter& f) { f.SetSharpen(dsGaussian, true, 0.75, 50); }},
      {"sharpen strong", [](TConvFilter& f) { f.SetSharpen(dsRect, false, 1.3, 10); }},
      {"detail", [](TConvFilter& f) { f.SetDetail(dsGaussian, false, 0.9, 75); }},
      {"contour white", [](TConvFilter& f) { f.SetContour(dsRect, true, 1.0, 100, true); }},
      {"contour black", [](TConvFilter& f) { f.SetContour(dsGaussian, true, 1.0, 700, false); }},
      {"ring blur", [](TConvFilter& f) { f.SetBlur(5, 100); }},       // 32-bit sums
      {"ring blur strong", [](TConvFilter& f) { f.SetBlur(2.5, 10); }},
      {"huge weights",  // sums beyond 32 bits
       [](TConvFilter& f) {
         f.SetWidth(2);
         f.SetHeight(2);
         f.SetKernel(0, 0, 2000000000);
         f.SetKernel(1, 1, -1999999999);
         f.SetKernel(1, 0, 7);
       }},
      {"shifted and zero-sum",
       [](TConvFilter& f) {
         // Offsets 2 and -3 move the window away from the pixel, and the weights 5, -5, 1 and -1
         // sum to zero.
         f.SetWidth(4);
         f.SetHeight(2);
         f.XOffset = 2;
         f.YOffset = -3;
         f.SetKernel(0, 0, 5);
         f.SetKernel(3, 1, -5);
         f.SetKernel(2, 0, 1);
         f.SetKernel(1, 1, -1);
         f.Factor = 0.37;
         f.Bias = 12.5;
       }},
  };
  struct Image {
    int w, h, bits;
  } images[] = {{1, 1, 3}, {1, 9, 3}, {9, 1, 3}, {5, 5, 3}, {37, 23, 3},
                {130, 17, 3}, {29, 31, 2}, {17, 13, 1}, {33, 7, 0}};
  // The seed grows with each image, so no two sources are the same.
  uint32_t seed = 1;
  for (const Setup& s : setups) {
    TConvFilter f;
    s.apply(f);
    for (const Image& im : images) {
      TPixelGraphic source, target;
      qvtest::MakeRandom(source, im.w, im.h, im.bits, seed++);
      ApplyFilter(target, f, source);
      // FilterPixel needs the filter started on the same source that ApplyFilter read.
      f.Start(&source);
      for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x)
          ASSERT_EQ(target.GetPixelColor(x, y), f.FilterPixel(x, y))
              << s.name << " " << im.w << "x" << im.h << "x" << im.bits << " at " << x << "," << y;
      f.Finish();
    }
  }
}

// A 100x100 source decoded to 24 bits takes about 30,000 bytes, which is over the 5000-byte limit
// set below.
TEST(ConvFilter, DecodedPaletteSourceObeysTheSizeLimit) {
  TPixelGraphic source, target;
  qvtest::MakeRandom(source, 100, 100, 0, 3);
  target.SetSize(1, 1, 0);  // a 1-bit target stays small; the 24-bit decode would not
  TConvFilter f;
  f.SetSmooth(dsGaussian, true, 0.75, 100);
  uint64_t limit = MaxImageBytes;
  MaxImageBytes = 5000;
  EXPECT_THROW(ApplyFilter(target, f, source), EPGInvalidSize);
  // The limit is restored before any further check, so later tests see the usual value. The failed
  // call must also have released its source.
  MaxImageBytes = limit;
  EXPECT_EQ(f.Source, nullptr);
  // With the limit restored, the same call succeeds and sizes the target to the source.
  ApplyFilter(target, f, source);
  EXPECT_EQ(target.Width(), 100);
}

// Radius 0.5 gives the single weight 720, which normalisation turns into a copy.
TEST(ConvFilter, RingBlurOfHalfAPixelCopies) {
  TPixelGraphic source, target;
  qvtest::MakeRandom(source, 14, 9, 3, 12);
  TConvFilter f;
  f.SetBlur(0.5, 50);
  ApplyFilter(target, f, source);
  EXPECT_EQ(qvtest::Colors(target), qvtest::Colors(source));
}

}  // namespace
