// qvtool with JPEG and PNG files: info, conversions both ways and the JPEG quality option.
#include <gtest/gtest.h>

#include "jpeg_png_fixtures.h"

namespace {

using qvtest::RunProgram;

// The output has one "Name: value" line per field, ending with a newline; the PNG case is skipped
// when the corpus is absent.
TEST(JpegPngQvtool, InfoDescribesBothFormats) {
  struct Case {
    std::string file, expected;
  };
  const Case cases[] = {
      {qvtest::JpegFixture("cjpeg_progressive.jpg"),
       "FormatName: JPEG (JFIF compliant)\nSubFormat: JFIF, YCbCr, Progressive\nWidth: 61\n"
       "Height: 45\nBitCount: 24\nColors: 16.7M\nDetails: \nImageCount: 1\n"},
      {qvtest::CorpusPath("pngsuite/tbbn3p08.png"),
       "FormatName: Portable Network Graphics\nSubFormat: palette\nWidth: 32\nHeight: 32\n"
       "BitCount: 8\nColors: 256\nDetails: (gama, plte, trns, bkgd)\nImageCount: 1\n"},
  };
  for (const Case& c : cases) {
    if (qvtest::ReadFileBytes(c.file).empty()) continue;  // corpus not present
    std::string out;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "info", c.file}, &out), 0) << c.file;
    EXPECT_EQ(out, c.expected);
  }
}

TEST(JpegPngQvtool, ConvertsEveryJpegExtensionAndPngBothWays) {
  std::string dir = qvtest::TempDir();
  qv::TPixelGraphic source;
  qvtest::FillGradient(source, 48, 32);
  source.SaveToFile(dir + "/source.png");
  // Each JPEG extension is written from PNG and then converted back to PNG. The smooth gradient
  // must come back within 12 levels per sample.
  for (const char* ext : {"jpg", "jpeg", "jif"}) {
    std::string jpeg = dir + "/out." + ext, png = dir + "/back" + ext + ".png", err;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/source.png", jpeg}, nullptr, &err), 0) << err;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", jpeg, png}, nullptr, &err), 0) << err;
    qv::TPixelGraphic back;
    back.LoadFromFile(png);
    EXPECT_LE(qvtest::MaxDifference(source, back), 12) << ext;
  }
}

TEST(JpegPngQvtool, QualitySetsTheJpegQuality) {
  std::string dir = qvtest::TempDir();
  qv::TPixelGraphic source;
  source.SetSize(64, 64, 3);
  // The noise pattern makes the size depend on quality, so files written at 10, 50 and 95 must
  // grow strictly in that order.
  qvtest::FillPattern(source);
  source.SaveToFile(dir + "/noise.bmp");
  size_t previous = 0;
  for (const char* quality : {"10", "50", "95"}) {
    std::string out = dir + "/q" + quality + ".jpg", err;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/noise.bmp", out, "--quality", quality},
                         nullptr, &err),
              0)
        << err;
    size_t size = qvtest::ReadFileBytes(out).size();
    EXPECT_GT(size, previous) << quality;
    previous = size;
  }
  // Zero, 101 and text are each refused with exit code 2 and the range message.
  for (const char* bad : {"0", "101", "high"}) {
    std::string err;
    EXPECT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/noise.bmp", dir + "/x.jpg", "--quality", bad},
                         nullptr, &err),
              2)
        << bad;
    EXPECT_NE(err.find("--quality must be a whole number from 1 to 100"), std::string::npos) << err;
  }
}

TEST(JpegPngQvtool, RefusedFilesReportTheFormatsError) {
  std::string dir = qvtest::TempDir();
  auto bytes = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_baseline_420.jpg"));
  // Puts three bytes right after the start-of-image marker, ahead of the APP0 marker 0xe0.
  bytes.insert(bytes.begin() + 2, {1, 2, 3});  // stray bytes before the first marker
  qvtest::WriteFileBytes(dir + "/junk.jpg", bytes);
  std::string err;
  // convert ignores warnings and converts; information treats them as errors.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/junk.jpg", dir + "/junk.png"}, nullptr, &err), 0)
      << err;
  EXPECT_EQ(RunProgram({QV_QVTOOL, "info", dir + "/junk.jpg"}, nullptr, &err), 1);
  EXPECT_EQ(err, "qvtool: JPG: Corrupt JPEG data: 3 extraneous bytes before marker 0xe0\n");
  // A PNG signature followed by two zero bytes ends before any chunk is complete, so the
  // conversion fails with exit code 1.
  qvtest::WriteFileBytes(dir + "/bad.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
  EXPECT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/bad.png", dir + "/x.bmp"}, nullptr, &err), 1);
  EXPECT_EQ(err, "qvtool: PNG: Unexpected end of file\n");
}

}  // namespace
