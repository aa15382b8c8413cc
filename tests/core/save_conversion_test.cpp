// Saving through a writer that cannot take the image's colour resolution: the fallback order
// picks the target, the warning action decides, and a converted copy is written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "image/core/exceptions.h"
#include "image/core/messages.h"
#include "image/core/palettes.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/color_conversion.h"
#include "image/formats/file_format.h"
#include "image/formats/warnings.h"
#include "test_support.h"

using namespace qv;

namespace {

// What the test writer was handed.
struct TWritten {
  // calls counts Write invocations, so a test can tell a refused save (0) from a written one; the
  // other fields describe only the last call and are reset wholesale by SetUp before each test.
  int calls = 0;
  int bitCountNum = -1;
  TPaletteIdent ident = pNone;
  std::vector<TRGB> palette;
  std::vector<TRGB> pixels;
  TPixelGraphic* graphic = nullptr;
};
// Kept global because the writers are handed to RegisterWriter as unique_ptrs, so the tests hold
// no pointer to them; Write reports here instead.
TWritten written;

class TRecordingWriter : public TFileFormatWriter {
 public:
  // CanWriteResolutions is the set the save compares with the graphic's own resolution, and
  // FormatName ("Test " plus the extension) is the name the warning texts checked below are built
  // from.
  TRecordingWriter(const char* ext, TColorResolutions accepted) {
    Extension = ext;
    FormatName = std::string("Test ") + ext;
    ClassName = "TRecordingWriter";
    CanWriteResolutions = accepted;
  }
  // Palette and pixels are copied out here because the tests read them after the save returns;
  // written.graphic is only ever compared as an address against the source.
  void Write(TStream& stream, TPixelGraphic& g) override {
    ++written.calls;
    written.bitCountNum = g.BitCountNum();
    written.ident = g.PaletteIdent();
    written.graphic = &g;
    written.palette.clear();
    for (int i = 0; i < g.PaletteCount(); ++i) written.palette.push_back(g.PaletteEntry(i));
    written.pixels.clear();
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) written.pixels.push_back(g.GetPixelColor(x, y));
    // The four bytes make each successful Write visible in the output: out.Size() of 4 in one
    // test, and an existing file for the stat checks in another.
    const uint8_t mark[4] = {'T', 'E', 'S', 'T'};
    stream.Write(mark, 4);
  }
};

class SaveConversion : public ::testing::Test {
 protected:
  // Registered once for the suite: t1bit takes only black and white, tgj only 256 greys or true
  // colour, and t2c, t16c and t256c one palette size each, so a test chooses the conversion by
  // extension.
  static void SetUpTestSuite() {
    RegisterWriter(std::make_unique<TRecordingWriter>("t1bit", ResolutionBit(crBlackWhite)));
    RegisterWriter(std::make_unique<TRecordingWriter>(
        "tgj", ResolutionBit(cr256Grays) | ResolutionBit(crTrueColor)));
    RegisterWriter(std::make_unique<TRecordingWriter>("t2c", ResolutionBit(cr2Colors)));
    RegisterWriter(std::make_unique<TRecordingWriter>("t16c", ResolutionBit(cr16Colors)));
    RegisterWriter(std::make_unique<TRecordingWriter>("t256c", ResolutionBit(cr256Colors)));
  }
  void SetUp() override {
    written = TWritten{};
    prompts = 0;
    // The hook records what it was shown and returns answer, so a test picks OK or Cancel by
    // setting answer before saving; it captures this, which is why TearDown removes it.
    SetPromptHook([this](const std::string& caption, const std::string& text, TPromptButtons b) {
      ++prompts;
      lastCaption = caption;
      lastText = text;
      lastButtons = b;
      return answer;
    });
  }
  void TearDown() override { SetPromptHook(nullptr); }

  // Red is 10x, green 15y and blue x*y mod 256, so the default 24 x 16 holds many distinct colours
  // and every palette writer needs a lossy conversion.
  static void Photo(TPixelGraphic& g, int w = 24, int h = 16) {
    g.SetSize(w, h, 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) g.SetPixel(x, y, RGB(10 * x, 15 * y, (x * y) % 256));
  }
  // Raw buffer bytes, ImageSize of them from Bits, used to show a converting save leaves the
  // source buffer untouched.
  static std::vector<uint8_t> Pixels(TPixelGraphic& g) {
    return std::vector<uint8_t>(g.Bits(), g.Bits() + g.ImageSize());
  }

  int prompts = 0;
  std::string lastCaption, lastText;
  TPromptButtons lastButtons = TPromptButtons::OK;
  TPromptResult answer = TPromptResult::OK;
};

}  // namespace

