// The HEIF reader (HEIC and AVIF) on files made with libheif's own encoders: rotation and
// mirroring applied once (never again from EXIF), alpha composed over the background colour,
// deep samples reduced to 8 bits, descriptions from the container, signatures by brand,
// missing decoders, the image limit, progress and abort.
#include <gtest/gtest.h>

#include <algorithm>

#include "heif_test_files.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/heif_format.h"
#include "jpeg_png_fixtures.h"

// x265 keeps a few blocks until the process ends; they are the encoder's, not the reader's.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads the returned string as its suppression list, so leaks reported inside
  // libx265 do not fail the run.
  return "leak:libx265.so\n";
}

namespace {

using qvtest::TRGBAPicture;

// Display pixel (x, y) of a picture stored as `s` and shown with EXIF orientation o.
TRGBAPicture Oriented(const TRGBAPicture& s, int o) {
  // Orientations 5 to 8 transpose the picture, so the display width is the stored height: a 40 x
  // 24 source with o = 6 gives 24 x 40.
  const bool swap = o >= 5;
  // Copying keeps channels, maxval and a sample vector of the right length, because swapping width
  // and height leaves their product unchanged; the loop below overwrites every sample.
  TRGBAPicture d = s;
  d.width = swap ? s.height : s.width;
  d.height = swap ? s.width : s.height;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      int sx = x, sy = y;
      // Each case maps a display pixel back to a stored one; orientation 1 matches no case and
      // keeps sx = x, sy = y. For o = 6 and a 40 x 24 source, display (0, 0) takes stored (0, 23)
      // and display (23, 39) takes stored (39, 0).
      switch (o) {
        case 2:
          sx = s.width - 1 - x;
          break;
        case 3:
          sx = s.width - 1 - x, sy = s.height - 1 - y;
          break;
        case 4:
          sy = s.height - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = s.height - 1 - x;
          break;
        case 7:
          sx = s.width - 1 - y, sy = s.height - 1 - x;
          break;
        case 8:
          sx = s.width - 1 - y, sy = x;
          break;
      }
      for (int c = 0; c < s.channels; ++c) d.At(x, y, c) = s.At(sx, sy, c);
    }
  return d;
}

class HeifFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both codecs must encode and decode, since every test writes its own files with libheif;
    // otherwise the whole test is skipped rather than failed.
    if (!qvtest::HaveHeifEncoder(heif_compression_AV1) ||
        !qvtest::HaveHeifEncoder(heif_compression_HEVC))
      GTEST_SKIP() << "libheif lacks the x265 or libaom encoder";
  }
  // Describes image 0 without decoding; an exception from GetInfo is not caught here, so it fails
  // the calling test.
  static qv::TImageInfo Info(const std::vector<uint8_t>& file) {
    qv::TImageInfo info;
    qv::TReadOnlyMemoryStream s(file.data(), file.size());
    qv::THEIFFileFormatReader().GetInfo(s, 0, info);
    return info;
  }
};

TEST_F(HeifFormat, RotationAndMirroringAreAppliedOnceAndExifOrientationIsNotAppliedAgain) {
  const TRGBAPicture source = qvtest::MakeTestPicture(40, 24, false);
  for (int o = 1; o <= 8; ++o) {
    for (bool withExif : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(o) + (withExif ? " with EXIF" : ""));
      qvtest::THeifEncoding e;
      e.format = heif_compression_AV1;
      // Lossless 4:4:4 coding makes the reader and libheif agree exactly, so any pixel difference
      // comes from orientation handling alone.
      e.lossless = true;
      e.chroma = "444";
      e.orientation = static_cast<heif_orientation>(o);
      // Phones write the EXIF orientation too, describing the same turn as the boxes.
      if (withExif) e.exif = qvtest::ExifBlock(o);
      const std::vector<uint8_t> file = qvtest::EncodeWithLibheif(source, e);
      // The stored samples as libheif decodes them, turned here by the orientation's rule.
      const TRGBAPicture stored = qvtest::DecodeWithLibheif(file, true);
      // Confirms the reference is unturned: the stored width stays 40 for every orientation.
      ASSERT_EQ(stored.width, 40);
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, file, "avif");
      EXPECT_EQ(qvtest::MaxComposedDifference(g, Oriented(stored, o)), 0);
      const qv::TImageInfo info = Info(file);
      // For orientations 5 to 8 the description reports the displayed size, with width and height
      // swapped.
      EXPECT_EQ(info.Width, o >= 5 ? 24 : 40);
      EXPECT_EQ(info.Height, o >= 5 ? 40 : 24);
    }
  }
}

