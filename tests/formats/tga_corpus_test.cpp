// Targa files from the public corpus against their reference renderings, and the broken ones.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "pnm_peer_tools.h"

using namespace qv;
using qvpeer::Pixels;

namespace {

// Every test here is skipped when the corpus is absent; whether convert exists is only recorded,
// so tests that need reference renderings can skip themselves while the others still run.
class TgaCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
    magick_ = qvpeer::HaveTool("/usr/bin/convert");
  }
  bool magick_ = false;
};

// Both helpers map a file name into their own corpus subtree; Pillow names may carry a
// subdirectory such as "common/".
std::string ImageRs(const std::string& f) {
  return qvtest::CorpusPath("image-rs/tga/" + f);
}
std::string Pillow(const std::string& f) {
  return qvtest::CorpusPath("pillow/tga/" + f);
}

// Only the Targa reader exception is caught and turned into its message; a successful load returns
// "loaded", and any other exception escapes and fails the calling test.
std::string ErrorOf(const std::string& file) {
  TPixelGraphic g;
  try {
    g.LoadFromFile(file);
  } catch (const EPGTGAFileFormatReader& e) {
    return e.what();
  }
  return "loaded";
}

// Five bits a channel are widened by a shift of three, so only the top five bits can match a
// reference that widened them another way.
Pixels TopFiveBits(Pixels p) {
  // Clears the low three bits of every channel byte, e.g. a channel of 255 becomes 248 while 0x80
  // stays 0x80.
  for (TRGB& c : p.colors) c &= 0xF8F8F8;
  return p;
}

TEST_F(TgaCorpus, FilesMatchTheirReferences) {
  if (!magick_) GTEST_SKIP() << "ImageMagick missing";
  std::vector<std::pair<std::string, std::string>> pairs;
  // Each image-rs file is paired with its PNG under reference/, named by appending ".png" to the
  // whole file name.
  for (const char* f : {"utc24.tga", "ctc24.tga", "utc32.tga", "ubw8.tga", "cbw8.tga",
                        "top_left.tga", "top_right.tga", "bottom_left.tga", "bottom_right.tga"})
    pairs.push_back({ImageRs(f), ImageRs(std::string("reference/") + f + ".png")});
  // The 16 Pillow files, four modes by two origins by two compressions, share one PNG per mode, so
  // neither origin nor compression may change the decoded pixels.
  for (const char* mode : {"l", "p", "rgb", "rgba"})
    for (const char* origin : {"bl", "tl"})
      for (const char* compression : {"raw", "rle"})
        pairs.push_back({Pillow(std::string("common/200x32_") + mode + "_" + origin + "_" +
                                compression + ".tga"),
                         Pillow(std::string("common/200x32_") + mode + ".png")});
  for (const char* f :
       {"1x1_l_bl_raw.tga", "1x1_l_bl_rle.tga", "1x1_l_tl_raw.tga", "1x1_l_tl_rle.tga"})
    pairs.push_back({Pillow(std::string("common/") + f), Pillow("common/1x1_l.png")});
  pairs.push_back({Pillow("cross_scan_line.tga"), Pillow("cross_scan_line.png")});
  pairs.push_back({Pillow("200x32_p_bl_raw_origin.tga"), Pillow("common/200x32_p.png")});
  for (const auto& [file, ref] : pairs) {
    Pixels expected = qvpeer::MagickPixels(ref);
    // A failed conversion would give an empty reference, so its width is checked before comparing.
    ASSERT_GT(expected.width, 0) << ref;
    EXPECT_TRUE(qvpeer::LoadPixels(file) == expected) << file;
  }
}

TEST_F(TgaCorpus, SixteenBitColoursMatchInTheirTopFiveBits) {
  if (!magick_) GTEST_SKIP() << "ImageMagick missing";
  const std::pair<std::string, std::string> pairs[] = {
      {ImageRs("b5-attrib.tga"), ImageRs("reference/b5-attrib.tga.png")},
      {ImageRs("b5-noattrib.tga"), ImageRs("reference/b5-noattrib.tga.png")},
      {ImageRs("b5-unused-cmap.tga"), ImageRs("reference/b5-unused-cmap.tga.png")},
      {Pillow("p_16.tga"), Pillow("p_16.png")},
  };
  for (const auto& [file, ref] : pairs) {
    Pixels ours = qvpeer::LoadPixels(file);
    // Our own decoding is first checked to have no low bits set; only then are both sides
    // compared, with the reference masked.
    EXPECT_TRUE(ours == TopFiveBits(ours)) << file << ": low bits set";
    EXPECT_TRUE(ours == TopFiveBits(qvpeer::MagickPixels(ref))) << file;
  }
}