TEST_F(SaveConversion, TrueColourThroughABlackAndWhiteWriter) {
  TPixelGraphic g;
  Photo(g);
  g.SaveColorResWarningAction = pgwaIgnore;
  auto before = Pixels(g);
  TMemoryStream out;
  g.SaveToStreamAs(out, "t1bit");
  ASSERT_EQ(written.calls, 1);
  EXPECT_EQ(written.bitCountNum, 0);
  EXPECT_EQ(written.ident, pBlackWhite);
  // A different address shows a converted copy was written rather than g itself.
  EXPECT_NE(written.graphic, &g);
  EXPECT_EQ(prompts, 0);
  // The copy is the default dithered conversion, whatever the source's own settings.
  TPixelGraphic expected;
  // A fresh graphic with default settings, filled by StretchFrom at equal size, gives the
  // conversion the written copy must match pixel for pixel.
  expected.SetSize(g.Width(), g.Height(), 0);
  expected.SetPaletteIdent(pBlackWhite);
  expected.StretchFrom(g);
  std::vector<TRGB> want;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) want.push_back(expected.GetPixelColor(x, y));
  EXPECT_EQ(written.pixels, want);
  EXPECT_EQ(Pixels(g), before);  // the source keeps its pixels
  EXPECT_EQ(out.Size(), 4);
}

TEST_F(SaveConversion, CopyDithersEvenWhenTheSourceDoesNot) {
  TPixelGraphic a, b;
  Photo(a);
  Photo(b);
  // Only a has dithering off; identical output from a and b shows the copy takes none of the
  // source's dither setting.
  a.Dither = false;
  a.SaveColorResWarningAction = b.SaveColorResWarningAction = pgwaIgnore;
  TMemoryStream out;
  a.SaveToStreamAs(out, "t1bit");
  auto fromA = written.pixels;
  b.SaveToStreamAs(out, "t1bit");
  EXPECT_EQ(fromA, written.pixels);
}

TEST_F(SaveConversion, Sys16ThroughAGreyOrTrueColourWriterBecomesTrueColour) {
  TPixelGraphic g;
  g.SetSize(16, 2, 1);
  g.SetPaletteIdent(pSys16);
  // Row 0 holds indices 0..15 and row 1 the same reversed; each must come out as the standard
  // system colour, which needs true colour since not all sixteen are greys.
  for (int x = 0; x < 16; ++x) g.SetPixel(x, 0, uint32_t(x)), g.SetPixel(x, 1, uint32_t(15 - x));
  g.SaveColorResWarningAction = pgwaIgnore;
  TMemoryStream out;
  g.SaveToStreamAs(out, "tgj");
  EXPECT_EQ(written.bitCountNum, 3);
  EXPECT_EQ(written.ident, pTrueColor);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(written.pixels[x], StandardPalette(pSys16)[x]);
}

TEST_F(SaveConversion, Gray16ThroughAGreyOrTrueColourWriterBecomes256Greys) {
  TPixelGraphic g;
  g.SetSize(16, 1, 1);
  g.SetPaletteIdent(pGray16);
  for (int x = 0; x < 16; ++x) g.SetPixel(x, 0, uint32_t(x));
  g.SaveColorResWarningAction = pgwaIgnore;
  TMemoryStream out;
  g.SaveToStreamAs(out, "tgj");
  EXPECT_EQ(written.bitCountNum, 2);
  EXPECT_EQ(written.ident, pGray256);
  // Index x becomes 17x, so index 15 gives 255 and the sixteen levels fit exactly into 256 greys.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(written.pixels[x], RGB(17 * x, 17 * x, 17 * x));
}

TEST_F(SaveConversion, OptimisedPalettesForColourWriters) {
  struct TCase {
    const char* ext;
    int bits;
    int maxEntries;
  };
  // Every written pixel must be found in the written palette, showing the copy only uses colours
  // of its own palette; 252 is the most allowed for 256 colours.
  for (const TCase& c : {TCase{"t2c", 0, 2}, TCase{"t16c", 1, 16}, TCase{"t256c", 2, 252}}) {
    TPixelGraphic g;
    Photo(g, 40, 30);
    g.SaveColorResWarningAction = pgwaIgnore;
    TMemoryStream out;
    g.SaveToStreamAs(out, c.ext);
    EXPECT_EQ(written.bitCountNum, c.bits) << c.ext;
    EXPECT_LE(int(written.palette.size()), c.maxEntries) << c.ext;
    EXPECT_GE(int(written.palette.size()), 2) << c.ext;
    for (TRGB p : written.pixels)
      EXPECT_NE(std::find(written.palette.begin(), written.palette.end(), p),
                written.palette.end());
  }
  // After the loop written holds the t256c case, the last one run.
  std::vector<TRGB> tail(written.palette.end() - 16, written.palette.end());
  EXPECT_EQ(tail, StandardPalette(pSys16));  // the 256-colour copy keeps the system colours
}