TEST_F(HeifFormat, PicturesReadAsLibheifDecodesThemWithDeepSamplesRounded) {
  struct Case {
    const char* name;
    heif_compression_format format;
    int bits;
    bool alpha;
    const char* chroma;
  };
  // libaom in Debian 12 only takes 10-bit pictures at 4:2:2.
  const Case cases[] = {
      {"HEIC 8", heif_compression_HEVC, 8, false, nullptr},
      {"HEIC 10", heif_compression_HEVC, 10, false, nullptr},
      {"HEIC 12", heif_compression_HEVC, 12, false, nullptr},
      {"HEIC 8 alpha", heif_compression_HEVC, 8, true, nullptr},
      {"HEIC 10 alpha", heif_compression_HEVC, 10, true, nullptr},
      {"AVIF 8", heif_compression_AV1, 8, false, nullptr},
      {"AVIF 10", heif_compression_AV1, 10, false, "422"},
      {"AVIF 12", heif_compression_AV1, 12, false, nullptr},
      {"AVIF 8 alpha", heif_compression_AV1, 8, true, nullptr},
      {"AVIF 12 alpha", heif_compression_AV1, 12, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::THeifEncoding e;
    e.format = c.format;
    e.chroma = c.chroma;
    const std::vector<uint8_t> file =
        qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(45, 30, c.alpha, (1 << c.bits) - 1), e);
    const TRGBAPicture reference = qvtest::DecodeWithLibheif(file);
    // Stops the case if the encoder changed the depth, since the expectations below depend on it.
    ASSERT_EQ(reference.maxval, (1 << c.bits) - 1);
    // Two backgrounds, so a picture whose alpha is composed over the wrong colour, or not composed
    // at all, fails at least once.
    for (qv::TRGB background : {qv::RGB(0, 0, 0), qv::RGB(30, 160, 250)}) {
      qv::TPixelGraphic g;
      g.BackgroundPixel = background;
      qvtest::LoadBytes(g, file);
      // Every case is read as 24-bit RGB, with deep samples reduced to 8 bits and alpha composed
      // away.
      EXPECT_EQ(g.BitCount(), 24);
      EXPECT_EQ(qvtest::MaxComposedDifference(g, reference, background), 0);
      if (c.alpha) {
        EXPECT_EQ(g.GetPixelColor(20, 0), background);  // the transparent band
      }
    }
    const qv::TImageInfo info = Info(file);
    EXPECT_EQ(info.Width, 45);
    EXPECT_EQ(info.Height, 30);
    // Bits per channel times channel count: 10 bits with alpha gives 40, 12 bits without alpha
    // gives 36.
    EXPECT_EQ(info.BitCount, c.bits * (c.alpha ? 4 : 3));
    const std::string codec = c.format == heif_compression_HEVC ? "HEVC" : "AV1";
    EXPECT_EQ(info.SubFormat,
              codec + ", " + std::to_string(c.bits) + " bit" + (c.alpha ? ", alpha" : ""));
    // The colour count is 2^(3 x bits), with alpha not counted: 2^24 is 16,777,216 shown as
    // "16.7M", 2^30 is 1,073,741,824 shown as "1073.7M", and 2^36 is 68,719,476,736 shown as
    // "68719.4M".
    EXPECT_EQ(info.Colors, c.bits == 8 ? "16.7M" : c.bits == 10 ? "1073.7M" : "68719.4M");
    EXPECT_EQ(info.ImageCount, 1);
  }
}

