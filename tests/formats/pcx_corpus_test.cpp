// PCX files from elsewhere: the public corpus, and every layout ImageMagick and netpbm write,
// read back with the pixels they were made from.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "pnm_peer_tools.h"

using namespace qv;
using qvpeer::Pixels;

namespace {

// Maps a file name to its place in the corpus.
std::string Pcx(const std::string& f) {
  return qvtest::CorpusPath("pillow/pcx/" + f);
}

// Every test in this fixture is skipped when the corpus is not available.
class PcxCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  }
};

TEST_F(PcxCorpus, WindowWithOriginGivesBlackAndWhite) {
  TPixelGraphic g;
  g.LoadFromFile(Pcx("pil184.pcx"));
  EXPECT_EQ(g.Width(), 447);
  EXPECT_EQ(g.Height(), 144);
  EXPECT_EQ(g.PaletteIdent(), pBlackWhite);
  int white = 0;
  // Counts pixels with index 1. The bounds below require at least one pixel of each colour, so the
  // picture is neither blank nor all white.
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) white += g.GetPixel(x, y) == 1;
  EXPECT_GT(white, 0);
  EXPECT_LT(white, 447 * 144);
}

// A 1-pixel file, so the whole layout check rests on the one index.
TEST_F(PcxCorpus, FourPlanePixelIsIndexThree) {
  TPixelGraphic g;
  g.LoadFromFile(Pcx("p_4_planes.pcx"));
  ASSERT_EQ(g.Width(), 1);
  EXPECT_EQ(g.BitCount(), 4);
  EXPECT_EQ(g.GetPixel(0, 0), 3u);
}

TEST_F(PcxCorpus, OddStrideLoadsWithItsSize) {
  TPixelGraphic g;
  g.LoadFromFile(Pcx("odd_stride.pcx"));
  EXPECT_EQ(g.Width(), 371);
  EXPECT_EQ(g.Height(), 150);
  EXPECT_EQ(g.BitCount(), 8);
}

// Both tools must be installed or the test is skipped. The pixels this library loads must equal
// those pcxtoppm decodes from the same file.
TEST_F(PcxCorpus, MatchesNetpbmOnTheValidFiles) {
  if (!qvpeer::HaveTool("/usr/bin/pcxtoppm") || !qvpeer::HaveTool("/usr/bin/convert"))
    GTEST_SKIP() << "netpbm or ImageMagick missing";
  for (const char* f : {"pil184.pcx", "odd_stride.pcx", "p_4_planes.pcx"}) {
    Pixels peer = qvpeer::NetpbmPixels({"/usr/bin/pcxtoppm", Pcx(f)});
    ASSERT_GT(peer.width, 0) << f;
    EXPECT_TRUE(qvpeer::LoadPixels(Pcx(f)) == peer) << f;
  }
}

// These three files are recognised as PCX but refused by the reader. The fuzz file below fails the
// signature check, so it gets the unknown-format exception instead.
TEST_F(PcxCorpus, OverrunFilesAreRefusedWithAPcxMessage) {
  for (const char* f : {"01r_00.pcx", "pcx_overrun.bin", "pcx_overrun2.bin"}) {
    TPixelGraphic g;
    try {
      g.LoadFromFile(Pcx(f));
      ADD_FAILURE() << f << " loaded";
    } catch (const EPGPCXFileFormatReader& e) {
      EXPECT_STREQ(e.what(), "PCX: Unknown subformat") << f;
    }
  }
  TPixelGraphic g;
  EXPECT_THROW(g.LoadFromFile(Pcx("ossfuzz-4836216264589312.pcx")), EPGUnknownFileFormat);
}

// Each peer command writes a PCX file from a picture with the given number of colours.
struct Peer {
  const char* name;
  std::vector<std::string> argv;
  int colors;
  bool readable;
};

TEST(PcxPeers, EveryLayoutThePeersWriteReadsWithTheSourcePixels) {
  if (!qvpeer::HaveTool("/usr/bin/ppmtopcx") || !qvpeer::HaveTool("/usr/bin/convert"))
    GTEST_SKIP() << "netpbm or ImageMagick missing";
  const std::vector<Peer> peers = {
      {"ImageMagick 24-bit", {"/usr/bin/convert", "IN", "OUT"}, 0, true},
      {"ImageMagick 8-bit", {"/usr/bin/convert", "IN", "-type", "palette", "OUT"}, 200, true},
      {"netpbm 24-bit", {"/usr/bin/ppmtopcx", "-24bit", "IN"}, 0, true},
      {"netpbm 8-bit", {"/usr/bin/ppmtopcx", "-8bit", "IN"}, 200, true},
      {"netpbm 8-bit, few colours", {"/usr/bin/ppmtopcx", "-8bit", "IN"}, 9, true},
      {"netpbm 16-colour planes", {"/usr/bin/ppmtopcx", "IN"}, 12, true},
      {"netpbm 1-bit", {"/usr/bin/ppmtopcx", "-packed", "IN"}, 2, true},
      {"netpbm packed 4-bit", {"/usr/bin/ppmtopcx", "-packed", "IN"}, 12, false},
  };
  std::string dir = qvtest::TempDir();
  // At width 37 the lines need padding bits and bytes. At width 64 they fill whole bytes at every
  // depth.
  for (int width : {37, 64}) {
    for (const Peer& p : peers) {
      Pixels source = qvpeer::Pattern(width, 23, p.colors);
      qvtest::WriteFileBytes(dir + "/in.ppm", qvpeer::EncodeP6(source));
      ASSERT_TRUE(qvpeer::RunPeer(p.argv, dir + "/in.ppm", dir + "/out.pcx")) << p.name;
      // The packed 4-bit layout has one plane of 4 bits per pixel, which the reader refuses.
      if (!p.readable) {
        TPixelGraphic g;
        EXPECT_THROW(g.LoadFromFile(dir + "/out.pcx"), EPGPCXFileFormatReader) << p.name;
        continue;
      }
      // Pixels loaded from each peer's file must equal the pattern the file was made from.
      EXPECT_TRUE(qvpeer::LoadPixels(dir + "/out.pcx") == source) << p.name << " width " << width;
    }
  }
}

}  // namespace
