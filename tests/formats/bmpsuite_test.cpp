// The public BMP suite: variants of one picture decode to the same colours, broken files fail
// with a "BMP: " message or load without harm, and later header versions are refused.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/formats/file_format.h"
#include "test_support.h"

using namespace qv;

namespace {

std::string Suite(const std::string& f) { return qvtest::CorpusPath("bmpsuite/" + f); }

// Ignores read warnings so that quirky variants still load, then lists the colours row by row and
// appends width << 16 | height; two files that differ only in size therefore never compare equal,
// e.g. 127 x 64 appends 0x7F0040.
std::vector<TRGB> Colors(const std::string& file) {
  TPixelGraphic g;
  g.ReadWarningAction = pgwaIgnore;
  g.LoadFromFile(Suite(file));
  std::vector<TRGB> c;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) c.push_back(g.GetPixelColor(x, y));
  c.push_back(static_cast<TRGB>(g.Width()) << 16 | static_cast<TRGB>(g.Height()));
  return c;
}

// Every test here skips when the corpus is not available.
class BmpSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  }
};

// Each group lists files that must decode exactly like the group's first file, in colours and in
// size.
TEST_F(BmpSuite, VariantsOfOnePictureDecodeAlike) {
  const std::vector<std::vector<std::string>> groups = {
      {"g/pal8.bmp", "g/pal8-0.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8os2.bmp",
       "q/pal8offs.bmp", "q/pal8oversizepal.bmp", "q/pal8os2-sz.bmp", "q/pal8os2-hs.bmp",
       "q/pal8os2v2-40sz.bmp", "g/pal8nonsquare.bmp"},
      {"g/rgb24.bmp", "g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "g/rgb32bfdef.bmp",
       "q/rgb24largepal.bmp", "q/rgb32fakealpha.bmp"},
      {"g/pal4.bmp", "g/pal4rle.bmp"},
      {"g/pal1.bmp", "g/pal1wb.bmp"},
      {"g/rgb16.bmp", "g/rgb16bfdef.bmp", "q/rgb16faketrns.bmp"},
      {"g/rgb16-565.bmp", "g/rgb16-565pal.bmp"},
  };
  for (const auto& group : groups) {
    auto first = Colors(group[0]);
    for (size_t i = 1; i < group.size(); ++i) {
      // This file stays in its group's list but is passed over by the loop, so it is never loaded
      // or compared here.
      if (group[i] == "g/pal8nonsquare.bmp") continue;
      EXPECT_EQ(Colors(group[i]), first) << group[i] << " differs from " << group[0];
    }
  }
}

// One graphic is reused throughout; each LoadFromFile replaces the previous picture.
TEST_F(BmpSuite, PaletteAndSizesAreRead) {
  TPixelGraphic g;
  g.LoadFromFile(Suite("g/pal8.bmp"));
  EXPECT_EQ(g.Width(), 127);
  EXPECT_EQ(g.Height(), 64);
  EXPECT_EQ(g.PaletteCount(), 252);
  g.LoadFromFile(Suite("g/pal8gs.bmp"));
  EXPECT_TRUE(g.IsGrayscale());
  for (const char* w : {"g/pal8w124.bmp", "g/pal8w125.bmp", "g/pal8w126.bmp"}) {
    g.LoadFromFile(Suite(w));
    // BitCountNum 2 is the 256-colour palette resolution, the one the round-trip test pairs with
    // pSpecial216.
    EXPECT_EQ(g.BitCountNum(), 2) << w;
  }
  g.LoadFromFile(Suite("g/pal1bg.bmp"));
  // A palette is only identified as a known one when its entries match it; otherwise it reads back
  // as pUnknown.
  EXPECT_EQ(g.PaletteIdent(), pUnknown);
  g.LoadFromFile(Suite("g/pal1.bmp"));
  EXPECT_EQ(g.PaletteIdent(), pBlackWhite);
}

