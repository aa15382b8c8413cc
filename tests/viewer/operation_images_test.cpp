// The pictures the four image-operation commands make: the same as qvtool's on the same
// input, sizes refused before anything is allocated, and a request to stop honoured.
#include <gtest/gtest.h>

#include <climits>

#include "effects/resample_kernels.h"
#include "image/core/pixel_graphic.h"
#include "operation_test_support.h"
#include "viewer/commands/operation_images.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Photo;
using qvtest::Qvtool;

// 16384² x 3 bytes is 805,306,368, under the 2048 MB limit. 30000² x 3 is 2.7e9, over it, but at 8
// bits it is 9e8 and fits. A width of INT_MAX+1 is refused even at 1 bit. 100000² x 3 = 3e10
// bytes, about 27.9 GiB, which the message rounds to 28 GB.
TEST(ImageSizeProblem, RefusesEmptyAndOverLargeSizes) {
  struct Case {
    int64_t w, h;
    int bits;
    bool fine;
  } cases[] = {
      {1, 1, 24, true},
      {0, 10, 24, false},
      {10, -1, 24, false},
      {16384, 16384, 24, true},
      {30000, 30000, 24, false},
      {30000, 30000, 8, true},
      {999999999, 999999999, 24, false},
      {int64_t{INT_MAX} + 1, 1, 1, false},
      {200000, 1, 24, true},
  };
  for (const Case& c : cases) {
    std::string problem = ImageSizeProblem(c.w, c.h, c.bits);
    EXPECT_EQ(problem.empty(), c.fine) << c.w << "x" << c.h << "x" << c.bits << ": " << problem;
  }
  std::string big = ImageSizeProblem(100000, 100000, 24);
  EXPECT_NE(big.find("100000 x 100000 pixels is too large: it would need 28 GB, and a picture "
                     "may take at most 2048 MB."),
            std::string::npos)
      << big;
}

// The result 20000x10 is small, but the first pass holds 20000x100000 at 3 bytes, which is 6e9
// bytes and over the limit. A zero new width is refused outright.
TEST(ImageSizeProblem, ResizeAlsoCountsTheResamplersFirstPass) {
  // The result fits, but the first pass holds new width x old height.
  EXPECT_TRUE(ResizeSizeProblem(100, 100000, 20000, 10).size() > 0);
  EXPECT_TRUE(ResizeSizeProblem(100, 100, 20000, 10).empty());
  EXPECT_FALSE(ResizeSizeProblem(640, 480, 0, 240).empty());
}

TEST(ResizedImage, EqualsQvtoolForEveryKernel) {
  auto source = Photo(97, 61);
  const char* names[] = {"box", "triangle", "hermite", "bell", "bspline", "lanczos", "mitchell"};
  // The filter index i matches the name at the same position, so each kernel is checked both when
  // shrinking to 40x25 and when enlarging to 150x90.
  for (int i = 0; i < kResampleFilterCount; ++i) {
    for (auto [w, h] : {std::pair{40, 25}, std::pair{150, 90}}) {
      auto copy = std::make_unique<TPixelGraphic>();
      copy->Assign(source.get());
      auto mine = ResizedImage(*copy, w, h, i, {});
      auto theirs =
          Qvtool(*source, {"resize"}, {std::to_string(w), std::to_string(h), "--filter", names[i]});
      EXPECT_EQ(Difference(*mine, *theirs), "") << names[i] << " " << w << "x" << h;
    }
  }
}

// Index 5 is lanczos, the same filter the tool is given.
TEST(ResizedImage, PaletteSourceGivesTrueColour) {
  auto source = qvtest::PalettePhoto(50, 40);
  auto theirs = Qvtool(*source, {"resize"}, {"25", "20", "--filter", "lanczos"});
  auto mine = ResizedImage(*source, 25, 20, 5, {});
  EXPECT_EQ(mine->BitCountNum(), 3);
  EXPECT_EQ(Difference(*mine, *theirs), "");
}

// A left turn is 360 minus the right angle. 180 is the same both ways. A left turn with 0 degrees
// free gives 360, not 0.
TEST(RotationAngle, LeftIsTheRestOfTheTurn) {
  struct Case {
    bool left;
    TRotateChoice choice;
    double free, angle;
  } cases[] = {{false, rc90, 0, 90},    {true, rc90, 0, 270},    {false, rc180, 0, 180},
               {true, rc180, 0, 180},   {false, rc270, 0, 270},  {true, rc270, 0, 90},
               {false, rcFree, 30, 30}, {true, rcFree, 30, 330}, {true, rcFree, 0, 360}};
  for (const Case& c : cases)
    EXPECT_EQ(RotationAngle(c.left, c.choice, c.free), c.angle) << c.left << " " << c.choice;
}

