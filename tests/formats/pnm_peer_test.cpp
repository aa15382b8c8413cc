// Portable anymaps across tools: every variant ImageMagick and netpbm write reads here with
// the source pixels, and every file written here reads in both of them with the same pixels.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/formats/pnm_format.h"
#include "pnm_peer_tools.h"

using namespace qv;
using qvpeer::Pixels;

namespace {

class PnmPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test runs external tools, so a missing tool skips the test instead of failing it.
    for (const char* tool : {"/usr/bin/convert", "/usr/bin/pnmtoplainpnm", "/usr/bin/pamdepth",
                             "/usr/bin/pnmtopng", "/usr/bin/ppmtopgm"})
      if (!qvpeer::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
    dir_ = qvtest::TempDir();
  }
  // The last test changes the global PxMWriteBinary; resetting it keeps later tests on text
  // output.
  void TearDown() override { PxMWriteBinary = false; }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

struct Variant {
  const char* name;
  std::vector<std::vector<std::string>> steps;  // each step reads IN and writes OUT
  // 2 for bitmaps; 16 makes the source quantised to levels a maximum of 15 keeps exactly.
  int colors;
  bool grey;
  // Expected first two bytes of the final file; nullptr skips the signature check.
  const char* magic;
};

// The source picture is written as a raw pixelmap; each step's output feeds the next.
TEST_F(PnmPeers, EveryVariantThePeersWriteReadsWithTheSourcePixels) {
  const std::vector<std::string> im = {"/usr/bin/convert", "IN"};
  // Builds a convert argument list: the tool and IN, the extra options, then the output, where a
  // prefix such as "ppm:" selects ImageMagick's output format.
  auto magick = [&](std::vector<std::string> extra, const std::string& out) {
    std::vector<std::string> argv = im;
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(out);
    return argv;
  };
  const std::vector<Variant> variants = {
      {"ImageMagick P6", {magick({}, "ppm:OUT")}, 0, false, "P6"},
      {"ImageMagick P3", {magick({"-compress", "none"}, "ppm:OUT")}, 0, false, "P3"},
      {"ImageMagick P5", {magick({"-colorspace", "gray"}, "pgm:OUT")}, 0, true, "P5"},
      {"ImageMagick P2", {magick({"-compress", "none"}, "pgm:OUT")}, 0, true, "P2"},
      {"ImageMagick P4", {magick({}, "pbm:OUT")}, 2, false, "P4"},
      {"ImageMagick P1", {magick({"-compress", "none"}, "pbm:OUT")}, 2, false, "P1"},
      {"netpbm P3", {{"/usr/bin/pnmtoplainpnm", "IN"}}, 0, false, "P3"},
      {"netpbm P5", {{"/usr/bin/ppmtopgm", "IN"}}, 0, true, "P5"},
      {"netpbm P2", {{"/usr/bin/ppmtopgm", "IN"}, {"/usr/bin/pnmtoplainpnm", "IN"}}, 0, true, "P2"},
      {"netpbm P4",
       {{"/usr/bin/ppmtopgm", "IN"}, {"/usr/bin/pgmtopbm", "-threshold", "IN"}},
       2,
       false,
       "P4"},
      {"netpbm P6 maximum 15", {{"/usr/bin/pamdepth", "15", "IN"}}, 16, false, nullptr},
      {"netpbm P3 maximum 65535",
       {{"/usr/bin/pamdepth", "65535", "IN"}, {"/usr/bin/pnmtoplainpnm", "IN"}},
       0,
       false,
       "P3"},
      {"netpbm P2 maximum 15",
       {{"/usr/bin/ppmtopgm", "IN"},
        {"/usr/bin/pamdepth", "15", "IN"},
        {"/usr/bin/pnmtoplainpnm", "IN"}},
       16,
       true,
       "P2"},
  };
  for (const Variant& v : variants) {
    // Levels that survive a smaller maximum unchanged: multiples of 17 for 15.
    Pixels source = qvpeer::Pattern(41, 13, v.colors, v.grey);
    // A maximum of 15 keeps multiples of 17 exactly, since 255 / 15 = 17; 200 becomes 11 * 17 =
    // 187.
    if (v.colors == 16)
      for (TRGB& c : source.colors)
        c = RGB(GetRValue(c) / 17 * 17, GetGValue(c) / 17 * 17, GetBValue(c) / 17 * 17);
    std::string in = Path("source.ppm");
    qvtest::WriteFileBytes(in, qvpeer::EncodeP6(source));
    for (size_t i = 0; i < v.steps.size(); ++i) {
      std::string out = Path("step" + std::to_string(i) + ".pnm");
      ASSERT_TRUE(qvpeer::RunPeer(v.steps[i], in, out)) << v.name << " step " << i;
      in = out;
    }
    auto bytes = qvtest::ReadFileBytes(in);
    if (v.magic) {
      ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 2), v.magic) << v.name;
    }
    // A reader error is reported with the variant's name and the loop goes on to the next variant.
    try {
      EXPECT_TRUE(qvpeer::LoadPixels(in) == source) << v.name;
    } catch (const EPGPxMFileFormatReader& e) {
      ADD_FAILURE() << v.name << ": " << e.what();
    }
  }
}

