// Portable anymaps from the public corpus: text and raw twins of one picture, the reference
// renderings, and the files the reader refuses.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/formats/file_format.h"
#include "pnm_peer_tools.h"

using namespace qv;
using qvpeer::Pixels;

namespace {

class PnmCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  }
};

// Builds a path inside the corpus's pillow/pnm folder.
std::string Pillow(const std::string& f) {
  return qvtest::CorpusPath("pillow/pnm/" + f);
}

// Returns the message of a PBM/PGM/PPM reader error, or "loaded" when the file reads; other
// exception types propagate to the test.
std::string ErrorOf(const std::string& file) {
  TPixelGraphic g;
  try {
    g.LoadFromFile(file);
  } catch (const EPGPxMFileFormatReader& e) {
    return e.what();
  }
  return "loaded";
}

// Each text file must give exactly the pixels of its raw twin, and the width 128 checks that the
// header was read.
TEST_F(PnmCorpus, TextAndRawTwinsDecodeAlike) {
  const std::vector<std::pair<std::string, std::string>> twins = {
      {"hopper_1bit_plain.pbm", "hopper_1bit.pbm"},  // digits without separators
      {"hopper_8bit_plain.pgm", "hopper_8bit.pgm"},
      {"hopper_8bit_plain.ppm", "hopper_8bit.ppm"},
  };
  for (const auto& [a, b] : twins) {
    Pixels pa = qvpeer::LoadPixels(Pillow(a));
    EXPECT_EQ(pa.width, 128) << a;
    EXPECT_TRUE(pa == qvpeer::LoadPixels(Pillow(b))) << a << " vs " << b;
  }
}

TEST_F(PnmCorpus, SixteenBitTextGraymapScalesToTheRawEightBitTwin) {
  // Levels v * 257 scale back to v exactly.
  EXPECT_TRUE(qvpeer::LoadPixels(Pillow("hopper_16bit_plain.pgm")) ==
              qvpeer::LoadPixels(Pillow("hopper_8bit.pgm")));
}

TEST_F(PnmCorpus, RawFilesAboveEightBitsAndBrokenHeadersAreRefused) {
  // Raw data above eight bits and a negative size both yield the same unsupported-subformat
  // message.
  for (const char* f : {"hopper_16bit.pgm", "16_bit_binary.pgm", "negative_size.ppm"})
    EXPECT_EQ(ErrorOf(Pillow(f)), "PBM, PGM, PPM: Not supported subformat") << f;
  EXPECT_EQ(ErrorOf(qvtest::CorpusPath("libtiff/rgb-3c-16b.ppm")),
            "PBM, PGM, PPM: Not supported subformat");
}

TEST_F(PnmCorpus, RawBitmapsMatchTheirReferences) {
  // The reference PNGs are decoded through ImageMagick, so the test is skipped without it.
  if (!qvpeer::HaveTool("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick missing";
  for (const char* f : {"issue-794.pbm", "narrow.pbm"}) {
    std::string file = qvtest::CorpusPath(std::string("image-rs/pnm/") + f);
    std::string ref = qvtest::CorpusPath(std::string("image-rs/pnm/reference/") + f + ".png");
    Pixels expected = qvpeer::MagickPixels(ref);
    ASSERT_GT(expected.width, 0) << ref;
    EXPECT_TRUE(qvpeer::LoadPixels(file) == expected) << f;
  }
  Pixels bits = qvpeer::LoadPixels(Pillow("hopper_1bit.pbm"));
  // The same raw bitmap must also read identically here and in ImageMagick.
  EXPECT_TRUE(bits == qvpeer::MagickPixels(Pillow("hopper_1bit.pbm")));
}

TEST_F(PnmCorpus, LibtiffReferencesMatchImageMagick) {
  if (!qvpeer::HaveTool("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick missing";
  for (const char* f : {"minisblack-1c-8b.pgm", "miniswhite-1c-1b.pbm", "rgb-3c-8b.ppm"}) {
    std::string file = qvtest::CorpusPath(std::string("libtiff/") + f);
    Pixels ours = qvpeer::LoadPixels(file);
    // All three libtiff files are expected to be 157 pixels wide.
    EXPECT_EQ(ours.width, 157) << f;
    EXPECT_TRUE(ours == qvpeer::MagickPixels(file)) << f;
  }
}

TEST_F(PnmCorpus, InfoOfACommentedRawPixelmap) {
  TFileInfo info;
  ASSERT_TRUE(GetFileInfo(Pillow("hopper.pnm"), 0, info));
  // hopper.pnm carries comments in its header; the expected info shows they do not disturb format,
  // subformat, width or depth.
  EXPECT_EQ(info.FormatName, "Portable Pixelmap");
  EXPECT_EQ(info.Info.SubFormat, "Binary");
  EXPECT_EQ(info.Info.Width, 128);
  EXPECT_EQ(info.Info.BitCount, 24);
}

}  // namespace
