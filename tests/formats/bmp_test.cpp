// The BMP family on hand-made files: writer layout, round trips, colour masks, run-length data,
// hostile headers.
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "test_support.h"

using namespace qv;

namespace {

// Builds a BMP file: file header, 40-byte information header, extra bytes (masks or colour
// table), pixel data.
std::vector<uint8_t> MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                             const std::vector<uint8_t>& extra, const std::vector<uint8_t>& pixels,
                             uint32_t colorsUsed = 0, uint32_t imageSize = 0) {
  std::vector<uint8_t> f{'B', 'M'};
  PutU32LE(f, static_cast<uint32_t>(54 + extra.size() + pixels.size()));
  PutU32LE(f, 0);
  PutU32LE(f, static_cast<uint32_t>(54 + extra.size()));
  PutU32LE(f, 40);
  PutU32LE(f, static_cast<uint32_t>(width));
  PutU32LE(f, static_cast<uint32_t>(height));
  PutU16LE(f, 1);
  PutU16LE(f, bits);
  PutU32LE(f, compression);
  PutU32LE(f, imageSize);
  PutU32LE(f, 0);
  PutU32LE(f, 0);
  PutU32LE(f, colorsUsed);
  PutU32LE(f, 0);
  f.insert(f.end(), extra.begin(), extra.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

std::vector<uint8_t> GrayTable(int n) {
  std::vector<uint8_t> t(4 * static_cast<size_t>(n), 0);
  for (size_t i = 0; i < t.size(); i += 4) t[i] = t[i + 1] = t[i + 2] = static_cast<uint8_t>(i / 4);
  return t;
}

TEST(Bmp, WrittenEightBitFileHasTheExactLayout) {
  TPixelGraphic g;
  g.SetSize(3, 2, 2);
  g.SetPaletteIdent(pGray256);
  auto bytes = qvtest::SaveBytes(g, "bmp");
  TByteReader r(bytes);
  EXPECT_EQ(r.U16LE(), 0x4D42);
  EXPECT_EQ(r.U32LE(), 1078u + g.ImageSize());
  EXPECT_EQ(r.U32LE(), 0u);
  EXPECT_EQ(r.U32LE(), 1078u);
  EXPECT_EQ(r.U32LE(), 40u);
  EXPECT_EQ(r.I32LE(), 3);
  EXPECT_EQ(r.I32LE(), 2);  // positive: bottom-up
  r.Skip(4 + 4 + 4 + 8);
  EXPECT_EQ(r.U32LE(), 256u);  // colours used
  EXPECT_EQ(bytes.size(), 1078u + 8u);
}

TEST(Bmp, EveryResolutionRoundTripsByteForByte) {
  const TPaletteIdent palettes[] = {pBlackWhite, pSys16, pSpecial216, pTrueColor};
  for (int n = 0; n <= 3; ++n) {
    TPixelGraphic g;
    g.SetSize(13, 7, n);
    g.SetPaletteIdent(palettes[n]);
    qvtest::FillPattern(g, n + 1);
    auto bytes = qvtest::SaveBytes(g, "bmp");
    TPixelGraphic back;
    qvtest::LoadBytes(back, bytes);
    ASSERT_EQ(back.BitCountNum(), n);
    EXPECT_EQ(back.PaletteIdent(), palettes[n]);
    EXPECT_EQ(0, memcmp(back.Bits(), g.Bits(), g.ImageSize())) << n;
    // The same bytes again when written a second time.
    EXPECT_EQ(qvtest::SaveBytes(back, "dib"), bytes) << n;
  }
}

TEST(Bmp, SixteenBitMasksWidenByTheShiftRule) {
  // 5-6-5 masks; one pixel each: green 63, green 1, white, black, red 1.
  std::vector<uint8_t> masks;
  PutU32LE(masks, 0xF800);
  PutU32LE(masks, 0x07E0);
  PutU32LE(masks, 0x001F);
  std::vector<uint8_t> px;
  for (uint16_t v : {uint16_t(63 << 5), uint16_t(1 << 5), uint16_t(0xFFFF), uint16_t(0),
                     uint16_t(1 << 11)})
    PutU16LE(px, v);
  px.resize(12, 0);
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(5, 1, 16, 3, masks, px));
  EXPECT_EQ(g.GetPixel(0, 0), RGB(0, 255, 0));
  EXPECT_EQ(g.GetPixel(1, 0), RGB(0, 8, 0));
  EXPECT_EQ(g.GetPixel(2, 0), RGB(255, 255, 255));
  EXPECT_EQ(g.GetPixel(3, 0), RGB(0, 0, 0));
  EXPECT_EQ(g.GetPixel(4, 0), RGB(16, 0, 0));  // 5-bit k > 0 gives 8k + 8
}

TEST(Bmp, ZeroMaskReadsAsZeroAndThirtyTwoBitUsesItsMasks) {
  std::vector<uint8_t> masks;
  PutU32LE(masks, 0x0000FF00);  // red in the second byte
  PutU32LE(masks, 0);           // no green
  PutU32LE(masks, 0xFF000000);  // blue in the top byte
  std::vector<uint8_t> px = {0x11, 0x22, 0x33, 0x44};
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(1, 1, 32, 3, masks, px));
  EXPECT_EQ(g.GetPixel(0, 0), RGB(0x22, 0, 0x44));
}