// netpbm writes text bitmaps without blanks between the digits; they read pixel for pixel like
// the raw bitmap they were made from.
TEST_F(PnmPeers, NetpbmTextBitmapsReadLikeTheirRawTwins) {
  qvtest::WriteFileBytes(Path("s.ppm"), qvpeer::EncodeP6(qvpeer::Pattern(41, 3, 2)));
  ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/ppmtopgm", "IN"}, Path("s.ppm"), Path("a.pgm")));
  // -threshold turns the grey picture into black and white for the raw bitmap.
  ASSERT_TRUE(
      qvpeer::RunPeer({"/usr/bin/pgmtopbm", "-threshold", "IN"}, Path("a.pgm"), Path("b.pbm")));
  ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/pnmtoplainpnm", "IN"}, Path("b.pbm"), Path("c.pbm")));
  auto text = qvtest::ReadFileBytes(Path("c.pbm"));
  ASSERT_EQ(std::string(text.begin(), text.begin() + 2), "P1");
  std::string raster(text.begin(), text.end());
  // Assumes a header of "P1", a newline, width and height, and a newline; the search starts past
  // "P1" to find the newline after the dimensions.
  raster = raster.substr(raster.find('\n', 3) + 1);  // after "P1", the width and the height
  // No blank may appear in the raster, so this file is the separator-free text form under test.
  ASSERT_EQ(raster.find(' '), std::string::npos) << "netpbm now separates the digits";
  Pixels raw = qvpeer::LoadPixels(Path("b.pbm"));
  ASSERT_EQ(raw.width, 41);
  EXPECT_TRUE(qvpeer::LoadPixels(Path("c.pbm")) == raw);
}

TEST_F(PnmPeers, RawSixteenBitFilesFromNetpbmAreRefused) {
  qvtest::WriteFileBytes(Path("s.ppm"), qvpeer::EncodeP6(qvpeer::Pattern(5, 5, 0)));
  // pamdepth 65535 makes a raw pixelmap with two bytes per sample.
  ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/pamdepth", "65535", "IN"}, Path("s.ppm"), Path("w.ppm")));
  TPixelGraphic g;
  try {
    g.LoadFromFile(Path("w.ppm"));
    FAIL() << "a 16-bit raw pixelmap loaded";
  } catch (const EPGPxMFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "PBM, PGM, PPM: Not supported subformat");
  }
}

// A graphic of each variant, written here in text and raw form, read by both peers.
TEST_F(PnmPeers, FilesWrittenHereReadIdenticallyInBothPeers) {
  struct Case {
    const char* ext;
    // Bit-count number passed to SetSize: 0 with a black-and-white palette for pbm, 2 with a
    // 256-grey palette for pgm, 3 for ppm.
    int bitCountNum;
  };
  for (bool binary : {false, true}) {
    // The global PxMWriteBinary decides whether SaveToFile writes the text or the raw form.
    PxMWriteBinary = binary;
    for (Case c : {Case{"pbm", 0}, Case{"pgm", 2}, Case{"ppm", 3}}) {
      TPixelGraphic g;
      g.SetSize(45, 19, c.bitCountNum);
      if (c.bitCountNum == 0) g.SetPaletteIdent(pBlackWhite);
      if (c.bitCountNum == 2) g.SetPaletteIdent(pGray256);
      qvtest::FillPattern(g, 11);
      std::string file = Path(std::string("ours.") + c.ext);
      g.SaveToFile(file);
      Pixels expected = qvpeer::PixelsOf(g);
      std::string what = std::string(c.ext) + (binary ? " raw" : " text");
      EXPECT_TRUE(qvpeer::MagickPixels(file) == expected) << what << " in ImageMagick";
      // netpbm is checked through its PNG output, which ImageMagick then decodes for the
      // comparison.
      ASSERT_TRUE(qvpeer::RunPeer({"/usr/bin/pnmtopng", "IN"}, file, Path("netpbm.png"))) << what;
      EXPECT_TRUE(qvpeer::MagickPixels(Path("netpbm.png")) == expected) << what << " in netpbm";
    }
  }
}

}  // namespace
