// Shrink-on-load for WebP: libwebp's scaling decoder at 1/2, 1/4 or 1/8 when that still
// covers the request, with the same pixels as libwebp's own scaled one-shot decode.
#include <gtest/gtest.h>

#include "image/core/stream.h"
#include "image/formats/shrink_on_load.h"
#include "webp_test_files.h"

namespace {

// libwebp's one-shot decode scaled to width x height, as RGBA.
qvtest::TRGBAPicture ScaledByLibwebp(const std::vector<uint8_t>& file, int width, int height) {
  // The config is initialised before any option is set; use_scaling with scaled_width and
  // scaled_height makes libwebp resample while it decodes.
  WebPDecoderConfig config;
  EXPECT_TRUE(WebPInitDecoderConfig(&config));
  config.options.use_scaling = 1;
  config.options.scaled_width = width;
  config.options.scaled_height = height;
  config.output.colorspace = MODE_RGBA;
  EXPECT_EQ(WebPDecode(file.data(), file.size(), &config), VP8_STATUS_OK);
  qvtest::TRGBAPicture p;
  p.width = width;
  p.height = height;
  p.channels = 4;
  // libwebp allocates the RGBA buffer itself, with rows packed at width * 4 bytes, so one copy
  // takes the whole picture before the buffer is freed.
  p.samples.assign(config.output.u.RGBA.rgba,
                   config.output.u.RGBA.rgba + static_cast<size_t>(width) * height * 4);
  WebPFreeDecBuffer(&config.output);
  return p;
}

TEST(WebPShrink, TheLargestReductionThatCoversTheRequestIsDecoded) {
  const qvtest::TRGBAPicture picture = qvtest::MakeTestPicture(97, 61, true);
  const qv::TRGB background = qv::RGB(250, 240, 10);
  struct Case {
    int minWidth, minHeight, denominator;
  };
  for (bool lossless : {false, true}) {
    const std::vector<uint8_t> file = qvtest::EncodeWithLibwebp(picture, lossless, 80);
    // Worked cases for 97x61: at 1/8 the picture is 13x8, which covers 12 or 13 wide; 14 wide
    // needs 1/4 (25x16), 26 needs 1/2 (49x31), and 50 or more needs full size, as does 500x500.
    for (Case c :
         {Case{12, 8, 8}, Case{13, 8, 8}, Case{14, 8, 4}, Case{20, 10, 4}, Case{25, 16, 4},
          Case{26, 16, 2}, Case{49, 31, 2}, Case{50, 31, 1}, Case{97, 61, 1}, Case{500, 500, 1}}) {
      SCOPED_TRACE(std::to_string(lossless) + " " + std::to_string(c.minWidth) + "x" +
                   std::to_string(c.minHeight));
      qv::TPixelGraphic g;
      g.BackgroundPixel = background;
      qv::TReadOnlyMemoryStream s(file.data(), file.size());
      EXPECT_EQ(qv::LoadFromStreamAtLeast(g, s, "webp", c.minWidth, c.minHeight), c.denominator);
      // Sizes round up: (97 + 7) / 8 = 13 and (61 + 7) / 8 = 8.
      const int width = (97 + c.denominator - 1) / c.denominator;
      const int height = (61 + c.denominator - 1) / c.denominator;
      ASSERT_EQ(g.Width(), width);
      ASSERT_EQ(g.Height(), height);
      // Unreduced reads skip libwebp's scaler, whose output differs from the plain decode.
      const qvtest::TRGBAPicture reference = c.denominator == 1
                                                 ? qvtest::DecodeWithLibwebp(file)
                                                 : ScaledByLibwebp(file, width, height);
      EXPECT_EQ(qvtest::MaxComposedDifference(g, reference, background), 0);
    }
  }
}

TEST(WebPShrink, AnimationsLoadInFull) {
  const qvtest::TTestAnimation t = qvtest::TestAnimation();
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(t.file.data(), t.file.size());
  // A 2x2 request would allow 1/8 for a still, but an animation returns 1 and must match the first
  // frame as it is shown.
  EXPECT_EQ(qv::LoadFromStreamAtLeast(g, s, "webp", 2, 2), 1);
  EXPECT_EQ(qvtest::MaxComposedDifference(g, t.shown[0]), 0);
}

}  // namespace
