// Shrink-on-load: JPEG files decode at 1/2, 1/4 or 1/8 scale when that still covers the size
// asked for; other formats load in full.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/exif_orientation.h"
#include "image/formats/shrink_on_load.h"
#include "jpeg_png_fixtures.h"

namespace {

// Both calls in the first test write the same path, so the 801 x 601 file replaces the 800 x 600
// one once the table of cases has been run against it.
std::string WriteGradientJpeg(const std::string& dir, int width, int height) {
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, width, height);
  std::string file = dir + "/gradient.jpg";
  g.SaveToFile(file);
  return file;
}

// The requested minimum width and height, then the denominator LoadFromFileAtLeast should return
// and the size the graphic should have afterwards.
struct ScaleCase {
  int minWidth, minHeight;
  int denominator, width, height;
};

TEST(ShrinkOnLoad, PicksTheSmallestScaleThatCoversTheRequest) {
  std::string dir = qvtest::TempDir();
  std::string even = WriteGradientJpeg(dir, 800, 600);
  // An 800 x 600 picture is 100 x 75 at 1/8, 200 x 150 at 1/4 and 400 x 300 at 1/2. A request of
  // 101 x 75 is one pixel too wide for 1/8, so 1/4 is chosen. A width of 401 is more than 1/2
  // gives, so the file loads in full. A request of 0 x 0 gets the smallest scale. A request larger
  // than the picture still gets denominator 1 and the full size, with no enlargement.
  const ScaleCase cases[] = {
      {0, 0, 8, 100, 75},     {100, 75, 8, 100, 75},  {101, 75, 4, 200, 150},
      {100, 76, 4, 200, 150}, {200, 151, 2, 400, 300}, {401, 10, 1, 800, 600},
      {5000, 5000, 1, 800, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minWidth << " x " << c.minHeight);
    qv::TPixelGraphic g;
    EXPECT_EQ(qv::LoadFromFileAtLeast(g, even, c.minWidth, c.minHeight), c.denominator);
    EXPECT_EQ(g.Width(), c.width);
    EXPECT_EQ(g.Height(), c.height);
  }
  // Scaled sizes round up, so an odd picture is never cut short.
  std::string odd = WriteGradientJpeg(dir, 801, 601);
  qv::TPixelGraphic g;
  // Here 801 / 8 = 100.125 rounds up to 101 and 601 / 8 = 75.125 rounds up to 76, so a 101 x 76
  // request is still met at 1/8.
  EXPECT_EQ(qv::LoadFromFileAtLeast(g, odd, 101, 76), 8);
  EXPECT_EQ(g.Width(), 101);
  EXPECT_EQ(g.Height(), 76);
}

// Each pixel at 1/8 is close to the average of its 8 x 8 block at full size.
TEST(ShrinkOnLoad, TheShrunkPictureAveragesTheFullOne) {
  std::string file = WriteGradientJpeg(qvtest::TempDir(), 256, 128);
  qv::TPixelGraphic full, small;
  full.LoadFromFile(file);
  ASSERT_EQ(qv::LoadFromFileAtLeast(small, file, 32, 16), 8);
  int worst = 0;
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x)
      for (int s = 0; s < 24; s += 8) {
        int sum = 0;
        for (int dy = 0; dy < 8; ++dy)
          for (int dx = 0; dx < 8; ++dx) sum += (full.GetPixelColor(8 * x + dx, 8 * y + dy) >> s) & 0xFF;
        int got = static_cast<int>((small.GetPixelColor(x, y) >> s) & 0xFF);
        // Adding 32 before dividing by 64 rounds the block mean to the nearest value. For example,
        // a sum of 6432 gives 101 and a sum of 6431 gives 100.
        worst = std::max(worst, std::abs(got - (sum + 32) / 64));
      }
  // The largest difference seen on any channel of any pixel may be at most 3.
  EXPECT_LE(worst, 3);
}

