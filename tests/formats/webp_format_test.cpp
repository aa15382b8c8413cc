// The WebP reader and writer against libwebp's own one-shot decoder: lossless round trips,
// lossy and transparent pictures, descriptions from the headers, progress and abort, the
// library's image limit, and refusals.
#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <functional>

#include "image/core/stream.h"
#include "image/formats/webp_format.h"
#include "jpeg_png_fixtures.h"
#include "webp_heif_fixtures.h"
#include "webp_test_files.h"

namespace {

using qvtest::TRGBAPicture;

TEST(WebPFormat, LosslessFilesKeepEveryPixel) {
  qvtest::TWebPSettings settings(75, true);
  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {97, 61}, {300, 7}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    qv::TPixelGraphic g, back;
    g.SetSize(w, h, 3);
    qvtest::FillPattern(g, 5);
    std::vector<uint8_t> file = qvtest::SaveBytes(g, "webp");
    qvtest::LoadBytes(back, file, "webp");
    EXPECT_EQ(qvtest::MaxDifference(g, back), 0);
    qv::TImageInfo info;
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::TWebPFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, "lossless");
    EXPECT_EQ(info.Width, w);
    EXPECT_EQ(info.Height, h);
  }
}

// The graphic is saved at quality 90 with lossy settings, then checked two ways: exactly against
// libwebp's own decode of the same bytes, and loosely against the original samples.
TEST(WebPFormat, LossyFilesReadAsLibwebpDecodesThemAndStayClose) {
  qvtest::TWebPSettings settings(90, false);
  qv::TPixelGraphic g, back;
  qvtest::FillGradient(g, 97, 61);
  std::vector<uint8_t> file = qvtest::SaveBytes(g, "webp");
  qvtest::LoadBytes(back, file, "webp");
  // Same decoder, same (fancy) upsampling: not a single sample apart.
  EXPECT_EQ(qvtest::MaxComposedDifference(back, qvtest::DecodeWithLibwebp(file)), 0);
  // Sums the absolute difference of the three 8-bit channels (shifts 0, 8 and 16 of the colour
  // value) over every pixel; for 97 x 61 the mean divides by 3 x 5917 = 17751 samples and must
  // stay under 3 of 255.
  double total = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x)
      for (int s = 0; s < 24; s += 8)
        total += std::abs(static_cast<int>((g.GetPixelColor(x, y) >> s) & 0xFF) -
                          static_cast<int>((back.GetPixelColor(x, y) >> s) & 0xFF));
  EXPECT_LT(total / (3.0 * g.Width() * g.Height()), 3.0);
}

// Each settings object lives in its own block, so exactly one set is in force for each save; the
// same 64 x 64 pattern is written three times.
TEST(WebPFormat, QualityAndLosslessSettingsReachTheEncoder) {
  qv::TPixelGraphic g;
  g.SetSize(64, 64, 3);
  qvtest::FillPattern(g, 3);
  std::vector<uint8_t> low, high, lossless;
  {
    qvtest::TWebPSettings s(10, false);
    low = qvtest::SaveBytes(g, "webp");
  }
  {
    qvtest::TWebPSettings s(95, false);
    high = qvtest::SaveBytes(g, "webp");
  }
  {
    qvtest::TWebPSettings s(95, true);
    lossless = qvtest::SaveBytes(g, "webp");
  }
  // A lower quality must give a smaller lossy file; the name of the chunk after the 12-byte RIFF
  // header tells the bitstream kind: "VP8 " for lossy, "VP8L" for lossless.
  EXPECT_LT(low.size(), high.size());
  EXPECT_EQ(std::string(low.begin() + 12, low.begin() + 16), "VP8 ");
  EXPECT_EQ(std::string(lossless.begin() + 12, lossless.begin() + 16), "VP8L");
}

// A palette graphic saved with the colour-resolution warning ignored must read back as 24 bits
// with every pixel's colour unchanged, so the palette is expanded on writing.
TEST(WebPFormat, PaletteGraphicsAreWrittenInTrueColour) {
  qvtest::TWebPSettings settings(75, true);
  qv::TPixelGraphic g, back;
  g.SetSize(33, 9, 2);
  g.SetPaletteIdent(qv::pSpecial216);
  qvtest::FillPattern(g, 2);
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  qvtest::LoadBytes(back, qvtest::SaveBytes(g, "webp"), "webp");
  EXPECT_EQ(back.BitCount(), 24);
  EXPECT_EQ(qvtest::MaxDifference(g, back), 0);
}

