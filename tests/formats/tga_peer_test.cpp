// Targa across tools: every variant ImageMagick and netpbm write reads here with the source
// pixels, and every file written here reads in both of them with the same pixels.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "pnm_peer_tools.h"

using namespace qv;
using qvpeer::Pixels;

namespace {

// Every test needs all five tools, so one missing tool skips the whole fixture; each test then
// works in a fresh temporary directory.
class TgaPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/convert", "/usr/bin/ppmtotga", "/usr/bin/pamtotga",
                             "/usr/bin/tgatoppm", "/usr/bin/ppmtopgm"})
      if (!qvpeer::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
    dir_ = qvtest::TempDir();
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// One way of producing a Targa file from the source PPM, with the header bytes the result must
// carry.
struct Variant {
  const char* name;
  std::vector<std::vector<std::string>> steps;  // each reads IN and writes OUT
  // colors and grey shape the source pattern to suit the variant, such as 200 for colour-mapped
  // output and true for grey output.
  int colors;
  bool grey;
  // Expected header byte 2 (image type) and byte 16 (pixel depth).
  int imageType, depth;
};

TEST_F(TgaPeers, EveryVariantThePeersWriteReadsWithTheSourcePixels) {
  using Argv = std::vector<std::string>;
  const Argv im = {"/usr/bin/convert", "IN", "-orient", "TopLeft"};
  // Builds a convert command line: the top-left orientation, the variant's options, then an OUT
  // name with the tga: prefix so the output format does not depend on an extension.
  auto magick = [&](Argv extra) {
    Argv a = im;
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back("tga:OUT");
    return a;
  };
  // A first step for the 32-bit netpbm variants: convert adds an alpha channel and writes PAM,
  // which pamtotga then reads.
  const Argv pam = {"/usr/bin/convert", "IN", "-alpha", "set", "pam:OUT"};
  // This ImageMagick writes correct Targa files only for a top-left orientation.
  const std::vector<Variant> variants = {
      {"ImageMagick 24-bit", {magick({})}, 0, false, 2, 24},
      {"ImageMagick 24-bit run-length", {magick({"-compress", "RLE"})}, 0, false, 10, 24},
      {"ImageMagick 32-bit", {magick({"-alpha", "set"})}, 0, false, 2, 32},
      {"ImageMagick 32-bit run-length",
       {magick({"-alpha", "set", "-compress", "RLE"})},
       0,
       false,
       10,
       32},
      {"ImageMagick colour-mapped", {magick({"-type", "palette"})}, 200, false, 1, 8},
      {"ImageMagick colour-mapped run-length",
       {magick({"-type", "palette", "-compress", "RLE"})},
       200,
       false,
       9,
       8},
      {"ImageMagick grey", {magick({"-type", "grayscale"})}, 0, true, 3, 8},
      {"ImageMagick grey run-length",
       {magick({"-type", "grayscale", "-compress", "RLE"})},
       0,
       true,
       11,
       8},
      {"netpbm 24-bit run-length", {{"/usr/bin/ppmtotga", "-rgb", "IN"}}, 0, false, 10, 24},
      {"netpbm 24-bit", {{"/usr/bin/ppmtotga", "-rgb", "-norle", "IN"}}, 0, false, 2, 24},
      {"netpbm colour-mapped run-length", {{"/usr/bin/ppmtotga", "-cmap", "IN"}}, 200, false, 9, 8},
      {"netpbm colour-mapped", {{"/usr/bin/ppmtotga", "-cmap", "-norle", "IN"}}, 200, false, 1, 8},
      {"netpbm grey run-length",
       {{"/usr/bin/ppmtopgm", "IN"}, {"/usr/bin/ppmtotga", "-mono", "IN"}},
       0,
       true,
       11,
       8},
      {"netpbm grey",
       {{"/usr/bin/ppmtopgm", "IN"}, {"/usr/bin/ppmtotga", "-mono", "-norle", "IN"}},
       0,
       true,
       3,
       8},
      {"netpbm 32-bit", {pam, {"/usr/bin/pamtotga", "-rgb", "-norle", "IN"}}, 0, false, 2, 32},
      {"netpbm 32-bit run-length", {pam, {"/usr/bin/pamtotga", "-rgb", "IN"}}, 0, false, 10, 32},
  };
  // Width 300 is longer than one run-length packet of 128 pixels, so packets must be split within
  // a row; 57 fits in one.
  for (int width : {57, 300}) {
    for (const Variant& v : variants) {
      Pixels source = qvpeer::Pattern(width, 17, v.colors, v.grey);
      std::string in = Path("source.ppm");
      // The source is written fresh for every variant because the pattern depends on the variant's
      // colour count and grey flag.
      qvtest::WriteFileBytes(in, qvpeer::EncodeP6(source));
      // Each step reads the previous step's output, so the netpbm grey variants go through
      // ppmtopgm before ppmtotga.
      for (size_t i = 0; i < v.steps.size(); ++i) {
        std::string out = Path("step" + std::to_string(i));
        ASSERT_TRUE(qvpeer::RunPeer(v.steps[i], in, out)) << v.name << " step " << i;
        in = out;
      }
      auto bytes = qvtest::ReadFileBytes(in);
      ASSERT_GE(bytes.size(), 18u) << v.name;
      // Byte 2 of the header is the image type and byte 16 the pixel depth, so these prove the
      // peer wrote the intended variant.
      EXPECT_EQ(bytes[2], v.imageType) << v.name;
      EXPECT_EQ(bytes[16], v.depth) << v.name;
      std::string file = Path("peer.tga");
      // The step outputs carry no .tga name, and the loader chooses the reader by extension, so
      // the bytes are copied to peer.tga first.
      qvtest::WriteFileBytes(file, bytes);
      EXPECT_TRUE(qvpeer::LoadPixels(file) == source) << v.name << " width " << width;
    }
  }
}

// netpbm's small colour map stores 15-bit entries, which this reader refuses.
TEST_F(TgaPeers, FifteenBitColourMapsFromNetpbmAreRefused) {
  // The source uses the same 200-colour pattern as the colour-mapped variants.
  qvtest::WriteFileBytes(Path("s.ppm"), qvpeer::EncodeP6(qvpeer::Pattern(45, 12, 200)));
  ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/pamtotga", "-cmap16", "-norle", "IN"}, Path("s.ppm"),
                              Path("m.tga")));
  auto bytes = qvtest::ReadFileBytes(Path("m.tga"));
  ASSERT_GE(bytes.size(), 18u);
  ASSERT_EQ(bytes[7], 15);  // map entry size
  TPixelGraphic g;
  // FAIL is reached only if the load succeeds; the catch then checks that the message names the
  // unsupported subformat.
  try {
    g.LoadFromFile(Path("m.tga"));
    FAIL() << "a 15-bit colour map loaded";
  } catch (const EPGTGAFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TGA: Not supported subformat");
  }
}