TEST_F(TgaCorpus, CompressedAndUncompressedTwinsAgree) {
  // Uncompressed and run-length twins must decode alike, and the map must come through as 256
  // entries at 8 bits; this test needs no ImageMagick.
  EXPECT_TRUE(qvpeer::LoadPixels(ImageRs("ucm8.tga")) == qvpeer::LoadPixels(ImageRs("ccm8.tga")));
  TPixelGraphic g;
  g.LoadFromFile(ImageRs("ucm8.tga"));
  EXPECT_EQ(g.PaletteCount(), 256);
  EXPECT_EQ(g.BitCount(), 8);
}

TEST_F(TgaCorpus, RightToLeftOriginsMirrorThePicture) {
  Pixels plain = qvpeer::LoadPixels(Pillow("rgb32rle.tga"));
  ASSERT_EQ(plain.width, 199);
  Pixels topRight = qvpeer::LoadPixels(Pillow("rgb32rle_top_right.tga"));
  Pixels bottomRight = qvpeer::LoadPixels(Pillow("rgb32rle_bottom_right.tga"));
  // Pixels are row-major with width 199, so this is column 90 of row 90; the two right-origin
  // files differ in vertical order, and the colours there tell them apart.
  EXPECT_EQ(topRight.colors[90 * 199 + 90], RGB(0, 0, 0));
  EXPECT_EQ(bottomRight.colors[90 * 199 + 90], RGB(0, 255, 0));
  // The same pixel data under descriptor 16 gives the mirror image of descriptor 0.
  TPixelGraphic g;
  g.LoadFromFile(Pillow("rgb32rle_bottom_right.tga"));
  g.FlipHorizontal();
  EXPECT_TRUE(qvpeer::PixelsOf(g) == plain);
}

TEST_F(TgaCorpus, ImageIdAndColourMapOffsetsAreHonoured) {
  TPixelGraphic g;
  g.LoadFromFile(Pillow("tga_id_field.tga"));
  EXPECT_EQ(g.Width(), 100);
  EXPECT_EQ(g.Height(), 100);
  // First entry index 39 of 72: the palette starts at the file's entry 39.
  g.LoadFromFile(ImageRs("cmap_offset.tga"));
  EXPECT_EQ(g.Width(), 12);
  // 72 map entries with a first entry of 39 leave 33 palette entries.
  EXPECT_EQ(g.PaletteCount(), 72 - 39);
}

TEST_F(TgaCorpus, BrokenFilesAreRefusedWithTheirMessage) {
  // Each broken file must fail with its exact Targa reader message, not merely throw.
  EXPECT_EQ(ErrorOf(Pillow("cross_scan_line_truncated.tga")), "TGA: Unexpected end of file");
  EXPECT_EQ(ErrorOf(Pillow("p_8.tga")), "TGA: Not supported subformat");
  EXPECT_EQ(ErrorOf(ImageRs("b5-cmap.tga")), "TGA: Not supported subformat");
}

TEST_F(TgaCorpus, GreyAndAlphaFilesLoadAsSixteenBitColour) {
  // Sixteen bits a pixel are always five-bit colour channels, whatever the image type says.
  for (const char* f : {"la.tga", "common/200x32_la_bl_raw.tga", "common/200x32_la_tl_rle.tga"}) {
    TPixelGraphic g;
    g.LoadFromFile(Pillow(f));
    // The 16-bit files come back as 24-bit pixels, and the mask check confirms only the top five
    // bits of each channel are set.
    EXPECT_EQ(g.BitCount(), 24) << f;
    Pixels p = qvpeer::PixelsOf(g);
    EXPECT_TRUE(p == TopFiveBits(p)) << f;
  }
}

}  // namespace