// Both a true-colour and a palette source are turned, and the result must keep the source's depth.
TEST(RotatedImage, EqualsQvtoolAndKeepsTheDepth) {
  auto photo = Photo(41, 23);
  auto palette = qvtest::PalettePhoto(41, 23);
  for (TPixelGraphic* source : {photo.get(), palette.get()}) {
    for (double angle : {90.0, 270.0, 180.0, 330.0, 30.0, 12.5}) {
      auto mine = RotatedImage(*source, angle, {});
      char text[32];
      std::snprintf(text, sizeof text, "%g", angle);
      auto theirs = Qvtool(*source, {"rotate"}, {text});
      EXPECT_EQ(Difference(*mine, *theirs), "") << angle << " at " << source->BitCount() << " bits";
      EXPECT_EQ(mine->BitCountNum(), source->BitCountNum());
    }
  }
}

// RotatedSize must agree with TPixelGraphic::Rotate in mode 0 for negative angles, angles past a
// full turn and huge angles too. 25000² x 3 = 1.875e9 bytes fits. Turned by 45 degrees, the sides
// grow to about 35355, which needs roughly 3.75e9 bytes.
TEST(RotatedSize, IsTheSizeRotateGives) {
  auto source = Photo(37, 19);
  for (double angle :
       {0.0, 45.0, 89.995, 90.0, 123.4, 180.0, 270.0, 330.0, 359.0, -30.0, 725.0, 1e12}) {
    TPixelGraphic target;
    target.RotateMode = 0;
    target.Rotate(true, *source, angle);
    auto [w, h] = RotatedSize(37, 19, angle);
    EXPECT_EQ(w, target.Width()) << angle;
    EXPECT_EQ(h, target.Height()) << angle;
  }
  // A huge picture turned by 45 degrees outgrows the limit although it fits unturned.
  auto [w, h] = RotatedSize(25000, 25000, 45);
  EXPECT_FALSE(ImageSizeProblem(w, h, 24).empty());
  EXPECT_TRUE(ImageSizeProblem(25000, 25000, 24).empty());
}