TEST_F(HeifFormat, MonochromePicturesReadAsGreys) {
  const TRGBAPicture colour = qvtest::MakeTestPicture(45, 30, false);
  TRGBAPicture grey = colour;
  // One channel makes EncodeWithLibheif write a monochrome image with a single Y plane.
  grey.channels = 1;
  grey.samples.clear();
  // Keeps the first of each pixel's three samples, the red one, as the grey value.
  for (size_t i = 0; i < colour.samples.size(); i += 3) grey.samples.push_back(colour.samples[i]);
  for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
    SCOPED_TRACE(format);
    qvtest::THeifEncoding e;
    e.format = format;
    const std::vector<uint8_t> file = qvtest::EncodeWithLibheif(grey, e);
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, file);
    // libheif decodes the grey file to RGB, so this checks values; the loop below checks that each
    // pixel has equal red, green and blue.
    EXPECT_EQ(qvtest::MaxComposedDifference(g, qvtest::DecodeWithLibheif(file)), 0);
    bool allGrey = true;
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) {
        const qv::TRGB c = g.GetPixelColor(x, y);
        allGrey =
            allGrey && qv::GetRValue(c) == qv::GetGValue(c) && qv::GetGValue(c) == qv::GetBValue(c);
      }
    EXPECT_TRUE(allGrey);
  }
}

TEST_F(HeifFormat, TheBrandNamesTheFormat) {
  qvtest::THeifEncoding hevc, av1;
  av1.format = heif_compression_AV1;
  const TRGBAPicture p = qvtest::MakeTestPicture(16, 16, false);
  std::vector<uint8_t> heic = qvtest::EncodeWithLibheif(p, hevc);
  std::vector<uint8_t> avif = qvtest::EncodeWithLibheif(p, av1);
  std::vector<uint8_t> mif1 = heic;
  // An ISO base media file begins with the ftyp box, whose 4-byte size and 4-byte type put the
  // major brand at bytes 8 to 11; setting it to mif1 leaves a generic HEIF file, which should go
  // to the "heif" reader.
  std::copy_n("mif1", 4, mif1.begin() + 8);
  struct Case {
    const std::vector<uint8_t>* file;
    const char* extension;
  };
  for (Case c : {Case{&heic, "heic"}, Case{&avif, "avif"}, Case{&mif1, "heif"}}) {
    SCOPED_TRACE(c.extension);
    // Found by content whatever the name says.
    qv::TReadOnlyMemoryStream s(c.file->data(), c.file->size());
    // The "jpg" name hint is wrong for every case, so the reader must be chosen by the brand.
    qv::TFileFormatReader* reader = qv::FindReader(s, "jpg");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Extension, c.extension);
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, *c.file, "bmp");
    EXPECT_EQ(g.Width(), 16);
  }
  const std::vector<std::string> names = {"High Efficiency Image File Format",
                                          "High Efficiency Image File Format (HEVC)",
                                          "AV1 Image File Format"};
  std::vector<std::string> listed;
  for (const auto& r : qv::ReaderList())
    if (r->Extension == "heif" || r->Extension == "heic" || r->Extension == "avif") {
      EXPECT_TRUE(r->Listed && r->HasSignature);
      listed.push_back(r->FormatName);
    }
  std::sort(listed.begin(), listed.end());
  // Sorted, "AV1 Image File Format" comes first and the shorter "High Efficiency Image File
  // Format" precedes its "(HEVC)" variant, hence the order 2, 0, 1.
  EXPECT_EQ(listed, (std::vector<std::string>{names[2], names[0], names[1]}));
  // A JPEG is not taken for one.
  std::vector<uint8_t> jpeg = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444.jpg"));
  qv::TReadOnlyMemoryStream s(jpeg.data(), jpeg.size());
  // The hint names HEIC but the content is JPEG, and the content decides.
  EXPECT_EQ(qv::FindReader(s, "heic")->FormatName, "JPEG (JFIF compliant)");
}

