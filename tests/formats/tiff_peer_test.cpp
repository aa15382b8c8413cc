// TIFF files against peer tools: what libtiff's tiffcp and ImageMagick write reads here with
// the same pixels, and what is written here passes tiffinfo and reads the same in ImageMagick.
// Skipped where the tools are not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cmath>
#include <sstream>

#include "image/core/stream.h"
#include "image/formats/tiff_format.h"
#include "test_support.h"

namespace {

// Tries each colon-separated PATH directory in order and returns the first executable candidate by
// access(X_OK); /usr/bin is searched alone when PATH is unset, and the empty string means not
// found, which SetUp reads as not installed.
std::string FindTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

class TIFFPeers : public ::testing::Test {
 protected:
  // Skips before dir_ is set when any one of the four tools or the corpus is missing, so tests
  // never run with half the peers.
  void SetUp() override {
    tiffcp_ = FindTool("tiffcp");
    tiffinfo_ = FindTool("tiffinfo");
    tiff2rgba_ = FindTool("tiff2rgba");
    convert_ = FindTool("convert");
    if (tiffcp_.empty() || tiffinfo_.empty() || tiff2rgba_.empty() || convert_.empty())
      GTEST_SKIP() << "needs tiffcp, tiffinfo, tiff2rgba and ImageMagick's convert";
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
    dir_ = qvtest::TempDir();
  }
  // Resets the four writer globals that the last test changes, so every later test in the same
  // process writes with the defaults again: Compression 1, which TIFF defines as uncompressed, and
  // little-endian with both alternates off.
  void TearDown() override {
    qv::TIFFCompression = 1;
    qv::TIFFBigEndian = false;
    qv::TIFFWhiteIsZero = false;
    qv::TIFFWriteCMYK = false;
  }

  // Runs a tool; the test fails when it fails.
  std::string Run(std::vector<std::string> argv) {
    // EXPECT rather than ASSERT lets the caller continue with whatever output came back; the
    // joined argv and stderr go into the failure message.
    std::string out, err;
    int rc = qvtest::RunProgram(argv, &out, &err);
    std::string line;
    for (const auto& a : argv) line += a + " ";
    EXPECT_EQ(rc, 0) << line << "\n" << err;
    return out;
  }

  // Full paths from FindTool, plus the scratch directory whose fixed file names every iteration
  // overwrites.
  std::string tiffcp_, tiffinfo_, tiff2rgba_, convert_, dir_;
};

// Reads the file fully into memory and decodes it with the "tif" extension.
void Load(qv::TPixelGraphic& g, const std::string& path) {
  qvtest::LoadBytes(g, qvtest::ReadFileBytes(path), "tif");
}

// The graphic as 8-bit RGB bytes, top row first.
std::vector<uint8_t> RGBBytes(qv::TPixelGraphic& g) {
  std::vector<uint8_t> out;
  // Three bytes per pixel; the 3ull makes the product unsigned long long before Width and Height
  // multiply in.
  out.reserve(3ull * g.Width() * g.Height());
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      qv::TRGB c = g.GetPixelColor(x, y);
      out.push_back(static_cast<uint8_t>(qv::GetRValue(c)));
      out.push_back(static_cast<uint8_t>(qv::GetGValue(c)));
      out.push_back(static_cast<uint8_t>(qv::GetBValue(c)));
    }
  return out;
}

// The inks that the writer stores for the graphic's colours.
std::vector<uint8_t> CMYKBytes(qv::TPixelGraphic& g) {
  std::vector<uint8_t> out;
  for (uint8_t v : RGBBytes(g)) out.push_back(static_cast<uint8_t>(255 - v));
  std::vector<uint8_t> inks;
  for (size_t i = 0; i < out.size(); i += 3) {
    uint8_t k = std::min({out[i], out[i + 1], out[i + 2]});
    inks.insert(inks.end(), {static_cast<uint8_t>(out[i] - k), static_cast<uint8_t>(out[i + 1] - k),
                             static_cast<uint8_t>(out[i + 2] - k), k});
  }
  return inks;
}