// Each picture is encoded lossless and lossy, then read over black, a green and white background;
// the library's composition must match the reference rule applied to libwebp's RGBA decode
// exactly.
TEST(WebPFormat, TransparencyIsComposedOverTheBackgroundColour) {
  const TRGBAPicture picture = qvtest::MakeTestPicture(61, 40, true);
  for (bool lossless : {true, false}) {
    std::vector<uint8_t> file = qvtest::EncodeWithLibwebp(picture, lossless, 80);
    for (qv::TRGB background : {qv::RGB(0, 0, 0), qv::RGB(10, 200, 30), qv::RGB(255, 255, 255)}) {
      SCOPED_TRACE(std::to_string(lossless) + " " + std::to_string(background));
      qv::TPixelGraphic g;
      g.BackgroundPixel = background;
      qvtest::LoadBytes(g, file, "webp");
      const TRGBAPicture decoded = qvtest::DecodeWithLibwebp(file);
      EXPECT_EQ(qvtest::MaxComposedDifference(g, decoded, background), 0);
      // The fully transparent band shows the background itself.
      EXPECT_EQ(g.GetPixelColor(30, 0), background);
    }
  }
  // Hand-computed samples of the rule: half-transparent white over black is 128.
  EXPECT_EQ(qvtest::ComposeReference(255, 128, 0), 128);
  // Traced: (2 x (0 x 1 + 255 x 254) + 255) / 510 = 129795 / 510 = 254.5, truncated to 254; the
  // first case gives 65535 / 510 = 128.5, so 128.
  EXPECT_EQ(qvtest::ComposeReference(0, 1, 255), 254);
}

// Each case names the encoded file with the description GetInfo must produce; alpha raises the bit
// count from 24 to 32 and the animation reports its frame count.
TEST(WebPFormat, DescriptionsComeFromTheHeadersAlone) {
  const TRGBAPicture opaque = qvtest::MakeTestPicture(50, 20, false);
  const TRGBAPicture transparent = qvtest::MakeTestPicture(50, 20, true);
  struct Case {
    std::vector<uint8_t> file;
    const char* subFormat;
    int bitCount;
    int imageCount;
  };
  const Case cases[] = {
      {qvtest::EncodeWithLibwebp(opaque, false, 75), "lossy", 24, 1},
      {qvtest::EncodeWithLibwebp(opaque, true, 75), "lossless", 24, 1},
      {qvtest::EncodeWithLibwebp(transparent, false, 75), "lossy, alpha", 32, 1},
      {qvtest::EncodeWithLibwebp(transparent, true, 75), "lossless, alpha", 32, 1},
      {qvtest::TestAnimation().file, "animation, alpha", 32, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subFormat);
    // Only the headers: the picture data is cut away, so nothing could have been decoded.
    const size_t kept = c.imageCount > 1 ? c.file.size() : std::min<size_t>(c.file.size(), 60);
    std::vector<uint8_t> head(c.file.begin(), c.file.begin() + static_cast<std::ptrdiff_t>(kept));
    qv::TImageInfo info;
    qv::TReadOnlyMemoryStream s(head.data(), head.size());
    qv::TWebPFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Width, c.imageCount > 1 ? qvtest::kAnimationWidth : 50);
    EXPECT_EQ(info.Height, c.imageCount > 1 ? qvtest::kAnimationHeight : 20);
    EXPECT_EQ(info.BitCount, c.bitCount);
    EXPECT_EQ(info.Colors, "16.7M");
    EXPECT_EQ(info.ImageCount, c.imageCount);
    EXPECT_EQ(info.Details, "");
  }
}

// Loading refuses an index past the last picture, and a negative one, with "Index invalid";
// GetInfo uses its own message, and index 2 of the three-frame animation is accepted.
TEST(WebPFormat, IndicesBeyondThePicturesAreRefused) {
  const std::vector<uint8_t> still =
      qvtest::EncodeWithLibwebp(qvtest::MakeTestPicture(8, 8, false), true, 75);
  const std::vector<uint8_t> anim = qvtest::TestAnimation().file;
  EXPECT_EQ(qvtest::ReadError(still, 1), "WEBP: Index invalid");
  EXPECT_EQ(qvtest::ReadError(anim, 3), "WEBP: Index invalid");
  EXPECT_EQ(qvtest::ReadError(anim, -1), "WEBP: Index invalid");
  EXPECT_EQ(qvtest::InfoError(still, 1), "WEBP: Invalid value for Index");
  EXPECT_EQ(qvtest::InfoError(anim, 3), "WEBP: Invalid value for Index");
  EXPECT_EQ(qvtest::InfoError(anim, 2), "");
}

