// The Targa writer: the header it builds, the colour map, bottom-up rows, and what it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/tga_format.h"
#include "test_support.h"

using namespace qv;

namespace {

// Writes the graphic with the Targa writer into a memory stream and returns all its bytes.
std::vector<uint8_t> Written(TPixelGraphic& g) {
  TMemoryStream s;
  TTGAFileFormatWriter().Write(s, g);
  return s.Data();
}

// Writer refusals are caught as the same EPGTGAFileFormatReader type the reader throws.
template <class F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const EPGTGAFileFormatReader& e) {
    return e.what();
  }
  return "no error";
}

// Reads a little-endian 16-bit header field.
int U16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8);
}

TEST(TgaWriter, TrueColourHeaderAndBottomUpRows) {
  TPixelGraphic g;
  g.SetSize(3, 2, 3);
  g.SetPixelColor(0, 0, RGB(1, 2, 3));     // top left
  g.SetPixelColor(2, 1, RGB(40, 50, 60));  // bottom right
  auto b = Written(g);
  // 3 pixels of 3 bytes give 9 bytes a row with no padding, so two rows add 18 bytes after the
  // 18-byte header.
  ASSERT_EQ(b.size(), 18u + 18u);
  // Type 2, width 3 and height 2 at bytes 12 and 14, depth 24, descriptor 0: rows go bottom-up.
  const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0};
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 18), header);
  // The first stored row is image row 1; its third pixel starts at 18 + 6 = 24 and is written
  // blue, green, red.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.begin() + 27),
            (std::vector<uint8_t>{60, 50, 40}));
  // Byte 27 starts the second stored row, image row 0.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 27, b.begin() + 30), (std::vector<uint8_t>{3, 2, 1}));
}

TEST(TgaWriter, ColourMappedFileCarriesExactlyThePaletteEntries) {
  TPixelGraphic g;
  g.SetSize(5, 4, 2);
  g.SetPaletteCount(200);
  for (int i = 0; i < 200; ++i) g.SetPaletteEntry(i, RGB(i, 199 - i, i / 2));
  qvtest::FillPattern(g, 3);
  auto b = Written(g);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(U16(b, 3), 0);
  EXPECT_EQ(U16(b, 5), 200);
  EXPECT_EQ(b[7], 24);
  EXPECT_EQ(b[16], 8);
  EXPECT_EQ(b[17], 0);
  // 200 map entries of 3 bytes, then 5 x 4 one-byte indices; the map is not padded to 256 entries.
  ASSERT_EQ(b.size(), 18u + 600u + 20u);
  // Entry 7 is (7, 192, 3), found at 18 + 21, past the header and entries 0 to 6.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 18 + 3 * 7, b.begin() + 18 + 3 * 8),
            (std::vector<uint8_t>{3, 192, 7}));  // entry 7 as blue, green, red

  TPixelGraphic back;
  qvtest::LoadBytes(back, b, "tga");
  ASSERT_EQ(back.PaletteCount(), 200);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(back.PaletteEntry(i), g.PaletteEntry(i));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) ASSERT_EQ(back.GetPixel(x, y), g.GetPixel(x, y));
}

TEST(TgaWriter, TrueColourReadsBackIdentically) {
  TPixelGraphic g;
  g.SetSize(33, 17, 3);
  qvtest::FillPattern(g, 9);
  TPixelGraphic back;
  qvtest::LoadBytes(back, qvtest::SaveBytes(g, "tga"), "tga");
  ASSERT_EQ(back.BitCount(), 24);
  for (int y = 0; y < g.Height(); ++y)
    ASSERT_TRUE(std::equal(g.ScanLine(y), g.ScanLine(y) + 3 * 33, back.ScanLine(y))) << y;
}

TEST(TgaWriter, RefusesWhatItsHeaderCannotDescribe) {
  TPixelGraphic wide;
  // 65536 does not fit the 16-bit width field, nor does 70000 fit the height.
  wide.SetSize(65536, 1, 2);
  TMemoryStream s;
  EXPECT_EQ(ErrorOf([&] { TTGAFileFormatWriter().Write(s, wide); }),
            "TGA: Invalid size of 65536 x 1");
  TPixelGraphic tall;
  tall.SetSize(1, 70000, 3);
  EXPECT_EQ(ErrorOf([&] { TTGAFileFormatWriter().Write(s, tall); }),
            "TGA: Invalid size of 1 x 70000");
  // Bit count numbers 0 and 1 have no Targa form here.
  for (int bitCountNum : {0, 1}) {
    TPixelGraphic g;
    g.SetSize(4, 4, bitCountNum);
    EXPECT_EQ(ErrorOf([&] { TTGAFileFormatWriter().Write(s, g); }),
              "TGA: Invalid color resolution");
  }
  // Nothing reached the stream: every refusal comes before any byte is written.
  EXPECT_EQ(s.Size(), 0);
}

TEST(TgaWriter, LargestSideStillFits) {
  TPixelGraphic g;
  g.SetSize(65535, 1, 2);
  // The grey palette still goes out as a 256-entry map: 768 bytes before 65535 one-byte indices.
  g.SetPaletteIdent(pGray256);
  auto b = Written(g);
  EXPECT_EQ(U16(b, 12), 65535);
  EXPECT_EQ(b.size(), 18u + 768u + 65535u);
}

TEST(TgaWriter, ProgressRunsOverEveryRowWhateverTheHandlerSays) {
  TPixelGraphic g;
  g.SetSize(2, 3, 3);
  std::vector<int> steps;
  int starts = 0, ends = 0;
  g.OnProgressStart = [&](TPixelGraphic* sender) {
    EXPECT_EQ(sender, &g);
    ++starts;
  };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  // Setting abort on every step does not stop the writer: all three rows are reported and written.
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 3);
    steps.push_back(step);
    abort = true;
  };
  EXPECT_EQ(Written(g).size(), 18u + 18u);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
}

TEST(TgaWriter, SavingPicksTheWriterByExtension) {
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  // The extension with a leading dot and in capitals still chooses the Targa writer, which writes
  // type 2 for a 24-bit image.
  auto b = qvtest::SaveBytes(g, ".TGA");
  ASSERT_GE(b.size(), 18u);
  EXPECT_EQ(b[2], 2);
}

}  // namespace
