// qvtool's colour reduction options and its resize, rotate and flip commands, each checked
// against the same operation done in-process.
#include <gtest/gtest.h>

#include <filesystem>

#include "image/core/optimize_palette.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;
using qvtest::RunProgram;

namespace {

// Pixel (10, 2) becomes RGB(52, 14, 20), so resampling and palette reduction have many distinct
// colours to work on.
std::string MakePhoto(const std::string& dir, int w = 48, int h = 32) {
  TPixelGraphic g;
  g.SetSize(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      g.SetPixel(x, y, RGB((x * 5 + y) % 256, (y * 7) % 256, (x * y) % 256));
  std::string file = dir + "/photo.bmp";
  g.SaveToFile(file);
  return file;
}

void Load(TPixelGraphic& g, const std::string& file) {
  g.ReadWarningAction = pgwaIgnore;
  g.LoadFromFile(file);
}

// Compares resolved colours, so a palette image and a true-colour image can be equal even though
// one stores indices.
bool SamePixels(TPixelGraphic& a, TPixelGraphic& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixelColor(x, y) != b.GetPixelColor(x, y)) return false;
  return true;
}

}  // namespace

TEST(QvtoolConvert, OptimisedEightBitsReadByImageMagick) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir), out = dir + "/o.bmp";
  ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", in, out, "--bits", "8", "--palette", "optimized"}),
            0);
  TPixelGraphic g;
  Load(g, out);
  // Depth code 2 is the 8-bit palette depth; the table below maps 0, 1, 2 and 3 to 1, 4, 8 and 24
  // bits.
  EXPECT_EQ(g.BitCountNum(), 2);
  EXPECT_LE(g.PaletteCount(), 252);
  // The same conversion in-process: 236 colours of the image and the 16 system colours.
  TPixelGraphic source, expected;
  Load(source, in);
  OptimizePalette(expected, source, 252, true);
  // The palette is built first; then SetSize at depth 2 and StretchFrom map the source onto it at
  // the same size, and qvtool's output is expected to match this pixel for pixel.
  expected.SetSize(source.Width(), source.Height(), 2);
  expected.StretchFrom(source);
  EXPECT_TRUE(SamePixels(g, expected));
  // Checked after the in-process comparison, so that part still runs where ImageMagick is absent.
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick not installed";
  // The rgb: output is raw 8-bit R, G, B triples with no header, row by row, so its size must be
  // exactly 3 × width × height.
  ASSERT_EQ(RunProgram({"/usr/bin/convert", out, "-depth", "8", "rgb:" + dir + "/m.rgb"}), 0);
  auto rgb = qvtest::ReadFileBytes(dir + "/m.rgb");
  ASSERT_EQ(rgb.size(), size_t(3 * g.Width() * g.Height()));
  for (int y = 0, i = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x, i += 3)
      ASSERT_EQ(RGB(rgb[i], rgb[i + 1], rgb[i + 2]), g.GetPixelColor(x, y)) << x << "," << y;
}