// The longer side is scaled to the box. 600x300 becomes 260x130, and 50x1000 becomes 50*260/1000 =
// 13 by 260. A picture already inside the box keeps its size and pixels but is still made 24-bit.
// An empty graphic yields nullptr.
TEST(PreviewCopy, FitsTheBoxAndNeverGrows) {
  auto big = Photo(600, 300);
  auto copy = PreviewCopy(*big, 260);
  EXPECT_EQ(copy->Width(), 260);
  EXPECT_EQ(copy->Height(), 130);
  EXPECT_EQ(copy->BitCountNum(), 3);
  auto tall = Photo(50, 1000);
  copy = PreviewCopy(*tall, 260);
  EXPECT_EQ(copy->Height(), 260);
  EXPECT_EQ(copy->Width(), 13);
  auto small = qvtest::PalettePhoto(40, 30);
  copy = PreviewCopy(*small, 260);
  EXPECT_EQ(copy->Width(), 40);
  EXPECT_EQ(copy->BitCountNum(), 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(copy->GetPixelColor(x, y), small->GetPixelColor(x, y));
  TPixelGraphic empty;
  EXPECT_EQ(PreviewCopy(empty, 260), nullptr);
  // The preview turns the copy: a quarter turn swaps its sides.
  auto turned = RotatedPreview(*PreviewCopy(*big, 260), 90);
  EXPECT_EQ(turned->Width(), 130);
  EXPECT_EQ(turned->Height(), 260);
}

TEST(CanvasImage, PlacesThePictureAndFillsWithTheColour) {
  auto source = Photo(100, 50);
  const TRGB fill = RGB(0x40, 0x80, 0xC0);
  struct Case {
    int w, h, left, top;
  } cases[] = {{120, 80, 10, 15}, {90, 40, -5, -5}, {120, 80, 20, 30}, {50, 50, 200, 0}};
  for (const Case& c : cases) {
    auto canvas = CanvasImage(*source, c.w, c.h, c.left, c.top, fill, {});
    ASSERT_EQ(canvas->Width(), c.w);
    ASSERT_EQ(canvas->Height(), c.h);
    EXPECT_EQ(canvas->BitCountNum(), 3);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // Each canvas pixel maps back to the source by subtracting the offsets. Anything outside
        // 100x50 must be the fill colour.
        int sx = x - c.left, sy = y - c.top;
        bool inside = sx >= 0 && sy >= 0 && sx < 100 && sy < 50;
        TRGB want = inside ? source->GetPixelColor(sx, sy) : fill;
        ASSERT_EQ(canvas->GetPixelColor(x, y), want)
            << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
  // A palette picture lands on a true-colour canvas with its colours.
  auto palette = qvtest::PalettePhoto(30, 20);
  auto canvas = CanvasImage(*palette, 40, 30, 5, 5, fill, {});
  EXPECT_EQ(canvas->BitCountNum(), 3);
  EXPECT_EQ(canvas->GetPixelColor(5, 5), palette->GetPixelColor(0, 0));
  EXPECT_EQ(canvas->GetPixelColor(0, 0), fill);
}

TEST(ColorDepthImage, EqualsQvtoolConvert) {
  auto photo = Photo(64, 48);
  struct Case {
    TColorDepthChoice choice;
    std::vector<std::string> args;
  } cases[] = {
      {{0, pBlackWhite, 2, false, true, true}, {"--bits", "1"}},
      {{0, pBlackWhite, 2, false, false, true}, {"--bits", "1", "--no-dither"}},
      {{0, pNone, 2, false, true, true}, {"--bits", "1", "--colors", "2"}},
      {{1, pNone, 7, false, true, true}, {"--bits", "4", "--colors", "7"}},
      {{1, pGray16, 2, false, true, true}, {"--bits", "4", "--palette", "gray16"}},
      {{1, pSys16, 2, false, false, true}, {"--bits", "4", "--palette", "sys16", "--no-dither"}},
      {{1, pGray4, 2, false, true, true}, {"--bits", "4", "--palette", "gray4"}},
      {{2, pNone, 200, false, true, true}, {"--bits", "8", "--colors", "200"}},
      {{2, pSpecial216, 2, false, true, true}, {"--bits", "8", "--palette", "216"}},
      {{2, pSpecial252, 2, false, false, true}, {"--bits", "8", "--palette", "252", "--no-dither"}},
      {{2, pGray256, 2, false, true, true}, {"--bits", "8", "--palette", "gray256"}},
      {{3, pNone, 2, false, true, true}, {"--bits", "24"}},
  };
  for (const Case& c : cases) {
    auto mine = ColorDepthImage(*photo, c.choice, {});
    auto theirs = Qvtool(*photo, {"convert"}, c.args);
    std::string args;
    for (const auto& a : c.args) args += a + " ";
    EXPECT_EQ(Difference(*mine, *theirs), "") << args;
  }
}

TEST(ColorDepthImage, OptimisedWithSystemColoursKeepsTheCount) {
  auto photo = Photo(80, 60);
  // Optimized with system colours still stays within the 200 requested entries, and the system
  // colours take some of them.
  auto reduced = ColorDepthImage(*photo, {2, pNone, 200, true, true, true}, {});
  EXPECT_EQ(reduced->BitCountNum(), 2);
  EXPECT_LE(reduced->PaletteCount(), 200);
  // The 16 system colours are among them: pure white and black at least.
  bool white = false, black = false;
  for (int i = 0; i < reduced->PaletteCount(); ++i) {
    white |= reduced->PaletteEntry(i) == 0xFFFFFF;
    black |= reduced->PaletteEntry(i) == 0;
  }
  EXPECT_TRUE(white && black);
  // RGB weighting decides by luminance where black and white part.
  auto flat = ColorDepthImage(*photo, {0, pBlackWhite, 2, false, false, false}, {});
  auto weighted = ColorDepthImage(*photo, {0, pBlackWhite, 2, false, false, true}, {});
  EXPECT_NE(Difference(*flat, *weighted), "");
}

// The callback asks to stop on every call, so each operation must throw TOperationCanceled after
// at most three progress calls. The two ColorDepth cases cover the optimised path and the fixed
// black-and-white path.
TEST(Operations, StopWhenAskedAndSayCanceled) {
  auto photo = Photo(400, 300);
  int calls = 0;
  TOperationProgress stop = [&calls](int32_t, int32_t, bool& abort) {
    ++calls;
    abort = true;
  };
  const std::function<void()> ops[] = {
      [&] { ResizedImage(*photo, 800, 600, 5, stop); },
      [&] { RotatedImage(*photo, 30, stop); },
      [&] { CanvasImage(*photo, 500, 400, 10, 10, 0, stop); },
      [&] {
        ColorDepthImage(*photo, {2, pNone, 100, false, true, true}, stop);
      },
      [&] {
        ColorDepthImage(*photo, {0, pBlackWhite, 2, false, true, true}, stop);
      },
  };
  for (const auto& op : ops) {
    calls = 0;
    EXPECT_THROW(op(), TOperationCanceled);
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 3);  // it stopped at once, not after the whole picture
  }
  // Without a request the progress runs to the end.
  int last = -1, max = 0;
  // Without a stop request, the last reported step equals the reported maximum.
  TOperationProgress watch = [&](int32_t step, int32_t m, bool&) { last = step, max = m; };
  RotatedImage(*photo, 30, watch);
  EXPECT_EQ(last, max);
}

}  // namespace
}  // namespace qv
