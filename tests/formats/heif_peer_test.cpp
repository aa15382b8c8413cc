// Cross-checks with libheif's own tools, when installed: files written by heif-enc (HEIC
// through x265, AVIF through libaom; 8, 10 and 12 bits; alpha; lossless) read here with the
// pixels heif-convert gives. heif-convert writes deep samples shifted to 16 bits; they are
// shifted back and rounded to 8 bits as the reader does (v * 255 / (2^bits - 1), nearest), so
// the comparison is exact. heif-enc in Debian 12 writes no rotation boxes (it copies a JPEG's
// EXIF orientation only), so turned files are made with libheif's encoder and shown by
// heif-convert; the EXIF orientation is not applied, as heif-convert does not.
#include <gtest/gtest.h>

#include "heif_test_files.h"
#include "jpeg_png_fixtures.h"

// x265 keeps a few blocks until the process ends; they are the encoder's, not the reader's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libx265.so\n";
}

namespace {

using qvtest::TRGBAPicture;

class HeifPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* t : {"heif-enc", "heif-convert"})
      if (qvtest::PeerToolPath(t).empty()) GTEST_SKIP() << t << " is not installed";
  }
  void Run(std::vector<std::string> argv) {
    argv[0] = qvtest::PeerToolPath(argv[0]);
    std::string err, out;
    ASSERT_EQ(qvtest::RunProgram(argv, &out, &err), 0) << argv[0] << ": " << out << err;
  }
  // heif-convert's PNG with deep samples brought back to `bits` bits.
  TRGBAPicture HeifConvert(const std::string& file, int bits) {
    const std::string out = dir_ + "/convert.png";
    Run({"heif-convert", file, out});
    TRGBAPicture p = qvtest::ReadPngFile(out);
    if (p.maxval == 65535) {
      for (auto& v : p.samples) v = static_cast<uint16_t>(v >> (16 - bits));
      p.maxval = (1 << bits) - 1;
    }
    return p;
  }
  std::string dir_ = qvtest::TempDir();
};

TEST_F(HeifPeers, FilesWrittenByHeifEncReadAsHeifConvertDecodesThem) {
  struct Case {
    const char* name;
    int bits;
    bool alpha;
    std::vector<std::string> options;
    const char* extension;
  };
  // libaom in Debian 12 only takes 10-bit pictures at 4:2:2 (it stops on an assertion
  // otherwise).
  const Case cases[] = {
      {"HEIC 8", 8, false, {"-q", "80"}, "heic"},
      {"HEIC 8 alpha", 8, true, {"-q", "80"}, "heic"},
      {"HEIC 10", 10, false, {"-b", "10"}, "heic"},
      {"HEIC 12", 12, false, {"-b", "12"}, "heic"},
      {"HEIC 10 alpha", 10, true, {"-b", "10"}, "heic"},
      {"AVIF 8", 8, false, {"-q", "70"}, "avif"},
      {"AVIF 8 alpha", 8, true, {"-q", "70"}, "avif"},
      {"AVIF 10", 10, false, {"-b", "10", "-p", "chroma=422"}, "avif"},
      {"AVIF 12 alpha", 12, true, {"-b", "12"}, "avif"},
      {"AVIF lossless", 8, false, {"-L", "-p", "chroma=444", "--matrix_coefficients=0"}, "avif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = dir_ + "/in.png", file = dir_ + "/out." + c.extension;
    const TRGBAPicture source = qvtest::MakeTestPicture(50, 34, c.alpha, c.bits > 8 ? 65535 : 255);
    ASSERT_TRUE(qvtest::WritePngFile(png, source));
    std::vector<std::string> argv = {"heif-enc"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {"-o", file, png});
    Run(argv);
    const TRGBAPicture theirs = HeifConvert(file, c.bits);
    for (qv::TRGB background : {qv::RGB(0, 0, 0), qv::RGB(250, 128, 3)}) {
      qv::TPixelGraphic ours;
      ours.BackgroundPixel = background;
      ours.LoadFromFile(file);
      EXPECT_EQ(qvtest::MaxComposedDifference(ours, theirs, background), 0);
    }
    std::string out, err;
    ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "info", file}, &out, &err), 0) << err;
    const std::string codec = std::string(c.extension) == "heic" ? "HEVC" : "AV1";
    EXPECT_NE(out.find("SubFormat: " + codec + ", " + std::to_string(c.bits) + " bit" +
                       (c.alpha ? ", alpha" : "") + "\nWidth: 50\nHeight: 34\n"),
              std::string::npos)
        << out;
  }
}