TEST(ShrinkOnLoad, TheRequestIsForThePictureAsShown) {
  qv::TPixelGraphic stored;
  qvtest::FillGradient(stored, 800, 600);
  // The stored pixels are 800 x 600. The Exif orientation marker makes the picture as shown 600
  // wide and 800 high, and the requests below are measured against that shown size.
  auto bytes = qvtest::WithMarker(qvtest::SaveBytes(stored, "jpg"), qvtest::ExifMarker(6, false));
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  // Shown 600 wide and 800 high: 1/8 covers 75 x 100, not 100 x 75.
  EXPECT_EQ(qv::LoadFromStreamAtLeast(g, s, "jpg", 75, 100), 8);
  EXPECT_EQ(g.Width(), 75);
  EXPECT_EQ(g.Height(), 100);
  // The first load has advanced the other stream, so a second stream over the same bytes starts
  // again at offset zero.
  qv::TReadOnlyMemoryStream again(bytes.data(), bytes.size());
  // In shown orientation, 1/8 gives 75 x 100, which is too narrow for 100. 1/4 gives 150 x 200, so
  // the denominator is 4 and the width is 150.
  EXPECT_EQ(qv::LoadFromStreamAtLeast(g, again, "jpg", 100, 75), 4);
  EXPECT_EQ(g.Width(), 150);
}

TEST(ShrinkOnLoad, GreyJpegsStayGrey) {
  qv::TPixelGraphic g;
  auto bytes = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_grey.jpg"));
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  // The picture is 16 x 12 at 1/4, so at 1/8 it would be only 8 x 6 after rounding up, which is
  // too small for 15 x 11.
  EXPECT_EQ(qv::LoadFromStreamAtLeast(g, s, "jpg", 15, 11), 4);
  EXPECT_EQ(g.Width(), 16);
  EXPECT_EQ(g.Height(), 12);
  EXPECT_EQ(g.PaletteIdent(), qv::pGray256);
}

TEST(ShrinkOnLoad, OtherFormatsLoadInFull) {
  std::string dir = qvtest::TempDir();
  qv::TPixelGraphic picture;
  qvtest::FillGradient(picture, 64, 48);
  picture.SaveToFile(dir + "/p.png");
  picture.SaveToFile(dir + "/p.bmp");
  for (const char* name : {"/p.png", "/p.bmp"}) {
    qv::TPixelGraphic g;
    // PNG and BMP always report denominator 1 whatever the request. Both formats are lossless, so
    // the pixels must match exactly.
    EXPECT_EQ(qv::LoadFromFileAtLeast(g, dir + name, 8, 6), 1) << name;
    EXPECT_EQ(g.Width(), 64) << name;
    EXPECT_EQ(qvtest::MaxDifference(g, picture), 0) << name;
  }
}

TEST(ShrinkOnLoad, FailuresAreTheReadersOwn) {
  std::string dir = qvtest::TempDir();
  // The file holds a JPEG start marker and a frame header that ends right after its length field.
  qvtest::WriteFileBytes(dir + "/broken.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 3});
  qv::TPixelGraphic g;
  // Ignoring warnings does not turn this into success. The reader's own exception reaches the
  // caller and the graphic stays empty.
  g.ReadWarningAction = qv::pgwaIgnore;
  EXPECT_THROW(qv::LoadFromFileAtLeast(g, dir + "/broken.jpg", 10, 10),
               qv::EPGJPGFileFormatReaderWriter);
  EXPECT_EQ(g.Width(), 0);
  qvtest::WriteFileBytes(dir + "/unknown.xyz", {1, 2, 3});
  // No reader recognises these bytes, so the error is the generic unknown-format one and not a
  // reader's exception.
  EXPECT_THROW(qv::LoadFromFileAtLeast(g, dir + "/unknown.xyz", 10, 10), qv::EPGUnknownFileFormat);
}

}  // namespace