// Without a top-left orientation this ImageMagick stores the top row first but marks the file
// as bottom-up; netpbm and this reader both follow the mark.
TEST_F(TgaPeers, UnmarkedImageMagickFilesReadAsNetpbmReadsThem) {
  qvtest::WriteFileBytes(Path("s.ppm"), qvpeer::EncodeP6(qvpeer::Pattern(20, 9, 0)));
  ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/convert", "IN", "tga:OUT"}, Path("s.ppm"), Path("m.tga")));
  // tgatoppm's reading of the file is the reference; the width check guards against an empty
  // result.
  Pixels netpbm = qvpeer::NetpbmPixels({"/usr/bin/tgatoppm", Path("m.tga")});
  ASSERT_EQ(netpbm.width, 20);
  EXPECT_TRUE(qvpeer::LoadPixels(Path("m.tga")) == netpbm);
}

TEST_F(TgaPeers, FilesWrittenHereReadIdenticallyInBothPeers) {
  // Number 2 makes an 8-bit colour-mapped image with its own 150-entry palette, and 3 a 24-bit
  // one.
  for (int bitCountNum : {2, 3}) {
    TPixelGraphic g;
    g.SetSize(61, 23, bitCountNum);
    if (bitCountNum == 2) {
      g.SetPaletteCount(150);
      for (int i = 0; i < 150; ++i) g.SetPaletteEntry(i, RGB(i, 255 - i, (i * 37) & 255));
    }
    qvtest::FillPattern(g, 4);
    std::string file = Path("ours.tga");
    g.SaveToFile(file);
    // The expected pixels come from the graphic itself, so both peers must reproduce exactly what
    // was saved.
    Pixels expected = qvpeer::PixelsOf(g);
    // The file says bottom-up; this ImageMagick applies that only when asked to.
    EXPECT_TRUE(qvpeer::MagickPixels(file, true) == expected) << bitCountNum << " in ImageMagick";
    EXPECT_TRUE(qvpeer::NetpbmPixels({"/usr/bin/tgatoppm", file}) == expected)
        << bitCountNum << " in netpbm";
  }
}

}  // namespace