TEST_F(HeifPeers, TurnedFilesReadAsHeifConvertShowsThem) {
  if (!qvtest::HaveHeifEncoder(heif_compression_HEVC) ||
      !qvtest::HaveHeifEncoder(heif_compression_AV1))
    GTEST_SKIP() << "libheif lacks the x265 or libaom encoder";
  const TRGBAPicture source = qvtest::MakeTestPicture(36, 22, true);
  for (heif_compression_format format : {heif_compression_HEVC, heif_compression_AV1}) {
    for (int o = 2; o <= 8; ++o) {
      SCOPED_TRACE(std::to_string(format) + " orientation " + std::to_string(o));
      qvtest::THeifEncoding e;
      e.format = format;
      e.orientation = static_cast<heif_orientation>(o);
      const std::string file = dir_ + "/turned.heif";
      qvtest::WriteFileBytes(file, qvtest::EncodeWithLibheif(source, e));
      qv::TPixelGraphic ours;
      ours.LoadFromFile(file);
      EXPECT_EQ(ours.Width(), o >= 5 ? 22 : 36);
      EXPECT_EQ(qvtest::MaxComposedDifference(ours, HeifConvert(file, 8)), 0);
    }
  }
}

TEST_F(HeifPeers, AnExifOrientationWithoutRotationBoxesIsNotApplied) {
  // A JPEG that asks to be turned a quarter through EXIF; heif-enc copies the EXIF block.
  qv::TPixelGraphic g;
  qvtest::FillQuarters(g, 48, 32);
  const std::vector<uint8_t> jpeg =
      qvtest::WithMarker(qvtest::SaveBytes(g, "jpg"), qvtest::ExifMarker(6, false));
  const std::string in = dir_ + "/turned.jpg", file = dir_ + "/exif.heic";
  qvtest::WriteFileBytes(in, jpeg);
  Run({"heif-enc", "-q", "90", "-o", file, in});
  qv::TPixelGraphic ours;
  ours.LoadFromFile(file);
  EXPECT_EQ(ours.Width(), 48);
  EXPECT_EQ(qvtest::MaxComposedDifference(ours, HeifConvert(file, 8)), 0);
  std::string out, err;
  ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "info", file}, &out, &err), 0) << err;
  EXPECT_NE(out.find("Width: 48\nHeight: 32\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Details: (exif)"), std::string::npos) << out;
}

TEST_F(HeifPeers, QvtoolConvertsAndReportsDamageWithTheReadersMessage) {
  const std::string png = dir_ + "/in.png", heic = dir_ + "/in.heic", bmp = dir_ + "/out.bmp";
  ASSERT_TRUE(qvtest::WritePngFile(png, qvtest::MakeTestPicture(40, 30, false)));
  Run({"heif-enc", "-q", "80", "-o", heic, png});
  std::string out, err;
  ASSERT_EQ(qvtest::RunProgram({QV_QVTOOL, "convert", heic, bmp}, &out, &err), 0) << err;
  qv::TPixelGraphic converted, direct;
  converted.LoadFromFile(bmp);
  direct.LoadFromFile(heic);
  EXPECT_EQ(qvtest::MaxDifference(converted, direct), 0);
  std::vector<uint8_t> bytes = qvtest::ReadFileBytes(heic);
  bytes.resize(bytes.size() - 10);
  qvtest::WriteFileBytes(heic, bytes);
  EXPECT_EQ(qvtest::RunProgram({QV_QVTOOL, "convert", heic, bmp}, &out, &err), 1);
  EXPECT_EQ(err.rfind("qvtool: HEIF: ", 0), 0u) << err;
}

}  // namespace
