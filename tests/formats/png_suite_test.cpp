// PngSuite through the PNG reader, checked against a second decoder's pixels (the suite's
// RGBA JSON files) with transparency composed against the background the reader must use.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/png_format.h"
#include "test_support.h"

namespace {

// Background handed to the reader through BackgroundPixel; expected pixels are composed against it
// whenever the file lacks transparency with its own bKGD.
const qv::TRGB kScreenBackground = qv::RGB(90, 150, 210);

// What the test needs to know of a file, read by a chunk walk of its own.
struct Facts {
  int width = 0, height = 0, bitDepth = 0, colorType = 0;
  // transparent is set by a tRNS chunk or by an alpha colour type (4 or 6, both with bit 4 set).
  bool transparent = false, hasBackground = false;
  qv::TRGB background = 0;  // bKGD in 8 bits
  double gamma = 0;         // gAMA, 0 when absent
};

// The first byte is widened to uint32_t before the shift by 24, so a high bit lands in an unsigned
// value rather than a signed int.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// Brings a bKGD sample to 8 bits: 16-bit keeps its high byte, and lower depths stretch to 255,
// e.g. depth 2 with v = 2 gives 2 * 255 / 3 = 170.
int Scale8(int v, int depth) {
  return depth == 16 ? v >> 8 : depth == 8 ? v : v * 255 / ((1 << depth) - 1);
}

Facts ScanChunks(const std::vector<uint8_t>& b) {
  Facts f;
  std::vector<uint8_t> plte, bkgd;
  // Chunks start after the 8-byte signature; each takes 12 bytes of length, type and CRC around
  // its data, and the walk stops at the first chunk that would run past the end.
  for (size_t p = 8; p + 12 <= b.size();) {
    uint32_t len = BE32(b, p);
    std::string type(b.begin() + p + 4, b.begin() + p + 8);
    if (p + 12 + len > b.size()) break;
    const uint8_t* d = b.data() + p + 8;
    if (type == "IHDR") {
      f.width = static_cast<int>(BE32(b, p + 8));
      f.height = static_cast<int>(BE32(b, p + 12));
      // Width and height fill data bytes 0 to 7, so bit depth and colour type are data bytes 8 and
      // 9.
      f.bitDepth = d[8];
      f.colorType = d[9];
    }
    if (type == "PLTE") plte.assign(d, d + len);
    if (type == "bKGD") bkgd.assign(d, d + len);
    if (type == "tRNS") f.transparent = true;
    if (type == "gAMA") f.gamma = BE32(b, p + 8) / 100000.0;
    p += 12 + len;
  }
  if (f.colorType & 4) f.transparent = true;
  if (!bkgd.empty()) {
    f.hasBackground = true;
    // bKGD stores 16-bit big-endian samples: one grey value, or red, green and blue at byte
    // offsets 0, 2 and 4.
    auto v = [&](size_t i) { return Scale8((bkgd[i] << 8) | bkgd[i + 1], f.bitDepth); };
    // A palette file's bKGD is a one-byte index into PLTE's RGB triples.
    if (f.colorType == 3)
      f.background = qv::RGB(plte[3 * bkgd[0]], plte[3 * bkgd[0] + 1], plte[3 * bkgd[0] + 2]);
    else if (f.colorType & 2)
      f.background = qv::RGB(v(0), v(2), v(4));
    else
      f.background = qv::RGB(v(0), v(0), v(0));
  }
  return f;
}

// Collects every run of decimal digits in the file, whatever JSON structure surrounds it; a file
// that cannot be opened gives an empty vector.
std::vector<int> ReadJsonNumbers(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  std::vector<int> numbers;
  std::string text = s.str();
  for (size_t i = 0; i < text.size();) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      size_t end = i;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      numbers.push_back(std::atoi(text.substr(i, end - i).c_str()));
      i = end;
    } else {
      ++i;
    }
  }
  return numbers;
}

std::string Name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Expected colour of one pixel: composed against the background the reader must use.
int Compose(int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; }

