// qvtool as users run it: info, convert round trips, errors and usage, and cross-reading of
// the files it writes by ImageMagick.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using qvtest::RunProgram;

// Reads the pixel-data offset, a little-endian 32-bit field at byte 10 of the BMP header, and
// returns the bytes from there on, so comparisons ignore header differences. The top byte is
// widened before the 24-bit shift so it cannot reach int's sign bit.
std::vector<uint8_t> PixelBytes(const std::vector<uint8_t>& bmp) {
  uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
  return std::vector<uint8_t>(bmp.begin() + offset, bmp.end());
}

TEST(Qvtool, InfoPrintsOneKeyPerLine) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP();
  std::string out;
  ASSERT_EQ(RunProgram({QV_QVTOOL, "info", qvtest::CorpusPath("bmpsuite/g/pal8topdown.bmp")}, &out), 0);
  // For this top-down file the height is printed as the negative value -64.
  EXPECT_EQ(out,
            "FormatName: Bitmap\nSubFormat: Windows, RGB, Top-Down\nWidth: 127\nHeight: -64\n"
            "BitCount: 8\nColors: 256\nDetails: \nImageCount: 1\n");
}

TEST(Qvtool, ConvertRoundTripsEveryBmpDepthByteForByte) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP();
  std::string dir = qvtest::TempDir();
  // One file each for 1-bit, 4-bit and 8-bit palettes and for 24-bit colour.
  for (const char* f : {"g/pal1bg.bmp", "g/pal4.bmp", "g/pal8w125.bmp", "g/rgb24.bmp"}) {
    std::string in = qvtest::CorpusPath(std::string("bmpsuite/") + f);
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", in, dir + "/a.bmp"}), 0) << f;
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/a.bmp", dir + "/b.bmp"}), 0) << f;
    auto original = qvtest::ReadFileBytes(in), once = qvtest::ReadFileBytes(dir + "/a.bmp");
    // The first conversion must keep the original's pixel bytes even if its header differs; the
    // second must reproduce the first file exactly.
    EXPECT_EQ(PixelBytes(once), PixelBytes(original)) << f;
    EXPECT_EQ(qvtest::ReadFileBytes(dir + "/b.bmp"), once) << f;
  }
}

TEST(Qvtool, WrittenFilesReadTheSameInImageMagick) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP();
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick not installed";
  std::string dir = qvtest::TempDir();
  // These inputs are run-length encoded or 32-bit with bitfields, so the output is compared after
  // ImageMagick decodes it, not byte for byte.
  for (const char* f : {"g/pal1bg.bmp", "g/pal4gs.bmp", "g/pal8rle.bmp", "g/rgb32bf.bmp"}) {
    std::string in = qvtest::CorpusPath(std::string("bmpsuite/") + f);
    ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", in, dir + "/q.bmp"}), 0) << f;
    ASSERT_EQ(RunProgram({"/usr/bin/convert", dir + "/q.bmp", "-depth", "8", "rgb:" + dir + "/q.rgb"}), 0);
    ASSERT_EQ(RunProgram({"/usr/bin/convert", in, "-depth", "8", "rgb:" + dir + "/m.rgb"}), 0);
    auto ours = qvtest::ReadFileBytes(dir + "/q.rgb");
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, qvtest::ReadFileBytes(dir + "/m.rgb")) << f;
  }
}

TEST(Qvtool, ErrorsAndUsage) {
  std::string dir = qvtest::TempDir();
  std::string err;
  // Exit code 1 means the operation failed on a file; 2 means a usage error such as a missing
  // argument, an unknown command or an unknown option.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "info", dir + "/missing.bmp"}, nullptr, &err), 1);
  EXPECT_EQ(err.rfind("qvtool: ", 0), 0u) << err;
  qvtest::WriteFileBytes(dir + "/junk.xyz", {1, 2, 3});
  EXPECT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/junk.xyz", dir + "/o.bmp"}, nullptr, &err), 1);
  EXPECT_EQ(err, "qvtool: Unknown file format\n");
  // A failed read leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir + "/o.bmp"));
  EXPECT_EQ(RunProgram({QV_QVTOOL, "convert", dir + "/junk.xyz"}, nullptr, &err), 2);
  EXPECT_EQ(RunProgram({QV_QVTOOL, "frobnicate"}, nullptr, &err), 2);
  EXPECT_EQ(RunProgram({QV_QVTOOL, "info", "a", "--bogus"}, nullptr, &err), 2);
  std::string out;
  // --help succeeds and prints usage on standard output.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "--help"}, &out), 0);
  EXPECT_NE(out.find("qvtool convert IN OUT"), std::string::npos);
}

}  // namespace
