// The TIFF writer: its exact layout, its settings and files that read back unchanged.
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/tiff_format.h"
#include "test_support.h"
#include "tiff_test_files.h"

namespace {

using tifftest::Parse;

// Restores every writer setting after each test.
class TIFFWriter : public ::testing::Test {
 protected:
  // The restored values are the ones TagsComeInOrderWithTheirTypes expects, such as compression 1
  // and resolutions of 300/1 per inch.
  void TearDown() override {
    qv::TIFFCompression = 1;
    qv::TIFFWriteCMYK = false;
    qv::TIFFWhiteIsZero = false;
    qv::TIFFBigEndian = false;
    qv::TIFFResolutionUnit = qv::truInch;
    qv::TIFFXResolution = {300, 1};
    qv::TIFFYResolution = {300, 1};
    qv::TIFFReadAllPages = false;
  }
};

// bitCountNum 3 sets no palette. pUnknown fills every entry that PaletteCapacity gives with
// RGB(i*7, 255-i, i*3+1). Any other ident sets that named palette. The pixel content then depends
// on seed.
std::unique_ptr<qv::TPixelGraphic> Make(int w, int h, int bitCountNum, qv::TPaletteIdent ident,
                                        uint32_t seed = 1) {
  auto g = std::make_unique<qv::TPixelGraphic>();
  g->SetSize(w, h, bitCountNum);
  if (bitCountNum == 3) {
  } else if (ident == qv::pUnknown) {  // an arbitrary palette
    int n = qv::PaletteCapacity(bitCountNum);
    g->SetPaletteCount(n);
    for (int i = 0; i < n; ++i) g->SetPaletteEntry(i, qv::RGB(i * 7, 255 - i, i * 3 + 1));
  } else {
    g->SetPaletteIdent(ident);
  }
  qvtest::FillPattern(*g, seed);
  return g;
}

std::vector<uint8_t> Write(qv::TPixelGraphic& g) {
  qv::TMemoryStream s;
  qv::TTIFFileFormatWriter().Write(s, g);
  EXPECT_EQ(s.Position(), s.Size());  // left at the end of the written data
  return s.Data();
}

// After requiring the same size and bit count, compares colours rather than palette indices; the
// streamed x,y names the first differing pixel.
void ExpectSameImage(qv::TPixelGraphic& a, qv::TPixelGraphic& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  ASSERT_EQ(a.BitCount(), b.BitCount());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << x << "," << y;
}

TEST_F(TIFFWriter, TagsComeInOrderWithTheirTypes) {
  auto g = Make(100, 100, 3, qv::pTrueColor);
  auto file = Write(*g);
  auto p = Parse(file);
  // '*' is 42, and the first IFD starts right after the 8-byte header, before the image data.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("II*\0", 4));
  EXPECT_EQ(p.firstIFD, 8u);
  // The 13 tags come in ascending order. Tag 254 gets 0, tag 296 gets 2 for the inch unit, and the
  // 100 x 100 x 3 image is 30000 bytes.
  std::vector<uint16_t> order = {254, 256, 257, 258, 259, 262, 273, 277, 278, 279, 282, 283, 296};
  EXPECT_EQ(p.order, order);
  struct Want {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint32_t> values;
  } wants[] = {
      {254, 4, 1, {0}},        {256, 4, 1, {100}},     {257, 4, 1, {100}},
      {258, 3, 3, {8, 8, 8}},  {259, 3, 1, {1}},       {262, 3, 1, {2}},
      {277, 3, 1, {3}},        {278, 4, 1, {100}},     {279, 4, 1, {30000}},
      {282, 5, 1, {300, 1}},   {283, 5, 1, {300, 1}},  {296, 3, 1, {2}},
  };
  for (const auto& w : wants) {
    SCOPED_TRACE(w.tag);
    EXPECT_EQ(p.tags[w.tag].type, w.type);
    EXPECT_EQ(p.tags[w.tag].count, w.count);
    EXPECT_EQ(p.tags[w.tag].values, w.values);
  }
  EXPECT_EQ(p.next, 0u);
  // One strip: the offset stands in the entry, the data right after the IFD's values.
  uint32_t offset = p.tags[273].values[0];
  EXPECT_EQ(offset % 2, 0u);
  // The single strip is the last thing in the file.
  EXPECT_EQ(offset + 30000, file.size());
  // SHORT values stand left-aligned, followed by two zero bytes.
  size_t compressionEntry = 8 + 2 + 12 * 4;
  EXPECT_EQ(file[compressionEntry + 8], 1);
  EXPECT_EQ(file[compressionEntry + 10], 0);
  EXPECT_EQ(file[compressionEntry + 11], 0);
}

TEST_F(TIFFWriter, StripsHoldAtMost32767BytesAndStartEven) {
  struct Case {
    int w, h, bitCountNum;
    uint16_t compression;
    bool cmyk;
    uint32_t rowsPerStrip, strips;
  } cases[] = {
      {100, 100, 3, 1, false, 100, 1},     // 32767 div 300 = 109, limited to the height
      {1000, 1000, 3, 1, false, 10, 100},
      {1000, 1000, 3, 32773, false, 5, 200},
      {1000, 30, 3, 1, true, 8, 4},        // CMYK rows of 4000 bytes
      {33000, 2, 2, 1, false, 1, 2},       // a row longer than a strip still gets one row
      {99, 7, 0, 1, false, 7, 1},
      {999, 999, 1, 32773, false, 32, 32},
  };
  // Rows per strip are 32767 div the row's bytes, at least 1 and at most the height. 1000 pixels
  // of 3 bytes give 10 rows. CMYK rows of 4000 bytes give 8 rows, in strips of 8, 8, 8 and 6. 99
  // one-bit pixels make 13-byte rows, so all 7 rows fit. With 32773, the tested rows per strip are
  // 5 and 32.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.compression);
    qv::TIFFCompression = c.compression;
    qv::TIFFWriteCMYK = c.cmyk;
    auto g = Make(c.w, c.h, c.bitCountNum,
                  c.bitCountNum == 3   ? qv::pTrueColor
                  : c.bitCountNum == 0 ? qv::pBlackWhite
                                       : qv::pUnknown);
    auto file = Write(*g);
    auto p = Parse(file);
    EXPECT_EQ(p.tags[278].values[0], c.rowsPerStrip);
    ASSERT_EQ(p.tags[273].count, c.strips);
    ASSERT_EQ(p.tags[279].count, c.strips);
    uint32_t end = 0;
    for (uint32_t s = 0; s < c.strips; ++s) {
      uint32_t offset = p.tags[273].values[s], count = p.tags[279].values[s];
      EXPECT_EQ(offset % 2, 0u);
      if (s == 0) end = offset;
      EXPECT_GE(offset, end);
      EXPECT_LE(offset - end, 1u);  // at most one padding byte between strips
      // The bound of 66000 allows the single-row strips of the 33000-pixel case, whose rows exceed
      // 32767 bytes.
      EXPECT_LE(count, std::max<uint32_t>(32767, 2 * 33000));
      end = offset + count;
    }
    // The strips run back to back up to the end of the file.
    EXPECT_EQ(end, file.size());
    qv::TPixelGraphic back;
    qvtest::LoadBytes(back, file, "tif");
    if (!c.cmyk) ExpectSameImage(*g, back);
  }
}

