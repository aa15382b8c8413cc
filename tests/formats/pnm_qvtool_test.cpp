// qvtool with PCX, portable anymap and Targa files: info, conversions between the three, and
// the error text of a refused file.
#include <gtest/gtest.h>

#include "pnm_peer_tools.h"

namespace {

using qvtest::RunProgram;

TEST(PnmQvtool, InfoDescribesEachFamily) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  struct Case {
    std::string file, expected;
  };
  const Case cases[] = {
      {"pillow/pcx/pil184.pcx",
       "FormatName: Paintbrush\nSubFormat: Version 3.0 (5)\nWidth: 447\nHeight: 144\n"
       "BitCount: 1\nColors: 2\nDetails: \nImageCount: 1\n"},
      {"libtiff/minisblack-1c-8b.pgm",
       "FormatName: Portable Graymap\nSubFormat: Binary\nWidth: 157\nHeight: 151\n"
       "BitCount: 8\nColors: 256\nDetails: \nImageCount: 1\n"},
      {"image-rs/tga/ctc24.tga",
       "FormatName: Truevision Targa\nSubFormat: Run-length encoded\nWidth: 128\nHeight: 128\n"
       "BitCount: 24\nColors: 16.7M\nDetails: True-color\nImageCount: 1\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The expected text is the whole standard output, so field order, the empty "Details: " line
    // and colour texts such as "2" or "16.7M" must match byte for byte.
    ASSERT_EQ(RunProgram({QV_QVTOOL, "info", qvtest::CorpusPath(c.file)}, &out), 0) << c.file;
    EXPECT_EQ(out, c.expected);
  }
}

TEST(PnmQvtool, ConversionsBetweenTheFamiliesKeepThePixels) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  std::string dir = qvtest::TempDir();
  std::string source = qvtest::CorpusPath("pillow/pcx/odd_stride.pcx");
  qvpeer::Pixels original = qvpeer::LoadPixels(source);
  // 8-bit colour: pcx -> tga keeps the palette; tga -> ppm is true colour; ppm -> tga back.
  std::vector<std::string> chain = {source, dir + "/a.tga", dir + "/b.ppm", dir + "/c.tga",
                                    dir + "/d.ppm"};
  // Each step converts the file the previous step wrote, and every new file is compared with the
  // first PCX's pixels, so a loss at any step fails at that step and not only at the end.
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    std::string err;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", chain[i], chain[i + 1]}, nullptr, &err), 0) << err;
    EXPECT_TRUE(qvpeer::LoadPixels(chain[i + 1]) == original) << chain[i + 1];
  }
  auto text = qvtest::ReadFileBytes(dir + "/b.ppm");
  // b.ppm was written with no format option, so its first three bytes show which variant the
  // writer picks by default.
  EXPECT_EQ(std::string(text.begin(), text.begin() + 3), "P3\n");  // text variant by default
}

TEST(PnmQvtool, BlackAndWhiteAndGreyReachTheirVariants) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  std::string dir = qvtest::TempDir();
  struct Case {
    std::string in, out;
  };
  for (const Case& c :
       {Case{"pillow/pcx/pil184.pcx", "/bw.pbm"}, Case{"pillow/pnm/hopper_8bit.pgm", "/grey.pgm"},
        Case{"image-rs/tga/ubw8.tga", "/grey2.pgm"}}) {
    std::string in = qvtest::CorpusPath(c.in);
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", in, dir + c.out}), 0) << c.in;
    // Both sides go through the same loader, so only the pixels must agree, whatever bit depth or
    // variant the output extension led to.
    EXPECT_TRUE(qvpeer::LoadPixels(dir + c.out) == qvpeer::LoadPixels(in)) << c.in;
  }
}

TEST(PnmQvtool, RefusedFileReportsTheReaderMessage) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  std::string err;
  std::string dir = qvtest::TempDir();
  // A refused file makes the tool exit with status 1 and print the reader's message after the
  // tool's name.
  EXPECT_EQ(RunProgram(
                {QV_QVTOOL, "convert", qvtest::CorpusPath("pillow/pcx/01r_00.pcx"), dir + "/x.ppm"},
                nullptr, &err),
            1);
  EXPECT_EQ(err, "qvtool: PCX: Unknown subformat\n");
  // The same TGA passes info with status 0 but fails convert with status 1, so info reads only
  // what the header holds while convert reads the pixels too.
  EXPECT_EQ(
      RunProgram({QV_QVTOOL, "info", qvtest::CorpusPath("pillow/tga/p_8.tga")}, nullptr, &err), 0);
  EXPECT_EQ(
      RunProgram({QV_QVTOOL, "convert", qvtest::CorpusPath("pillow/tga/p_8.tga"), dir + "/x.ppm"},
                 nullptr, &err),
      1);
  EXPECT_EQ(err, "qvtool: TGA: Not supported subformat\n");
}

}  // namespace
