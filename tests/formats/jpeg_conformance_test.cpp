// JPEG files from peer encoders read exactly as libjpeg-turbo's djpeg decodes them with the
// accurate integer DCT: baseline, progressive, greyscale, 4:2:0, 4:2:2, 4:4:4, restart
// markers, an RGB colour space and arithmetic coding.
#include <gtest/gtest.h>

#include "image/formats/jpeg_format.h"
#include "jpeg_png_fixtures.h"

namespace {

struct Case {
  const char* name;
  int bitCount;
};

class JpegConformance : public ::testing::TestWithParam<Case> {};

TEST_P(JpegConformance, ReadsAsDjpegDecodes) {
  const Case& c = GetParam();
  qvtest::Pnm want =
      qvtest::ParsePnm(qvtest::ReadFileBytes(qvtest::JpegFixture(std::string(c.name) + ".pnm")));
  ASSERT_FALSE(want.data.empty());
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::JpegFixture(std::string(c.name) + ".jpg")));
  EXPECT_EQ(g.BitCount(), c.bitCount);
  EXPECT_EQ(g.PaletteIdent(), c.bitCount == 8 ? qv::pGray256 : qv::pTrueColor);
  EXPECT_EQ(qvtest::MaxDifference(g, want), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, JpegConformance,
    ::testing::Values(Case{"cjpeg_baseline_420", 24}, Case{"cjpeg_progressive", 24},
                      Case{"cjpeg_grey", 8}, Case{"cjpeg_422", 24}, Case{"cjpeg_444", 24},
                      Case{"cjpeg_restart_rows", 24}, Case{"cjpeg_restart_blocks_optimized", 24},
                      Case{"cjpeg_rgb_colorspace", 24}, Case{"cjpeg_arithmetic", 24},
                      Case{"magick_baseline", 24}, Case{"magick_progressive", 24},
                      Case{"magick_422", 24}, Case{"magick_grey", 8}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The graphic's FastRead selects the fast integer DCT, as `djpeg -dct fast` decodes.
TEST(JpegConformanceFast, FastReadDecodesWithTheFastDct) {
  auto bytes = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444.jpg"));
  qvtest::Pnm accurate = qvtest::ParsePnm(qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444.pnm")));
  qvtest::Pnm fast = qvtest::ParsePnm(qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444_fast.pnm")));
  ASSERT_FALSE(fast.data.empty());
  ASSERT_NE(fast.data, accurate.data);  // the fixture tells the two methods apart
  qv::TPixelGraphic g;
  g.FastRead = true;
  qvtest::LoadBytes(g, bytes);
  EXPECT_EQ(qvtest::MaxDifference(g, fast), 0);
  g.FastRead = false;
  qvtest::LoadBytes(g, bytes);
  EXPECT_EQ(qvtest::MaxDifference(g, accurate), 0);
}

}  // namespace