TEST_F(HeifFormat, DescriptionsDoNotDecodeThePicture) {
  qvtest::THeifEncoding e;
  std::vector<uint8_t> file = qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(45, 30, true), e);
  // Blank the coded picture data (the 'mdat' payload): the container still describes it.
  const std::string mdat = "mdat";
  // Finds the first "mdat" bytes; the box type follows its 4-byte size, so at + 4 is the start of
  // the payload, and everything from there to the end is zeroed.
  auto at = std::search(file.begin(), file.end(), mdat.begin(), mdat.end());
  ASSERT_NE(at, file.end());
  std::fill(at + 4, file.end(), 0);
  const qv::TImageInfo info = Info(file);
  EXPECT_EQ(info.Width, 45);
  EXPECT_EQ(info.SubFormat, "HEVC, 8 bit, alpha");
  EXPECT_EQ(info.Details, "");
  // Decoding the blanked data fails, so the description above came from the container alone.
  EXPECT_NE(qvtest::HeifReadError(file), "");
}

TEST_F(HeifFormat, AMissingDecoderIsNamed) {
  const std::vector<uint8_t> jpeg = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444.jpg"));
  const std::vector<uint8_t> file = qvtest::JpegCodedHeif(jpeg, 227, 149);
  // The check only holds where libheif has no JPEG decoder; everywhere else the test is skipped.
  if (heif_have_decoder_for_format(heif_compression_JPEG)) GTEST_SKIP() << "libheif reads JPEG";
  EXPECT_EQ(qvtest::HeifReadError(file), "HEIF: Unsupported Compression: JPEG (Unsupported codec)");
  // Describing gives the same text as reading.
  EXPECT_EQ(qvtest::HeifInfoError(file), "HEIF: Unsupported Compression: JPEG (Unsupported codec)");
}

TEST_F(HeifFormat, IndicesAndPicturesOverTheImageLimitAreRefused) {
  qvtest::THeifEncoding e;
  const std::vector<uint8_t> file =
      qvtest::EncodeWithLibheif(qvtest::MakeTestPicture(40, 24, false), e);
  // The file holds one image, so index 1 is past the end; reading and describing word the refusal
  // differently.
  EXPECT_EQ(qvtest::HeifReadError(file, 1), "HEIF: Index invalid");
  EXPECT_EQ(qvtest::HeifInfoError(file, 1), "HEIF: Invalid value for Index");
  {
    // 40 * 24 * 3 is 2880, so this limit is one below what the 24-bit picture needs; once the
    // block ends the limit no longer applies, as the last check shows.
    qvtest::TImageLimit limit(40 * 24 * 3 - 1);
    EXPECT_EQ(qvtest::HeifReadError(file), "HEIF: Invalid size of 40 x 24 x 24 bit");
    EXPECT_EQ(qvtest::HeifInfoError(file), "");  // describing allocates no picture
  }
  EXPECT_EQ(qvtest::HeifReadError(file), "");
}

TEST_F(HeifFormat, ProgressRunsToTheEndAndAnAbortKeepsTheRowsSoFar) {
  qvtest::THeifEncoding e;
  const TRGBAPicture picture = qvtest::MakeTestPicture(64, 100, false);
  const std::vector<uint8_t> file = qvtest::EncodeWithLibheif(picture, e);
  qv::TPixelGraphic whole;
  std::vector<int> steps;
  // max is 100, the picture height, so the steps count rows.
  whole.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool&) {
    EXPECT_EQ(max, 100);
    steps.push_back(step);
  };
  qvtest::LoadBytes(whole, file);
  // More than ten calls shows that progress is reported during the decode, not only at its end.
  ASSERT_GT(steps.size(), 10u);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
  EXPECT_EQ(steps.back(), 100);

  qv::TPixelGraphic cut;
  cut.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t, bool& abort) {
    // Asks to stop once progress reaches 75 of the 100 rows.
    abort = step >= 75;
  };
  qvtest::LoadBytes(cut, file);  // an abort is not an error
  // The graphic keeps its full height after an abort.
  ASSERT_EQ(cut.Height(), 100);
  EXPECT_EQ(cut.GetPixelColor(10, 10), whole.GetPixelColor(10, 10));
  // The last row was never filled and stays zero, while row 10 above matches the complete load.
  for (int x = 0; x < 64; ++x) ASSERT_EQ(cut.GetPixelColor(x, 99), 0u);
}

}  // namespace