TEST(Bmp, TopDownRowsLandTheRightWayUp) {
  std::vector<uint8_t> px = {1, 2, 3, 0,   // top row in a top-down file: blue 1
                             9, 9, 9, 0};  // bottom row
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(1, -2, 24, 0, {}, px));
  EXPECT_EQ(g.Height(), 2);
  EXPECT_EQ(g.GetPixel(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(g.GetPixel(0, 1), RGB(9, 9, 9));
}

TEST(Bmp, TopDownFilesCutShortKeepTheirRowsAtTheTop) {
  // Two top-down 3 x 4 files holding only their first row and a half: 24 bits read in one
  // piece, 16-bit bit fields row by row.
  std::vector<uint8_t> rgb = {1, 2, 3, 1, 2, 3, 1, 2, 3, 0, 0, 0, 7, 7, 7};
  std::vector<uint8_t> masks;
  for (uint32_t m : {0x7C00u, 0x03E0u, 0x001Fu}) PutU32LE(masks, m);
  std::vector<uint8_t> fields = {0x1F, 0, 0x1F, 0, 0x1F, 0, 0, 0, 0xFF, 0x7F};
  for (auto [bits, file] : {std::pair{24, MakeBmp(3, -4, 24, 0, {}, rgb)},
                            std::pair{16, MakeBmp(3, -4, 16, 3, masks, fields)}}) {
    TPixelGraphic g;
    qvtest::LoadBytes(g, file);
    ASSERT_EQ(g.Height(), 4) << bits;
    TRGB top = bits == 24 ? RGB(3, 2, 1) : RGB(0, 0, 255);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(g.GetPixel(x, 0), top) << bits;
    EXPECT_EQ(g.GetPixel(0, 1), bits == 24 ? RGB(7, 7, 7) : RGB(255, 255, 255)) << bits;
    EXPECT_EQ(g.GetPixel(1, 1), 0u) << bits;
    for (int y = 2; y < 4; ++y) EXPECT_EQ(g.GetPixel(2, y), 0u) << bits;
  }
}

// A header may promise rows or columns that are not there: the reader works only on what the
// file holds. Row progress counts the rows it read.
TEST(Bmp, RowsAndColumnsWithoutDataCostNoWork) {
  std::vector<uint8_t> masks;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) PutU32LE(masks, m);
  struct Case {
    const char* what;
    int32_t width, height;
    uint16_t bits;
    uint32_t compression;
    std::vector<uint8_t> extra, pixels;
    int rowsRead;
  };
  const std::vector<Case> cases = {
      {"no rows, a huge width", 1090535551, 0, 16, 3, masks, {1, 2, 3, 4}, 0},
      {"no columns, a huge height", 0, 1593835639, 16, 3, masks, {1, 2, 3, 4}, 0},
      {"no columns, top-down", 0, -1593835639, 24, 0, {}, {1, 2, 3, 4}, 0},
      {"no columns, 32-bit", 0, 2000000000, 32, 0, {}, {}, 0},
      {"a huge row, eight bytes of it", 50000000, 3, 32, 0, {}, {9, 9, 9, 0, 9, 9, 9, 0}, 1},
  };
  for (const Case& c : cases) {
    TPixelGraphic g;
    int progress = 0;
    g.OnProgress = [&](TPixelGraphic*, int32_t, int32_t, bool&) { ++progress; };
    qvtest::LoadBytes(g, MakeBmp(c.width, c.height, c.bits, c.compression, c.extra, c.pixels));
    EXPECT_EQ(g.Width(), c.width) << c.what;
    EXPECT_EQ(g.Height(), c.height < 0 ? -c.height : c.height) << c.what;
    EXPECT_EQ(progress, c.rowsRead) << c.what;
  }
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(50000000, 3, 32, 0, {}, {9, 9, 9, 0, 9, 9, 9, 0}));
  EXPECT_EQ(g.GetPixel(1, 2), RGB(9, 9, 9));  // the bottom row, stored first
  EXPECT_EQ(g.GetPixel(2, 2), 0u);
  EXPECT_EQ(g.GetPixel(0, 0), 0u);
}