TEST(QvtoolConvert, PalettesAndDepths) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir);
  // Each case holds the options, the expected depth code, the fixed palette when there is one, and
  // an upper bound on the palette's entries.
  struct TCase {
    std::vector<std::string> options;
    int bitCountNum;
    TPaletteIdent ident;  // pUnknown: optimised
    int maxEntries;
  };
  // For example, gray4 with --bits 8 keeps a four-entry grey palette stored at 8-bit depth;
  // --colors 5 alone yields 8 bits; --bits 24 has no palette, hence the bound of 0.
  const TCase cases[] = {
      {{"--bits", "1"}, 0, pBlackWhite, 2},
      {{"--bits", "1", "--colors", "2"}, 0, pUnknown, 2},
      {{"--palette", "bw"}, 0, pBlackWhite, 2},
      {{"--palette", "gray16"}, 1, pGray16, 16},
      {{"--palette", "gray4", "--bits", "8"}, 2, pGray4, 4},
      {{"--palette", "sys16"}, 1, pSys16, 16},
      {{"--palette", "gray256"}, 2, pGray256, 256},
      {{"--palette", "216"}, 2, pSpecial216, 216},
      {{"--palette", "252"}, 2, pSpecial252, 252},
      {{"--bits", "4"}, 1, pUnknown, 16},
      {{"--colors", "5"}, 2, pUnknown, 5},
      {{"--bits", "24"}, 3, pTrueColor, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {QV_QVTOOL, "convert", in, dir + "/c.bmp"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    std::string err;
    // Every case has at least two options, so options[1] exists.
    ASSERT_EQ(RunProgram(argv, nullptr, &err), 0) << c.options[0] << " " << c.options[1] << err;
    TPixelGraphic g;
    Load(g, dir + "/c.bmp");
    EXPECT_EQ(g.BitCountNum(), c.bitCountNum) << c.options[1];
    // Optimised palettes have no fixed identity, so only their size is checked.
    if (c.ident != pUnknown) {
      EXPECT_EQ(g.PaletteIdent(), c.ident) << c.options[1];
    }
    EXPECT_LE(g.PaletteCount(), c.maxEntries) << c.options[1];
  }
}

TEST(QvtoolConvert, NoDitherStoresTheNearestColour) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir);
  ASSERT_EQ(
      RunProgram({QV_QVTOOL, "convert", in, dir + "/n.bmp", "--palette", "216", "--no-dither"}), 0);
  TPixelGraphic source, g;
  Load(source, in);
  Load(g, dir + "/n.bmp");
  // The expected index comes from the output's own palette, the one qvtool chose for 216 colours.
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x)
      ASSERT_EQ(g.GetPixel(x, y), g.NearestIndex(source.GetPixelColor(x, y))) << x << "," << y;
  // With dithering some pixels differ from their nearest colour.
  ASSERT_EQ(RunProgram({QV_QVTOOL, "convert", in, dir + "/d.bmp", "--palette", "216"}), 0);
  TPixelGraphic d;
  Load(d, dir + "/d.bmp");
  // Shows that the dithered file differs from the undithered one, so the first check was not
  // passed by a file that would look the same either way.
  EXPECT_FALSE(SamePixels(d, g));
}

TEST(QvtoolConvert, ImpossibleCombinationsAreUsageErrors) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir);
  // Each set must be rejected with exit code 2 and no output: an unsupported depth, fixed palettes
  // that do not fit the depth, an unknown palette name, colour counts of 300 and 1, 20 colours at
  // 4 bits, a count together with a fixed palette, and a missing value.
  const std::vector<std::vector<std::string>> bad = {
      {"--bits", "3"},
      {"--bits", "1", "--palette", "gray16"},
      {"--bits", "24", "--palette", "bw"},
      {"--palette", "web"},
      {"--colors", "300"},
      {"--colors", "1"},
      {"--colors", "20", "--bits", "4"},
      {"--colors", "8", "--palette", "216"},
      {"--bits"},
  };
  for (const auto& options : bad) {
    std::vector<std::string> argv = {QV_QVTOOL, "convert", in, dir + "/x.bmp"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string err;
    EXPECT_EQ(RunProgram(argv, nullptr, &err), 2) << options[0];
    // rfind from position 0 checks that the message starts with the prefix.
    EXPECT_EQ(err.rfind("qvtool: ", 0), 0u) << err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.bmp")) << options[0];
  }
}

