// Cross-checks with ImageMagick and gifsicle: GIFs they write (interlaced, local tables,
// transparency, 2 to 256 colours, animations) load here with the first image's pixels as
// ImageMagick renders it, and GIFs written here read back the same in both tools.
// Skipped where the tools are not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include "image/core/stream.h"
#include "test_support.h"

namespace {

const char* const kConvert = "/usr/bin/convert";
const char* const kGifsicle = "/usr/bin/gifsicle";

bool Have(const char* tool) {
  return ::access(tool, X_OK) == 0;
}

int RunTool(const std::vector<std::string>& argv, std::string* out = nullptr) {
  std::string err;
  int rc = qvtest::RunProgram(argv, out, &err);
  EXPECT_EQ(rc, 0) << argv[0] << ": " << err;
  return rc;
}

// The first image of a file as ImageMagick renders it, 4 bytes a pixel.
std::string MagickRGBA(const std::string& file) {
  std::string out;
  RunTool({kConvert, file + "[0]", "-depth", "8", "rgba:-"}, &out);
  return out;
}

// Every opaque pixel of ImageMagick's rendering has the graphic's colour.
void ExpectSamePixels(const std::string& file) {
  SCOPED_TRACE(file);
  qv::TPixelGraphic g;
  g.LoadFromFile(file);
  std::string rgba = MagickRGBA(file);
  ASSERT_EQ(rgba.size(), static_cast<size_t>(g.Width()) * g.Height() * 4);
  int bad = 0;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(rgba.data()) +
                         (static_cast<size_t>(y) * g.Width() + x) * 4;
      if (p[3] == 0) continue;
      if (g.GetPixelColor(x, y) != qv::RGB(p[0], p[1], p[2])) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

// ImageMagick stores two colours in one bit; the writer takes 8-bit graphics only.
void ToEightBits(const std::string& file, qv::TPixelGraphic& g) {
  qv::TPixelGraphic src;
  src.LoadFromFile(file);
  ASSERT_NE(src.PaletteCount(), 0);
  g.SetSize(src.Width(), src.Height(), 2);
  g.SetPaletteCount(src.PaletteCount());
  for (int i = 0; i < src.PaletteCount(); ++i) g.SetPaletteEntry(i, src.PaletteEntry(i));
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) g.SetPixel(x, y, src.GetPixel(x, y));
  g.IdentifyPalette();
}

class GifPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have(kConvert) || !Have(kGifsicle)) GTEST_SKIP() << "ImageMagick or gifsicle missing";
    dir_ = qvtest::TempDir();
    RunTool({kConvert, "-seed", "5", "-size", "97x61", "plasma:fractal", dir_ + "/src.ppm"});
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(GifPeerTest, FilesWrittenByThePeersLoadAsImageMagickShowsThem) {
  const std::string src = Path("src.ppm");
  struct {
    const char* name;
    std::vector<std::string> options;
  } magick[] = {
      {"c256.gif", {"-colors", "256"}},
      {"c2.gif", {"-colors", "2"}},
      {"c5.gif", {"-colors", "5"}},
      {"c16i.gif", {"-colors", "16", "-interlace", "GIF"}},
      {"transparent.gif", {"-colors", "64", "-fuzz", "20%", "-transparent", "white"}},
      {"gif87.gif", {"-colors", "32"}},
  };
  for (const auto& m : magick) {
    std::vector<std::string> argv{kConvert, src};
    argv.insert(argv.end(), m.options.begin(), m.options.end());
    argv.push_back(std::string(m.name) == "gif87.gif" ? "GIF87:" + Path(m.name) : Path(m.name));
    RunTool(argv);
    ExpectSamePixels(Path(m.name));
  }
  // An animation whose frames carry their own colour tables.
  RunTool({kConvert, "-delay", "20", "(", src, "-colors", "40", ")", "(", src, "-negate", "-colors",
           "90", ")", Path("anim.gif")});
  ExpectSamePixels(Path("anim.gif"));
  // gifsicle's own encoder: interlaced, optimised, reduced colours.
  RunTool(
      {kGifsicle, "--interlace", "-O3", "--colors", "16", Path("c256.gif"), "-o", Path("s16.gif")});
  ExpectSamePixels(Path("s16.gif"));
  RunTool({kGifsicle, "--no-interlace", Path("c16i.gif"), "-o", Path("s16n.gif")});
  ExpectSamePixels(Path("s16n.gif"));
}

TEST_F(GifPeerTest, FilesWrittenHereReadTheSameInThePeers) {
  for (const char* colors : {"2", "17", "252"}) {
    const std::string in = Path(std::string("in") + colors + ".bmp");
    RunTool({kConvert, Path("src.ppm"), "-colors", colors, "-type", "Palette", "BMP3:" + in});
    qv::TPixelGraphic g;
    ToEightBits(in, g);
    const std::string ours = Path(std::string("ours") + colors + ".gif");
    g.SaveToFile(ours);
    ExpectSamePixels(ours);
    // gifsicle decodes and re-encodes it; the result reads here as the original.
    std::string info;
    RunTool({kGifsicle, "--info", ours}, &info);
    EXPECT_NE(info.find("1 image"), std::string::npos) << info;
    const std::string again = Path(std::string("again") + colors + ".gif");
    RunTool({kGifsicle, "--careful", ours, "-o", again});
    qv::TPixelGraphic back;
    back.LoadFromFile(again);
    ASSERT_EQ(back.Width(), g.Width());
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x)
        ASSERT_EQ(back.GetPixelColor(x, y), g.GetPixelColor(x, y)) << x << "," << y;
  }
}

}  // namespace