TEST_F(TIFFWriter, PhotometricAndColorMapFollowThePalette) {
  struct Case {
    int bitCountNum;
    qv::TPaletteIdent ident;
    bool whiteIsZero;
    uint32_t photometric;
    uint32_t mapCount;  // 0: no ColorMap
  } cases[] = {
      {0, qv::pBlackWhite, false, 1, 0}, {0, qv::pBlackWhite, true, 0, 0},
      {1, qv::pGray16, false, 1, 0},     {1, qv::pGray16, true, 0, 0},
      {1, qv::pSys16, false, 3, 48},     {1, qv::pUnknown, true, 3, 48},
      {2, qv::pGray256, false, 1, 0},    {2, qv::pGray256, true, 0, 0},
      {2, qv::pUnknown, false, 3, 768},
  };
  // Bilevel and grey palettes give photometric 1, or 0 with WhiteIsZero. Other palettes give 3
  // with a ColorMap of 3 * 2^bits values (48 for 16 entries, 768 for 256), whatever WhiteIsZero
  // says.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bitCountNum << " " << int(c.ident) << " " << c.whiteIsZero);
    qv::TIFFWhiteIsZero = c.whiteIsZero;
    auto g = Make(9, 5, c.bitCountNum, c.ident);
    auto file = Write(*g);
    auto p = Parse(file);
    EXPECT_EQ(p.tags[262].values[0], c.photometric);
    EXPECT_EQ(p.tags[258].values, std::vector<uint32_t>{static_cast<uint32_t>(g->BitCount())});
    EXPECT_EQ(p.tags.count(320), c.mapCount ? 1u : 0u);
    // The ColorMap adds a fourteenth tag.
    EXPECT_EQ(p.order.size(), c.mapCount ? 14u : 13u);
    if (c.mapCount) {
      const auto& map = p.tags[320].values;
      ASSERT_EQ(map.size(), c.mapCount);
      uint32_t n = c.mapCount / 3;
      for (uint32_t i = 0; i < n; ++i) {
        qv::TRGB color = g->PaletteEntry(static_cast<int>(i));
        // Multiplying by 257 spreads 0..255 over 0..65535: 255 becomes 65535 and 1 becomes 257.
        EXPECT_EQ(map[i], qv::GetRValue(color) * 257);
        EXPECT_EQ(map[n + i], qv::GetGValue(color) * 257);
        EXPECT_EQ(map[2 * n + i], qv::GetBValue(color) * 257);
      }
    }
    qv::TPixelGraphic back;
    qvtest::LoadBytes(back, file, "tif");
    ExpectSameImage(*g, back);
  }
}