// Each base is rewritten by tiffcp under every compression and both byte orders and strip heights,
// and the copy must give the original's pixels and palette kind.
TEST_F(TIFFPeers, ReadsWhatTiffcpWrites) {
  struct Base {
    const char* file;
    bool byteSamples;  // the predictor applies to 8-bit samples only
  } bases[] = {
      {"libtiff/miniswhite-1c-1b.tiff", false},  {"libtiff/palette-1c-1b.tiff", false},
      {"libtiffpic/depth/flower-minisblack-04.tif", false},
      {"libtiffpic/depth/flower-palette-04.tif", false},
      {"libtiff/minisblack-1c-8b.tiff", true},   {"libtiff/palette-1c-8b.tiff", true},
      {"libtiffpic/cramps.tif", true},           {"libtiff/rgb-3c-8b.tiff", true},
      {"image-tiff/cmyk-3c-8b.tiff", true},      {"libtiff/32bpp-None.tiff", true},
  };
  // The ":2" suffix asks tiffcp for horizontal predictor 2.
  std::vector<std::string> compressions = {"none", "packbits", "lzw", "zip", "lzw:2", "zip:2"};
  for (const auto& base : bases) {
    qv::TPixelGraphic original;
    Load(original, qvtest::CorpusPath(base.file));
    for (const auto& c : compressions) {
      // Predictor variants are only run on bases with 8-bit samples.
      if (!base.byteSamples && c.find(':') != std::string::npos) continue;
      // Big-endian with many strips, little-endian with one.
      for (auto [order, rows] : {std::pair{"-B", "7"}, std::pair{"-L", "1000"}}) {
        SCOPED_TRACE(::testing::Message() << base.file << " " << c << " " << order << " " << rows);
        std::string out = dir_ + "/cp.tif";
        // -B/-L pick the byte order and -r the rows per strip.
        Run({tiffcp_, "-c", c, order, "-r", rows, qvtest::CorpusPath(base.file), out});
        qv::TPixelGraphic copy;
        Load(copy, out);
        // ASSERT ends the test at the first mismatching variant so its trace stays readable.
        ASSERT_EQ(RGBBytes(copy), RGBBytes(original));
        EXPECT_EQ(copy.PaletteIdent(), original.PaletteIdent());
      }
    }
  }
}

// The wanted bytes come from convert reducing the anymap to the given type and writing raw RGB;
// each TIFF variant ImageMagick writes from the same source must decode to them.
TEST_F(TIFFPeers, ReadsWhatImageMagickWrites) {
  struct Base {
    const char* reference;
    const char* type;
  } bases[] = {
      {"libtiff/rgb-3c-8b.ppm", "TrueColor"},
      {"libtiff/minisblack-1c-8b.pgm", "Grayscale"},
      {"libtiff/miniswhite-1c-1b.pbm", "Bilevel"},
      {"libtiff/rgb-3c-8b.ppm", "Palette"},
  };
  for (const auto& base : bases) {
    std::string ref = dir_ + "/ref.rgb";
    // "rgb:" writes bare interleaved 8-bit samples with no header, the same layout as RGBBytes.
    Run({convert_, qvtest::CorpusPath(base.reference), "-type", base.type, "-depth", "8",
         "rgb:" + ref});
    auto want = qvtest::ReadFileBytes(ref);
    for (std::string compression : {"None", "LZW", "Zip", "RLE"})
      for (const char* endian : {"LSB", "MSB"})
        for (std::string predictor : {"", "2"}) {
          // ImageMagick writes a predictor only for LZW and Deflate, of bytes.
          bool coded = compression == "LZW" || compression == "Zip";
          // Bilevel is left out because its samples are single bits, not bytes.
          if (!predictor.empty() && (!coded || std::string(base.type) == "Bilevel")) continue;
          SCOPED_TRACE(::testing::Message() << base.reference << " " << base.type << " "
                                            << compression << " " << endian << " " << predictor);
          std::string out = dir_ + "/im.tif";
          std::vector<std::string> argv = {convert_, qvtest::CorpusPath(base.reference), "-type",
                                           base.type, "-compress", compression, "-endian", endian,
                                           "-define", "tiff:rows-per-strip=5"};
          if (!predictor.empty()) argv.insert(argv.end(), {"-define", "tiff:predictor=2"});
          argv.push_back(out);
          Run(argv);
          auto info = Run({tiffinfo_, out});
          if (!predictor.empty()) {
            // Checks that the predictor really reached the file, so the variant tests the
            // predictor path rather than a plain one.
            EXPECT_NE(info.find("Predictor: horizontal"), std::string::npos);
          }
          qv::TPixelGraphic g;
          Load(g, out);
          auto got = RGBBytes(g);
          ASSERT_EQ(got.size(), want.size());
          // A ColorMap value v reads as v div 256; ImageMagick rounds v / 257 to the nearest.
          int tolerance = std::string(base.type) == "Palette" ? 1 : 0;
          for (size_t i = 0; i < got.size(); ++i)
            ASSERT_LE(std::abs(got[i] - want[i]), tolerance) << "byte " << i;
        }
  }
}