// The image limit is checked against the buffer a picture needs before any decoding starts, so the
// message carries the size and bit depth that were refused.
TEST(WebPFormat, PicturesOverTheImageLimitAreRefusedBeforeDecoding) {
  const std::vector<uint8_t> opaque =
      qvtest::EncodeWithLibwebp(qvtest::MakeTestPicture(97, 61, false), true, 75);
  const std::vector<uint8_t> transparent =
      qvtest::EncodeWithLibwebp(qvtest::MakeTestPicture(97, 61, true), true, 75);
  // 97 x 61 pixels take 17812 bytes at 24 bits (rows of 292 bytes), 23668 at 32 bits.
  qvtest::TImageLimit limit(17811);
  EXPECT_EQ(qvtest::ReadError(opaque, 0), "WEBP: Invalid size of 97 x 61 x 24 bit");
  limit.Set(20000);  // the 24-bit picture fits, the 32-bit buffer libwebp decodes into not
  EXPECT_EQ(qvtest::ReadError(opaque, 0), "");
  EXPECT_EQ(qvtest::ReadError(transparent, 0), "WEBP: Invalid size of 97 x 61 x 32 bit");
  // An animation's decoder keeps two canvases.
  limit.Set(qvtest::kAnimationWidth * qvtest::kAnimationHeight * 4 + 100);
  EXPECT_EQ(qvtest::ReadError(qvtest::TestAnimation().file, 0),
            "WEBP: Invalid size of 2 x " + std::to_string(qvtest::kAnimationWidth) + " x " +
                std::to_string(qvtest::kAnimationHeight) + " x 32 bit");
}

// A 700 x 700 noise picture saved losslessly at quality 0 must exceed 1 MiB, so decoding reports
// progress several times.
TEST(WebPFormat, ProgressRunsToTheLastRowAndAnAbortKeepsTheRowsSoFar) {
  // Noise does not compress: the file is large enough to reach the decoder in many steps.
  qv::TPixelGraphic noise;
  noise.SetSize(700, 700, 3);
  qvtest::FillPattern(noise, 11);
  std::vector<uint8_t> file;
  {
    qvtest::TWebPSettings s(0, true);
    file = qvtest::SaveBytes(noise, "webp");
  }
  ASSERT_GT(file.size(), 1u << 20);
  std::vector<int> steps;
  qv::TPixelGraphic whole;
  // Every report must give 700 rows as the maximum; the recorded steps must rise and end at 700,
  // and the full read must match the original exactly.
  whole.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool&) {
    EXPECT_EQ(max, 700);
    steps.push_back(step);
  };
  qvtest::LoadBytes(whole, file, "webp");
  ASSERT_GT(steps.size(), 2u);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_EQ(steps.back(), 700);
  EXPECT_EQ(qvtest::MaxDifference(noise, whole), 0);

  qv::TPixelGraphic cut;
  int firstStep = -1;
  // Aborting at the very first report still leaves a 700 x 700 graphic: rows decoded before that
  // point keep their samples, while the last row stays zero.
  cut.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t, bool& abort) {
    if (firstStep < 0) firstStep = step;
    abort = true;
  };
  qvtest::LoadBytes(cut, file, "webp");  // an abort is not an error
  ASSERT_EQ(cut.Width(), 700);
  ASSERT_GT(firstStep, 0);
  ASSERT_LT(firstStep, 700);
  for (int x = 0; x < 700; ++x) {
    ASSERT_EQ(cut.GetPixelColor(x, 0), noise.GetPixelColor(x, 0));
    ASSERT_EQ(cut.GetPixelColor(x, 699), 0u);  // never decoded
  }
}

// The target file first holds three bytes; the progress handler lets the first call pass and
// aborts from the second, with 100 as the maximum each time.
TEST(WebPFormat, AnAbortedWriteLeavesTheTargetAlone) {
  const std::string dir = qvtest::TempDir(), file = dir + "/kept.webp";
  qvtest::WriteFileBytes(file, {'o', 'l', 'd'});
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 40, 30);
  int calls = 0;
  g.OnProgress = [&](qv::TPixelGraphic*, int32_t, int32_t max, bool& abort) {
    EXPECT_EQ(max, 100);
    abort = ++calls > 1;
  };
  // An abort while saving is raised as the format's exception carrying the abort message, and the
  // old file contents must remain unchanged afterwards.
  try {
    g.SaveToFile(file);
    ADD_FAILURE() << "no error";
  } catch (const qv::EPGWebPFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "WEBP: Operation aborted on user request");
  }
  EXPECT_EQ(qvtest::ReadFileBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

// WebP allows at most 16383 pixels per side, so a 16384 x 1 picture is refused with its size in
// the message, and nothing is written to the stream.
TEST(WebPFormat, PicturesWiderThanWebPAllowsAreRefusedByTheWriter) {
  qv::TPixelGraphic g;
  g.SetSize(16384, 1, 3);
  qv::TMemoryStream out;
  try {
    qv::TWebPFileFormatWriter().Write(out, g);
    ADD_FAILURE() << "no error";
  } catch (const qv::EPGWebPFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "WEBP: Invalid size of 16384 x 1");
  }
  EXPECT_EQ(out.Size(), 0);
}

}  // namespace