class PngSuite : public ::testing::Test {
 protected:
  // The global GammaCorrection is switched off for each test and put back in TearDown, so the
  // loaded pixels are the file's samples.
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
    saved_ = qv::GammaCorrection;
    qv::GammaCorrection = false;  // compare the file's own samples
  }
  void TearDown() override { qv::GammaCorrection = saved_; }
  bool saved_ = true;
};

void CheckAgainstJson(const std::string& file) {
  auto bytes = qvtest::ReadFileBytes(file);
  Facts f = ScanChunks(bytes);
  // For "dir/a.png" the expected pixels come from "dir/expected-rgba-json/a.json", or "a_to8.json"
  // for 16-bit files.
  std::string base = file.substr(0, file.size() - 4);
  std::string dir = base.substr(0, base.find_last_of('/')) + "/expected-rgba-json/";
  std::string json = dir + Name(base) + (f.bitDepth == 16 ? "_to8.json" : ".json");
  std::vector<int> rgba = ReadJsonNumbers(json);
  if (rgba.empty() && f.bitDepth == 16) {  // some 16-bit files come without an 8-bit copy
    json = dir + Name(base) + ".json";
    rgba = ReadJsonNumbers(json);
    // The full-depth JSON holds 16-bit values, so dropping the low byte makes them comparable to
    // 8-bit output.
    for (int& v : rgba) v >>= 8;
  }
  // One RGBA quadruple per pixel is required before any pixel is indexed.
  ASSERT_EQ(rgba.size(), 4u * f.width * f.height) << json;

  qv::TPixelGraphic g;
  g.BackgroundPixel = kScreenBackground;
  qvtest::LoadBytes(g, bytes, "png");
  ASSERT_EQ(g.Width(), f.width);
  ASSERT_EQ(g.Height(), f.height);
  bool color = (f.colorType & 2) != 0 && f.colorType != 3;
  // Expected depth: 24 for true colour, otherwise 1, 4 or 8 from the file's bit depth, so 2-bit
  // files expand to 4 and 16-bit grey drops to 8.
  EXPECT_EQ(g.BitCount(), color ? 24 : f.bitDepth == 1 ? 1 : f.bitDepth <= 4 ? 4 : 8);
  // The reader is expected to invert the file's gAMA and otherwise fall back to DisplayGamma.
  EXPECT_NEAR(g.Gamma, f.gamma > 0 ? 1 / f.gamma : qv::DisplayGamma, 1e-9);

  bool fileBackground = f.transparent && f.hasBackground;
  qv::TRGB bg = fileBackground ? f.background : kScreenBackground;
  if (!color && f.colorType != 3) {  // grey files compose against a grey level
    // The screen background (90, 150, 210) becomes grey level 150; a file's own bKGD is used as
    // read.
    int level = (qv::GetRValue(bg) + qv::GetGValue(bg) + qv::GetBValue(bg)) / 3;
    if (!fileBackground) bg = qv::RGB(level, level, level);
  }
  if (fileBackground) {
    EXPECT_EQ(g.BackgroundColor(), f.background);
  }
  // 16-bit samples are stripped to their high byte; the JSON's 16-to-8 rounds them.
  int tolerance = f.bitDepth == 16 ? 1 : 0;
  int worst = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const int* p = &rgba[4 * (static_cast<size_t>(y) * f.width + x)];
      qv::TRGB got = g.GetPixelColor(x, y);
      int want[3] = {Compose(p[0], p[3], qv::GetRValue(bg)), Compose(p[1], p[3], qv::GetGValue(bg)),
                     Compose(p[2], p[3], qv::GetBValue(bg))};
      int have[3] = {static_cast<int>(qv::GetRValue(got)), static_cast<int>(qv::GetGValue(got)),
                     static_cast<int>(qv::GetBValue(got))};
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(want[c] - have[c]));
    }
  EXPECT_LE(worst, tolerance);
}