// Writes every bit depth and palette kind under each setting, then needs libtiff's tiffinfo to
// pass it silently and ImageMagick and libtiff to decode the same pixels.
TEST_F(TIFFPeers, OurFilesPassTiffinfoAndReadTheSameInImageMagick) {
  struct Image {
    int bitCountNum;
    qv::TPaletteIdent ident;
  } images[] = {{0, qv::pBlackWhite}, {1, qv::pGray16},  {1, qv::pSys16},
                {2, qv::pGray256},    {2, qv::pUnknown}, {3, qv::pTrueColor}};
  for (const auto& im : images) {
    qv::TPixelGraphic g;
    // The third argument is an index into the bit depths, not a bit count.
    g.SetSize(331, 217, im.bitCountNum);  // several strips, odd widths
    // pUnknown stands for a custom 256-entry palette built here; entry 40, for example, is RGB(40,
    // 280 & 255 = 24, 215).
    if (im.ident == qv::pUnknown) {
      g.SetPaletteCount(256);
      for (int i = 0; i < 256; ++i) g.SetPaletteEntry(i, qv::RGB(i, (i * 7) & 255, 255 - i));
    } else if (im.bitCountNum != 3) {
      g.SetPaletteIdent(im.ident);
    }
    qvtest::FillPattern(g, 9);
    // Each setting in both states, in four combinations.
    struct Settings {
      uint16_t compression;
      bool big, alternate;
    } settings[] = {{1, false, false}, {32773, true, false}, {1, true, true}, {32773, false, true}};
    for (auto [compression, big, alternate] : settings) {
      SCOPED_TRACE(::testing::Message() << im.bitCountNum << " " << int(im.ident) << " "
                                        << compression << " " << big << " " << alternate);
      qv::TIFFCompression = compression;
      qv::TIFFBigEndian = big;
      qv::TIFFWhiteIsZero = alternate;
      // One flag toggles both alternates; only the 24-bit graphic writes CMYK, as cmyk below
      // shows.
      qv::TIFFWriteCMYK = alternate;
      std::string ours = dir_ + "/ours.tif";
      qvtest::WriteFileBytes(ours, qvtest::SaveBytes(g, "tif"));
      std::string err;
      // -D makes tiffinfo read the strip data as well; any stderr text, even a warning, fails.
      EXPECT_EQ(qvtest::RunProgram({tiffinfo_, "-D", ours}, nullptr, &err), 0);
      EXPECT_EQ(err, "");
      Run({tiffcp_, "-c", "none", ours, dir_ + "/check.tif"});  // libtiff decodes every strip
      bool cmyk = alternate && im.bitCountNum == 3;
      std::string raw = dir_ + "/im.raw";
      // ImageMagick 6 does not invert 4-bit WhiteIsZero samples (it reads Pillow's
      // hopper4I.tif unlike hopper4.tif); libtiff's own decoding below covers that case.
      if (!(alternate && im.bitCountNum == 1)) {
        // CMYK files are compared in inks, since that is what the writer stores, and everything
        // else as RGB.
        Run({convert_, ours, "-depth", "8", std::string(cmyk ? "cmyk:" : "rgb:") + raw});
        ASSERT_EQ(qvtest::ReadFileBytes(raw), cmyk ? CMYKBytes(g) : RGBBytes(g));
      }
      if (cmyk) continue;  // libtiff turns inks into colours by another formula
      // tiff2rgba decodes through libtiff's RGBA path; dropping alpha below leaves three bytes per
      // pixel to compare with RGBBytes.
      Run({tiff2rgba_, "-c", "none", ours, dir_ + "/rgba.tif"});
      Run({convert_, dir_ + "/rgba.tif", "-alpha", "off", "-depth", "8", "rgb:" + raw});
      ASSERT_EQ(qvtest::ReadFileBytes(raw), RGBBytes(g));
    }
  }
}

}  // namespace