TEST_F(TIFFWriter, WhiteIsZeroInvertsTheStoredValues) {
  auto g = Make(8, 1, 2, qv::pGray256);
  for (int x = 0; x < 8; ++x) g->SetPixel(x, 0, static_cast<uint32_t>(x * 30));
  qv::TIFFWhiteIsZero = true;
  auto file = Write(*g);
  uint32_t strip = Parse(file).tags[273].values[0];
  // Stored bytes are 255 minus the value, so x=2 holds 60 and is stored as 195.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(file[strip + x], 255 - x * 30);
  // WhiteIsZero is still on for this bilevel image.
  auto bw = Make(10, 1, 0, qv::pBlackWhite);
  for (int x = 0; x < 10; ++x) bw->SetPixel(x, 0, x < 3 ? 1 : 0);
  file = Write(*bw);
  strip = Parse(file).tags[273].values[0];
  EXPECT_EQ(file[strip], 0x1F);      // white pixels 0..2 stored as 0
  EXPECT_EQ(file[strip + 1], 0xC0);  // the two pixels of the second byte, padding cleared
}

TEST_F(TIFFWriter, CMYKTakesTheBlackOutOfTheInks) {
  qv::TIFFWriteCMYK = true;
  auto g = Make(3, 1, 3, qv::pTrueColor);
  g->SetPixelColor(0, 0, qv::RGB(200, 100, 50));
  g->SetPixelColor(1, 0, qv::RGB(0, 0, 0));
  g->SetPixelColor(2, 0, qv::RGB(255, 255, 255));
  auto file = Write(*g);
  auto p = Parse(file);
  EXPECT_EQ(p.tags[262].values[0], 5u);
  EXPECT_EQ(p.tags[277].values[0], 4u);
  EXPECT_EQ(p.tags[258].values, (std::vector<uint32_t>{8, 8, 8, 8}));
  uint32_t s = p.tags[273].values[0];
  // K is 255 minus the largest of R, G and B, and each ink is 255 minus its channel minus K.
  // (200,100,50) gives K = 55 and inks 0, 100, 150. Black is all K, and white is all zero.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + s, file.begin() + s + 12),
            (std::vector<uint8_t>{0, 100, 150, 55, 0, 0, 0, 255, 0, 0, 0, 0}));
  qv::TPixelGraphic back;
  qvtest::LoadBytes(back, file, "tif");
  // The reader's 255 - ink - K restores 200, 100, 50 exactly.
  ExpectSameImage(*g, back);
}