TEST_F(PngSuite, EveryValidFileMatchesTheSecondDecoder) {
  int checked = 0;
  for (const auto& file : qvtest::FilesBelow(qvtest::CorpusPath("pngsuite"))) {
    std::string name = Name(file);
    // Files starting with 'x' are the corrupt ones covered below, and the logo has its own test.
    if (name.size() < 4 || name.substr(name.size() - 4) != ".png" || name[0] == 'x' ||
        name == "PngSuite.png")
      continue;
    SCOPED_TRACE(name);
    CheckAgainstJson(file);
    ++checked;
  }
  // Guards against a corpus path that finds few or no files and would otherwise pass vacuously.
  EXPECT_GT(checked, 150);
}

TEST_F(PngSuite, EveryCorruptFileIsRefusedByThePngReader) {
  qv::TPNGFileFormatReader reader;
  int checked = 0;
  for (const auto& file : qvtest::FilesBelow(qvtest::CorpusPath("pngsuite"))) {
    // Calls the PNG reader directly, so no format detection stands between the bytes and the
    // reader.
    if (Name(file)[0] != 'x' || file.substr(file.size() - 4) != ".png") continue;
    SCOPED_TRACE(file);
    auto bytes = qvtest::ReadFileBytes(file);
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    qv::TPixelGraphic g;
    g.ReadWarningAction = qv::pgwaIgnore;
    try {
      reader.Read(s, g, 0);
      ADD_FAILURE() << "loaded";
    } catch (const qv::EPGPNGFileFormatReaderWriter& e) {
      // rfind with position 0 matches only at the start, making this a prefix test for "PNG: ".
      EXPECT_EQ(std::string(e.what()).rfind("PNG: ", 0), 0u) << e.what();
    }
    ++checked;
  }
  // The count pins the exact number of corrupt files found, so a missing or extra file fails the
  // test.
  EXPECT_EQ(checked, 14);
}

TEST_F(PngSuite, CorruptFilesNeverLoadThroughTheFramework) {
  for (const auto& file : qvtest::FilesBelow(qvtest::CorpusPath("pngsuite"))) {
    if (Name(file)[0] != 'x' || file.substr(file.size() - 4) != ".png") continue;
    SCOPED_TRACE(file);
    qv::TPixelGraphic g;
    // A damaged signature is no PNG at all; everything else is the PNG reader's refusal.
    EXPECT_THROW(qvtest::LoadBytes(g, qvtest::ReadFileBytes(file), "png"), qv::EPixelGraphic);
  }
}

TEST_F(PngSuite, EveryLibpngCrasherFailsWithAPngError) {
  auto files = qvtest::FilesBelow(qvtest::CorpusPath("libpng-crashers"));
  int checked = 0;
  for (const auto& file : files) {
    if (file.substr(file.size() - 4) != ".png") continue;
    SCOPED_TRACE(file);
    // Damage that libpng only warns about may be skipped when warnings are ignored; any
    // other outcome than loading is a "PNG: " error.
    for (qv::TPGWarningAction action : {qv::pgwaIgnore, qv::pgwaRaise}) {
      qv::TPixelGraphic g;
      g.ReadWarningAction = action;
      auto bytes = qvtest::ReadFileBytes(file);
      qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
      try {
        g.LoadFromStream(s, "png");
        EXPECT_EQ(action, qv::pgwaIgnore) << "loaded although warnings raise";
      } catch (const qv::EPGPNGFileFormatReaderWriter& e) {
        EXPECT_EQ(std::string(e.what()).rfind("PNG: ", 0), 0u) << e.what();
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 23);
}

TEST_F(PngSuite, ThePngSuiteLogoLoads) {
  qv::TPixelGraphic g;
  // Loads without naming a format, so the format is left to the framework.
  qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::CorpusPath("pngsuite/PngSuite.png")));
  EXPECT_GT(g.Width(), 0);
  EXPECT_GT(g.Height(), 0);
}

}  // namespace