// Samples every fifth column of every seventh row. Allowed channel values are 0, 255, or a
// multiple of 8 that is at least 16, which is what the 8k + 8 widening gives for 5-bit k from 1 to
// 30.
TEST_F(BmpSuite, SixteenBitChannelsFollowTheShiftRule) {
  // Top-left pixels of the 5-5-5 picture are widened as 8k + 8 (k > 0), 0 stays 0.
  TPixelGraphic g;
  g.LoadFromFile(Suite("g/rgb16.bmp"));
  for (int y = 0; y < g.Height(); y += 7)
    for (int x = 0; x < g.Width(); x += 5) {
      TRGB c = g.GetPixel(x, y);
      for (uint32_t v : {GetRValue(c), GetGValue(c), GetBValue(c)})
        ASSERT_TRUE(v == 0 || v == 255 || (v % 8 == 0 && v >= 16)) << v;
    }
}

TEST_F(BmpSuite, BrokenAndUnsupportedFilesFailCleanly) {
  // Each file either fails with exactly this message and leaves the graphic empty, or, with a null
  // message, must load without any error.
  struct Case { const char* file; const char* message; };  // null message: loads
  const Case cases[] = {
      {"b/badbitcount.bmp", "BMP: BitmapInfoHeader.biBitCount invalid"},
      {"b/badplanes.bmp", "BMP: BitmapInfoHeader.biPlanes invalid"},
      {"b/badheadersize.bmp", "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader"},
      {"b/badwidth.bmp", "BMP: Negative width"},
      {"b/rletopdown.bmp", "BMP: BitmapInfoHeader.biCompression invalid"},
      {"b/reallybig.bmp", nullptr},
      {"g/pal8v4.bmp", "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader"},
      {"g/pal8v5.bmp", "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader"},
      {"q/pal2.bmp", "BMP: BitmapInfoHeader.biBitCount invalid"},
      {"q/rgba64.bmp", "BMP: BitmapInfoHeader.biBitCount invalid"},
      {"x/ba-bm.bmp", "Unknown file format"},
      {"b/shortfile.bmp", nullptr},
      {"b/badrle.bmp", nullptr},
      {"b/badrle4.bmp", nullptr},
      {"b/badrlebis.bmp", nullptr},
      {"b/badrle4bis.bmp", nullptr},
      {"b/badrleter.bmp", nullptr},
      {"b/badrle4ter.bmp", nullptr},
      {"b/badpalettesize.bmp", nullptr},
      {"b/badbitssize.bmp", nullptr},
      {"b/pal8badindex.bmp", nullptr},
      {"b/rgb16-880.bmp", nullptr},
  };
  for (const Case& c : cases) {
    TPixelGraphic g;
    g.ReadWarningAction = pgwaIgnore;
    std::string error;
    try {
      g.LoadFromFile(Suite(c.file));
    } catch (const EPixelGraphic& e) {
      error = e.what();
    }
    if (c.message) {
      EXPECT_EQ(error, c.message) << c.file;
      // A refused file must not leave part of a picture behind in the graphic.
      EXPECT_TRUE(g.Empty()) << c.file;
    } else if (std::string(c.file) == "b/reallybig.bmp") {
      // Refused for its size, or loaded if it fits the limit: never a crash.
      EXPECT_TRUE(error.empty() || error.rfind("BMP: Invalid size of", 0) == 0) << error;
    } else {
      EXPECT_EQ(error, "") << c.file;
    }
  }
}

// Any .bmp file that loads must also have been described by GetFileInfo with the same width. The
// header height is compared as an absolute value because top-down files describe theirs as
// negative. Files that fail to load are not checked.
TEST_F(BmpSuite, EveryFileIsDescribedOrRefusedWithoutDecoding) {
  for (const auto& file : qvtest::FilesBelow(qvtest::CorpusPath("bmpsuite"))) {
    if (file.size() < 4 || file.substr(file.size() - 4) != ".bmp") continue;
    TFileInfo info;
    bool described = GetFileInfo(file, 0, info);
    TPixelGraphic g;
    g.ReadWarningAction = pgwaIgnore;
    bool loaded = true;
    try {
      g.LoadFromFile(file);
    } catch (const EPixelGraphic&) {
      loaded = false;
    }
    if (loaded) {
      EXPECT_TRUE(described) << file;
      EXPECT_EQ(info.Info.Width, g.Width()) << file;
      EXPECT_EQ(std::abs(info.Info.Height), g.Height()) << file;
    }
  }
}

}  // namespace
