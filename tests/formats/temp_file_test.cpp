// The private temporary file: exact layout, full round trip, and refusal of damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "image/core/exceptions.h"
#include "image/core/extended_float.h"
#include "test_support.h"

using namespace qv;

namespace {

TEST(ExtendedFloat, EncodesLikeThe80BitFormat) {
  // 1.0 = mantissa 0x8000000000000000, exponent 16383.
  auto one = EncodeExtended(1.0);
  // Little-endian: eight mantissa bytes with the explicit top bit 0x80 in byte 7, then the
  // exponent 16383 = 0x3FFF in bytes 8 and 9.
  const uint8_t expectOne[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(0, memcmp(one.data(), expectOne, 10));
  // -2.0 has exponent 16384 = 0x4000, and the sign bit joins the top byte, giving 0xC0 in byte 9
  // and 0x00 in byte 8.
  auto minusTwo = EncodeExtended(-2.0);
  EXPECT_EQ(minusTwo[9], 0xC0);
  EXPECT_EQ(minusTwo[8], 0x00);
  // Exact equality holds only if the 64-bit mantissa carries all 53 bits of the double and
  // decoding drops none of them.
  for (double v : {1.8, 2.2, 0.0, -0.5, 1e-300, 123456.789})
    EXPECT_EQ(DecodeExtended(EncodeExtended(v).data()), v) << v;
  EXPECT_TRUE(std::isinf(DecodeExtended(EncodeExtended(INFINITY).data())));
}

TEST(TempFile, RoundTripKeepsPixelsPaletteAndSettings) {
  std::string file = qvtest::TempDir() + "/state.tmp";
  TPixelGraphic g;
  g.SetSize(9, 5, 2);
  g.SetPaletteCount(200);
  for (int i = 0; i < 200; ++i) g.SetPaletteEntry(i, RGB(i, 255 - i, i / 2));
  qvtest::FillPattern(g, 11);
  g.Gamma = 2.2;
  g.BackgroundPixel = 7;
  g.Dither = false;
  g.DitherErrorLimit = 77;
  g.StretchMode = smMedium;
  g.RotateMode = 0;
  g.SaveColorResWarningAction = pgwaRaise;
  g.SetTransparent(true);
  g.TransparentColor = 0x010203;
  g.SaveToTempFile(file);

  auto bytes = qvtest::ReadFileBytes(file);
  // 85 fixed bytes, four per palette entry, then the pixels: 200 entries add 800 bytes.
  ASSERT_EQ(bytes.size(), 85u + 4 * 200 + g.ImageSize());
  // A 20-byte signature comes first; byte 20 holds the depth number passed to SetSize, here 2.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), "PG-private-temp-file");
  EXPECT_EQ(bytes[20], 2);
  EXPECT_EQ(bytes[77], 200);

  TPixelGraphic back;
  back.LoadFromTempFile(file);
  EXPECT_EQ(back.PaletteCount(), 200);
  // A palette set entry by entry comes back as pUnknown, while a standard one keeps its ident, as
  // the next test shows.
  EXPECT_EQ(back.PaletteIdent(), pUnknown);
  // Entry 199 was set as RGB(199, 255 - 199, 199 / 2), that is (199, 56, 99).
  EXPECT_EQ(back.PaletteEntry(199), RGB(199, 56, 99));
  EXPECT_DOUBLE_EQ(back.Gamma, 2.2);
  EXPECT_EQ(back.BackgroundPixel, 7u);
  EXPECT_FALSE(back.Dither);
  EXPECT_EQ(back.DitherErrorLimit, 77);
  EXPECT_EQ(back.StretchMode, smMedium);
  EXPECT_EQ(back.RotateMode, 0);
  EXPECT_EQ(back.SaveColorResWarningAction, pgwaRaise);
  EXPECT_TRUE(back.Transparent());
  EXPECT_EQ(back.TransparentColor, 0x010203u);
  EXPECT_EQ(0, memcmp(back.Bits(), g.Bits(), g.ImageSize()));
}

TEST(TempFile, StandardPaletteKeepsItsIdentity) {
  std::string file = qvtest::TempDir() + "/gray.tmp";
  TPixelGraphic g;
  g.SetSize(4, 4, 2);
  g.SetPaletteIdent(pGray256);
  g.SaveToTempFile(file);
  TPixelGraphic back;
  back.LoadFromTempFile(file);
  EXPECT_EQ(back.PaletteIdent(), pGray256);
}

TEST(TempFile, DamagedFilesAreRefused) {
  std::string dir = qvtest::TempDir();
  TPixelGraphic g;
  g.SetSize(3, 3, 1);
  g.SetPaletteIdent(pGray16);
  g.SaveToTempFile(dir + "/good.tmp");
  const auto good = qvtest::ReadFileBytes(dir + "/good.tmp");

  struct Damage { const char* what; size_t offset; uint8_t value; };
  // Width is four little-endian bytes at 24 to 27, so 0x80 in byte 27 makes it negative; 17
  // palette entries exceed the 16 a depth of 1 holds; the image size sits after 81 fixed bytes and
  // pGray16's 64 palette bytes.
  const Damage damages[] = {
      {"signature", 0, 'X'},       {"bit count 4", 20, 4},
      {"negative width", 27, 0x80}, {"stretch mode", 59, 9},
      {"warning action", 63, 4},    {"palette over capacity", 77, 17},
      {"image size", 81 + 64, 1},
  };
  for (const Damage& d : damages) {
    auto bytes = good;
    bytes[d.offset] = d.value;
    qvtest::WriteFileBytes(dir + "/bad.tmp", bytes);
    TPixelGraphic back;
    EXPECT_THROW(back.LoadFromTempFile(dir + "/bad.tmp"), EPGInvalidTempFile) << d.what;
  }
  // A huge size in a small file is refused before anything is allocated.
  auto huge = good;
  // Width and height both become 0x7FFFFFFF, far beyond the few bytes the file holds.
  huge[24] = 0xFF, huge[25] = 0xFF, huge[26] = 0xFF, huge[27] = 0x7F;
  huge[28] = 0xFF, huge[29] = 0xFF, huge[30] = 0xFF, huge[31] = 0x7F;
  qvtest::WriteFileBytes(dir + "/huge.tmp", huge);
  TPixelGraphic back;
  EXPECT_THROW(back.LoadFromTempFile(dir + "/huge.tmp"), EPGInvalidTempFile);
  // A truncated pixel block.
  qvtest::WriteFileBytes(dir + "/cut.tmp", std::vector<uint8_t>(good.begin(), good.end() - 1));
  EXPECT_THROW(back.LoadFromTempFile(dir + "/cut.tmp"), EPGInvalidTempFile);
}

}  // namespace