TEST_F(TIFFWriter, EverySettingReadsBackTheSameImage) {
  struct Image {
    int bitCountNum;
    qv::TPaletteIdent ident;
  } images[] = {{0, qv::pBlackWhite}, {1, qv::pGray16},  {1, qv::pUnknown},
                {2, qv::pGray256},    {2, qv::pUnknown}, {3, qv::pTrueColor}};
  // 6 images times 2 compressions, 2 byte orders and 2 values of alternate give 48 files. A width
  // of 37 leaves part-filled last bytes at 1 and 4 bits.
  for (const auto& im : images)
    for (uint16_t compression : {1, 32773})
      for (bool big : {false, true})
        for (bool alternate : {false, true}) {  // WhiteIsZero, or CMYK for 24 bits
          SCOPED_TRACE(::testing::Message() << im.bitCountNum << " " << compression << " " << big
                                            << " " << alternate);
          qv::TIFFCompression = compression;
          qv::TIFFBigEndian = big;
          qv::TIFFWhiteIsZero = alternate;
          qv::TIFFWriteCMYK = alternate;
          auto g = Make(37, 23, im.bitCountNum, im.ident, 5);
          auto file = Write(*g);
          EXPECT_EQ(file[0], big ? 'M' : 'I');
          qv::TPixelGraphic back;
          qvtest::LoadBytes(back, file, "tif");
          ExpectSameImage(*g, back);
          // The palette ident must come back too, not just the colours.
          EXPECT_EQ(back.PaletteIdent(), g->PaletteIdent());
        }
}

TEST_F(TIFFWriter, ResolutionSettingsAreWritten) {
  qv::TIFFResolutionUnit = qv::truCentimetre;
  // The rationals are written as given, without reduction, and the centimetre unit is stored as 3.
  qv::TIFFXResolution = {1181, 10};
  qv::TIFFYResolution = {591, 5};
  qv::TIFFBigEndian = true;
  auto g = Make(4, 4, 3, qv::pTrueColor);
  auto p = Parse(Write(*g));
  EXPECT_EQ(p.tags[282].values, (std::vector<uint32_t>{1181, 10}));
  EXPECT_EQ(p.tags[283].values, (std::vector<uint32_t>{591, 5}));
  EXPECT_EQ(p.tags[296].values[0], 3u);
}

TEST_F(TIFFWriter, SeveralImagesChainTheirDirectories) {
  auto a = Make(11, 7, 2, qv::pUnknown, 1);  // 77 bytes: the next IFD needs a padding byte
  auto b = Make(5, 9, 3, qv::pTrueColor, 2);
  auto c = Make(3, 3, 0, qv::pBlackWhite, 3);
  qv::TMemoryStream s;
  qv::TTIFFileFormatWriter w;
  // BeginWrite, one WriteImage per page and EndWrite chain the pages. Each IFD's next field holds
  // the offset of the following IFD, and the last one holds 0.
  w.BeginWrite(s);
  w.WriteImage(s, *a);
  w.WriteImage(s, *b);
  w.WriteImage(s, *c);
  w.EndWrite(s);
  auto first = Parse(s.Data());
  ASSERT_NE(first.next, 0u);
  EXPECT_EQ(first.next % 2, 0u);
  auto second = Parse(s.Data(), first.next);
  // The second IFD is b's, 5 pixels wide.
  EXPECT_EQ(second.tags[256].values[0], 5u);
  EXPECT_EQ(Parse(s.Data(), second.next).next, 0u);
  qv::TIFFReadAllPages = true;
  qv::TPixelGraphic* originals[] = {a.get(), b.get(), c.get()};
  for (int i = 0; i < 3; ++i) {
    qv::TPixelGraphic back;
    // pgwaRaise makes any warning while reading a page fail the test.
    back.ReadWarningAction = qv::pgwaRaise;
    qv::TReadOnlyMemoryStream in(s.Data().data(), s.Data().size());
    back.LoadFromStream(in, "tif", i);
    ExpectSameImage(*originals[i], back);
  }
}