TEST_F(SaveConversion, SameResolutionWritesTheGraphicItself) {
  TPixelGraphic g;
  g.SetSize(3, 3, 0);
  g.SetPaletteIdent(pBlackWhite);
  // Raise would throw if a conversion were needed; no throw and the same address show a matching
  // resolution bypasses the warning entirely.
  g.SaveColorResWarningAction = pgwaRaise;
  TMemoryStream out;
  g.SaveToStreamAs(out, "t1bit");
  EXPECT_EQ(written.graphic, &g);
}

TEST_F(SaveConversion, OKBoxWarnsThenWrites) {
  TPixelGraphic g;
  Photo(g);
  g.SaveColorResWarningAction = pgwaOKBox;
  TMemoryStream out;
  g.SaveToStreamAs(out, "t1bit");
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(lastButtons, TPromptButtons::OK);
  // Message 17 takes the writer's format name, the source's resolution name and the target's.
  EXPECT_EQ(lastText, FormatMessage3(17, "Test t1bit", "16.7 million colors", "black and white"));
  EXPECT_EQ(written.calls, 1);
}

TEST_F(SaveConversion, CancelWritesNothing) {
  std::string dir = qvtest::TempDir();
  std::string file = dir + "/cancelled.t1bit";
  TPixelGraphic g;
  Photo(g);
  g.SaveColorResWarningAction = pgwaOKCancelBox;
  answer = TPromptResult::Cancel;
  try {
    // The writer is chosen from the .t1bit extension; the stat check after this shows a cancelled
    // save leaves no file behind.
    g.SaveToFile(file);
    ADD_FAILURE() << "no exception";
  } catch (const EPGCannotWriteColorRes& e) {
    EXPECT_EQ(std::string(e.what()), FormatMessage2(18, "Test t1bit", "16.7 million colors"));
  }
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(lastButtons, TPromptButtons::OKCancel);
  EXPECT_EQ(written.calls, 0);
  struct stat st {};
  EXPECT_NE(::stat(file.c_str(), &st), 0);
  // Raise refuses without asking.
  g.SaveColorResWarningAction = pgwaRaise;
  EXPECT_THROW(g.SaveToFile(file), EPGCannotWriteColorRes);
  EXPECT_EQ(prompts, 1);
  EXPECT_NE(::stat(file.c_str(), &st), 0);
  // OK in the same box goes ahead and writes the file.
  g.SaveColorResWarningAction = pgwaOKCancelBox;
  answer = TPromptResult::OK;
  g.SaveToFile(file);
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(written.calls, 1);
}

TEST_F(SaveConversion, CopySharesTheSourceProgressEvents) {
  TPixelGraphic g;
  Photo(g);
  g.SaveColorResWarningAction = pgwaIgnore;
  int starts = 0, ends = 0, steps = 0;
  TPixelGraphic* sender = nullptr;
  g.OnProgressStart = [&](TPixelGraphic* s) { ++starts, sender = s; };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  g.OnProgress = [&](TPixelGraphic*, int32_t, int32_t, bool&) { ++steps; };
  TMemoryStream out;
  g.SaveToStreamAs(out, "t256c");  // a palette count pass, then the conversion
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(ends, 2);
  // Two progress runs, a palette counting pass and the conversion, each report one step per row,
  // and the sender is the copy, not g.
  EXPECT_EQ(steps, 2 * g.Height());
  EXPECT_NE(sender, &g);
}

TEST(ConvertToColorResolution, EveryResolutionGetsItsDepthAndPalette) {
  struct TCase {
    TColorResolution target;
    int bits;
    TPaletteIdent ident;  // pUnknown: an optimised palette
    int maxEntries;
  };
  const TCase cases[] = {
      {crBlackWhite, 0, pBlackWhite, 2}, {cr2Colors, 0, pUnknown, 2},
      {cr16Grays, 1, pGray16, 16},       {cr16SysColors, 1, pSys16, 16},
      {cr16Colors, 1, pUnknown, 16},     {cr256Grays, 2, pGray256, 256},
      {cr256Colors, 2, pUnknown, 252},   {crTrueColor, 3, pTrueColor, 0},
  };
  TPixelGraphic source;
  source.SetSize(20, 10, 3);
  qvtest::FillPattern(source, 8);
  TFileFormatWriter writer;
  for (const auto& c : cases) {
    auto copy = ConvertToColorResolution(source, crTrueColor, c.target, writer);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Width(), 20);
    EXPECT_EQ(copy->Height(), 10);
    EXPECT_EQ(copy->BitCountNum(), c.bits) << int(c.target);
    if (c.ident != pUnknown) {
      EXPECT_EQ(copy->PaletteIdent(), c.ident) << int(c.target);
    }
    EXPECT_LE(copy->PaletteCount(), c.maxEntries) << int(c.target);
    if (c.target != crTrueColor) continue;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) ASSERT_EQ(copy->GetPixelColor(x, y), source.GetPixelColor(x, y));
  }
}