TEST(Bmp, ColorsUsedGivesThePaletteLengthAndIsClampedToCapacity) {
  std::vector<uint8_t> px(4, 0x12);
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(2, 1, 4, 0, GrayTable(3), px, 3));
  EXPECT_EQ(g.PaletteCount(), 3);
  EXPECT_EQ(g.GetPixel(1, 0), 2u);
  // 20 entries claimed for a 4-bit image: 16 are used, the other 4 skipped.
  auto table = GrayTable(20);
  TPixelGraphic h;
  qvtest::LoadBytes(h, MakeBmp(2, 1, 4, 0, table, px, 20));
  EXPECT_EQ(h.PaletteCount(), 16);
  EXPECT_EQ(h.PaletteEntry(15), RGB(15, 15, 15));
  EXPECT_EQ(h.GetPixel(0, 0), 1u);
}

TEST(Bmp, Rle8DecodesRunsAbsoluteRunsDeltasAndStopsAtTheDataEnd) {
  std::vector<uint8_t> rle = {
      3, 7,              // run of three 7s on the bottom row
      0, 3, 1, 2, 4, 0,  // absolute run of three, padded
      0, 0,              // end of line
      0, 2, 2, 0,        // delta: two right
      1, 5,              // one 5 at x = 2 of the top row
      0, 1};             // end of bitmap
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(6, 2, 8, 1, GrayTable(8), rle, 8));
  const uint32_t bottom[6] = {7, 7, 7, 1, 2, 4};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(g.GetPixel(x, 1), bottom[x]) << x;
  EXPECT_EQ(g.GetPixel(2, 0), 5u);
  EXPECT_EQ(g.GetPixel(0, 0), 0u);
}

TEST(Bmp, RleCommandsRunningPastTheImageOrDataAreClipped) {
  std::vector<uint8_t> rle = {255, 1,            // run far past the row end
                              0, 2, 255, 255,    // delta far outside
                              9, 3,              // nothing to draw there
                              0, 200, 1, 2, 3};  // absolute run cut by the end of data
  TPixelGraphic g;
  qvtest::LoadBytes(g, MakeBmp(4, 2, 8, 1, GrayTable(4), rle, 4));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(g.GetPixel(x, 1), 1u);
  // RLE4 alternates nibbles and also survives hostile runs.
  std::vector<uint8_t> rle4 = {5, 0x12, 0, 0, 0, 5, 0x34, 0x50, 0, 0, 200, 0xFF};
  TPixelGraphic h;
  qvtest::LoadBytes(h, MakeBmp(5, 3, 4, 2, GrayTable(16), rle4, 16));
  const uint32_t row[5] = {1, 2, 1, 2, 1};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(h.GetPixel(x, 2), row[x]);
  EXPECT_EQ(h.GetPixel(1, 1), 4u);
  EXPECT_EQ(h.GetPixel(4, 1), 0u);
}

TEST(Bmp, LargeRleDataDecodesCompletelyWithProgress) {
  // 300 x 300 8-bit, each row two runs, more than 65,535 bytes once padded with no-op deltas.
  std::vector<uint8_t> rle;
  for (int y = 0; y < 300; ++y) {
    rle.insert(rle.end(), {150, uint8_t(y), 150, uint8_t(y + 1)});
    for (int i = 0; i < 60; ++i) rle.insert(rle.end(), {0, 2, 0, 0});
    rle.insert(rle.end(), {0, 0});
  }
  ASSERT_GT(rle.size(), 65535u);
  TPixelGraphic g;
  int calls = 0;
  g.OnProgress = [&](TPixelGraphic*, int32_t, int32_t max, bool&) {
    EXPECT_EQ(max, 10);
    ++calls;
  };
  qvtest::LoadBytes(g, MakeBmp(300, 300, 8, 1, GrayTable(256), rle));
  EXPECT_EQ(g.GetPixel(0, 299), 0u);  // first stored row is the bottom one
  EXPECT_EQ(g.GetPixel(299, 299), 1u);
  EXPECT_EQ(g.GetPixel(0, 0), 299u % 256);
  EXPECT_EQ(g.GetPixel(299, 0), 300u % 256);
  EXPECT_GT(calls, 0);
}