TEST_F(TIFFWriter, ProgressRunsToTheLastRowAndCannotAbort) {
  auto g = Make(6, 4, 3, qv::pTrueColor);
  std::vector<int> steps;
  int starts = 0, ends = 0;
  g->OnProgressStart = [&](qv::TPixelGraphic*) { ++starts; };
  g->OnProgressEnd = [&](qv::TPixelGraphic*) { ++ends; };
  g->OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    // The writer reports max as the last row index, 3 for 4 rows, with one step per row from 0;
    // the reader reports max as the height.
    EXPECT_EQ(max, 3);
    steps.push_back(step);
    // abort is set at every step, yet all four steps run and the file reads back whole.
    abort = true;
  };
  auto file = Write(*g);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  // Cleared so that the handler's max check and abort do not act on the reader during the load.
  g->OnProgress = nullptr;
  qv::TPixelGraphic back;
  qvtest::LoadBytes(back, file, "tif");
  ExpectSameImage(*g, back);
}

TEST_F(TIFFWriter, RefusesEmptyImagesAndUnknownCompressions) {
  qv::TPixelGraphic empty;
  // Width 0 is refused with the same message the reader uses.
  empty.SetSize(0, 5, 3);
  qv::TMemoryStream s;
  try {
    qv::TTIFFileFormatWriter().Write(s, empty);
    FAIL();
  } catch (const qv::EPGTIFFileFormatWriter& e) {
    EXPECT_STREQ(e.what(), "TIFF: Width = 0 or Height = 0");
  }
  // 5 is neither 1 nor 32773, the two values used elsewhere, and it fails only at write time with
  // an internal error.
  qv::TIFFCompression = 5;
  auto g = Make(2, 2, 3, qv::pTrueColor);
  try {
    qv::TTIFFileFormatWriter().Write(s, *g);
    FAIL();
  } catch (const qv::EPGTIFFileFormatWriter& e) {
    EXPECT_STREQ(e.what(), "TIFF: Internal Error");
  }
}

TEST_F(TIFFWriter, RegisteredForBothExtensions) {
  auto* tif = qv::FindWriter("tif");
  auto* tiff = qv::FindWriter("tiff");
  ASSERT_NE(tif, nullptr);
  ASSERT_NE(tiff, nullptr);
  // Only "tif" is listed, while both extensions share the same CanWriteResolutions.
  EXPECT_TRUE(tif->Listed);
  EXPECT_FALSE(tiff->Listed);
  EXPECT_TRUE(tif->MultiImage);
  EXPECT_EQ(tif->CanWriteResolutions, 253);
  EXPECT_EQ(tiff->CanWriteResolutions, 253);
  EXPECT_EQ(tif->FormatName, "Tagged Image File Format");
  auto g = Make(7, 3, 1, qv::pGray16);
  // The image is saved through the "tiff" extension and loaded back without naming a format.
  auto bytes = qvtest::SaveBytes(*g, "tiff");
  qv::TPixelGraphic back;
  qvtest::LoadBytes(back, bytes);
  ExpectSameImage(*g, back);
}

}  // namespace