TEST(QvtoolResize, EachStretchModeMatchesTheLibrary) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir);
  TPixelGraphic source;
  Load(source, in);
  const std::pair<const char*, TStretchMode> modes[] = {
      {"fast", smFast}, {"medium", smMedium}, {"precise", smPrecise}};
  // The two sizes, one smaller and one larger than 48 × 32, run shrinking and enlarging through
  // each mode.
  for (const auto& [name, mode] : modes)
    for (auto [w, h] : {std::pair{20, 13}, std::pair{97, 70}}) {
      std::string out = dir + "/r.bmp";
      ASSERT_EQ(RunProgram({QV_QVTOOL, "resize", in, out, std::to_string(w), std::to_string(h),
                            "--stretch", name}),
                0);
      TPixelGraphic g, expected;
      Load(g, out);
      // The mode is set before SetSize and StretchFrom, so the reference resamples the same way
      // qvtool was told to.
      expected.StretchMode = mode;
      expected.SetSize(w, h, 3);
      expected.StretchFrom(source);
      EXPECT_TRUE(SamePixels(g, expected)) << name << " " << w << "x" << h;
    }
  // "best" is no mode name and a zero width is no size; both are usage errors.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "resize", in, dir + "/r.bmp", "10", "10", "--stretch", "best"}),
            2);
  EXPECT_EQ(RunProgram({QV_QVTOOL, "resize", in, dir + "/r.bmp", "0", "10"}), 2);
}

TEST(QvtoolRotate, AnglesModesAndSizes) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir, 30, 20);
  TPixelGraphic source;
  Load(source, in);
  struct TCase {
    const char* degrees;
    bool nearest, keepSize;
  };
  // 90 and -30 use the default resampling; 30 adds --nearest; 45 adds --keep-size, which keeps the
  // 30 × 20 canvas.
  for (const TCase& c : {TCase{"90", false, false}, TCase{"-30", false, false},
                         TCase{"30", true, false}, TCase{"45", false, true}}) {
    std::vector<std::string> argv = {QV_QVTOOL, "rotate", in, dir + "/t.bmp", c.degrees};
    if (c.nearest) argv.push_back("--nearest");
    if (c.keepSize) argv.push_back("--keep-size");
    ASSERT_EQ(RunProgram(argv), 0) << c.degrees;
    TPixelGraphic g, expected;
    Load(g, dir + "/t.bmp");
    // Mirrors the options: RotateMode 0 for --nearest, 1 otherwise.
    expected.RotateMode = c.nearest ? 0 : 1;
    // With --keep-size the reference is sized to the source first and Rotate gets false; otherwise
    // Rotate gets true on an unsized graphic, and SamePixels also compares the resulting sizes.
    if (c.keepSize) {
      expected.SetSize(source.Width(), source.Height(), 3);
      expected.Rotate(false, source, std::stod(c.degrees));
    } else {
      expected.Rotate(true, source, std::stod(c.degrees));
    }
    EXPECT_TRUE(SamePixels(g, expected)) << c.degrees;
  }
  std::string err;
  // "inf" is accepted as a number, so it passes argument parsing and fails in the library with
  // exit code 1; "ninety" is not a number and is a usage error with exit code 2.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "rotate", in, dir + "/t.bmp", "inf"}, nullptr, &err), 1);
  EXPECT_NE(err.find("Invalid value for Angle"), std::string::npos) << err;
  EXPECT_EQ(RunProgram({QV_QVTOOL, "rotate", in, dir + "/t.bmp", "ninety"}), 2);
}

TEST(QvtoolFlip, BothDirections) {
  std::string dir = qvtest::TempDir(), in = MakePhoto(dir, 7, 5);
  TPixelGraphic source;
  Load(source, in);
  for (const char* direction : {"horizontal", "vertical"}) {
    ASSERT_EQ(RunProgram({QV_QVTOOL, "flip", in, dir + "/f.bmp", direction}), 0);
    TPixelGraphic g;
    Load(g, dir + "/f.bmp");
    bool h = direction[0] == 'h';
    // In the 7 × 5 picture a horizontal flip maps x to 6 − x and a vertical flip maps y to 4 − y;
    // for example, output (0, 1) flipped horizontally comes from (6, 1).
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x)
        ASSERT_EQ(g.GetPixelColor(x, y), source.GetPixelColor(h ? 6 - x : x, h ? y : 4 - y))
            << direction;
  }
  // An unknown direction is a usage error.
  EXPECT_EQ(RunProgram({QV_QVTOOL, "flip", in, dir + "/f.bmp", "diagonal"}), 2);
}