TEST(Bmp, HostileHeadersGiveBmpErrors) {
  struct Case { const char* what; std::vector<uint8_t> file; const char* message; };
  std::vector<uint8_t> v108 = MakeBmp(1, 1, 24, 0, {}, {0, 0, 0, 0});
  v108[14] = 108;
  std::vector<uint8_t> planes = MakeBmp(1, 1, 24, 0, {}, {0, 0, 0, 0});
  planes[26] = 2;
  const Case cases[] = {
      {"v4 header", v108, "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader"},
      {"planes", planes, "BMP: BitmapInfoHeader.biPlanes invalid"},
      {"bit count", MakeBmp(1, 1, 2, 0, {}, {}), "BMP: BitmapInfoHeader.biBitCount invalid"},
      {"rle top-down", MakeBmp(1, -1, 8, 1, {}, {}), "BMP: BitmapInfoHeader.biCompression invalid"},
      {"rle4 on 8 bits", MakeBmp(1, 1, 8, 2, {}, {}), "BMP: BitmapInfoHeader.biCompression invalid"},
      {"negative width", MakeBmp(-5, 1, 24, 0, {}, {}), "BMP: Negative width"},
      {"huge", MakeBmp(2000000000, 2000000000, 24, 0, {}, {}),
       "BMP: Invalid size of 2000000000 x 2000000000 x 24 bit"},
      {"lowest height", MakeBmp(1, INT32_MIN, 24, 0, {}, {}),
       "BMP: Invalid size of 1 x 2147483648 x 24 bit"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (size_t n : {2, 3, 17})  // short streams that still begin with "BM"
    all.push_back({"short stream", std::vector<uint8_t>(v108.begin(), v108.begin() + n),
                   "BMP: Invalid size of BitmapInfoHeader/BitmapCoreHeader"});
  for (const Case& c : all) {
    TPixelGraphic g;
    try {
      qvtest::LoadBytes(g, c.file);
      ADD_FAILURE() << c.what << " loaded";
    } catch (const EPGBMPFileFormatReader& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    EXPECT_TRUE(g.Empty()) << c.what;
  }
}

TEST(Bmp, TruncatedPixelsAreNotAnError) {
  auto file = MakeBmp(4, 4, 24, 0, {}, std::vector<uint8_t>(48, 0xFF));
  file.resize(file.size() - 30);
  TPixelGraphic g;
  qvtest::LoadBytes(g, file);
  EXPECT_EQ(g.GetPixel(0, 3), RGB(255, 255, 255));  // first stored row is complete
  EXPECT_EQ(g.GetPixel(3, 0), 0u);                   // the rest stays cleared
}

TEST(Bmp, AbortStopsReadingWithoutError) {
  TPixelGraphic g;
  int ends = 0;
  g.OnProgress = [](TPixelGraphic*, int32_t, int32_t, bool& abort) { abort = true; };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  qvtest::LoadBytes(g, MakeBmp(100, 100, 24, 0, {}, std::vector<uint8_t>(30000, 0xFF)));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(g.GetPixel(0, 99), RGB(255, 255, 255));  // first chunk read
  EXPECT_EQ(g.GetPixel(0, 0), 0u);                   // the rest never read
}

TEST(Bmp, InfoDescribesWithoutDecoding) {
  struct Case { std::vector<uint8_t> file; std::string subFormat; int height; const char* colors; };
  const Case cases[] = {
      {MakeBmp(3, -2, 24, 0, {}, {}), "Windows, RGB, Top-Down", -2, "16.7M"},
      {MakeBmp(3, 2, 8, 1, {}, {}), "Windows, RLE8", 2, "256"},
      {MakeBmp(3, 2, 16, 3, std::vector<uint8_t>(12, 0), {}), "Windows", 2, "64K"},
  };
  for (const Case& c : cases) {
    TReadOnlyMemoryStream s(c.file.data(), c.file.size());
    TFileFormatReader* r = FindReader(s, "");
    ASSERT_NE(r, nullptr);
    TImageInfo info;
    r->GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_STREQ(info.Colors.c_str(), c.colors);
    EXPECT_EQ(info.Width, 3);
    EXPECT_THROW(r->GetInfo(s, 1, info), EPGBMPFileFormatReader);
  }
}

}  // namespace
