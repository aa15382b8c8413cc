// The Targa reader on files built here: orientations, pixel depths, colour maps, run-length
// packets across rows, and every header, size and stream check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/tga_format.h"
#include "test_support.h"

using namespace qv;

namespace {

// Builds Targa bytes field by field; the defaults describe a 1 x 1 uncompressed 24-bit true-colour
// image stored bottom-up, and tests change only the fields they need.
struct TgaFile {
  int idLength = 0, colorMapType = 0, imageType = 2, firstEntry = 0, mapLength = 0, entrySize = 0;
  int width = 1, height = 1, depth = 24, descriptor = 0;
  std::vector<uint8_t> map, pixels;

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> b(18, 0);
    // Header words are little-endian: low byte first.
    auto put16 = [&](int at, int v) {
      b[at] = static_cast<uint8_t>(v);
      b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    b[0] = static_cast<uint8_t>(idLength);
    b[1] = static_cast<uint8_t>(colorMapType);
    b[2] = static_cast<uint8_t>(imageType);
    put16(3, firstEntry);
    put16(5, mapLength);
    b[7] = static_cast<uint8_t>(entrySize);
    put16(8, 17);  // origin: ignored
    put16(12, width);
    put16(14, height);
    b[16] = static_cast<uint8_t>(depth);
    b[17] = static_cast<uint8_t>(descriptor);
    // The ID is idLength letters cycling through A to Z, placed between the header and the map, so
    // the reader must skip it by its length.
    for (int i = 0; i < idLength; ++i) b.push_back(static_cast<uint8_t>('A' + i % 26));
    b.insert(b.end(), map.begin(), map.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
  }
};

// The "tga" extension is what selects the Targa reader.
void Load(TPixelGraphic& g, const std::vector<uint8_t>& bytes) {
  qvtest::LoadBytes(g, bytes, "tga");
}

// Runs the action and returns the Targa reader exception's message, or "no error" when nothing is
// thrown; other exceptions escape.
template <class F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const EPGTGAFileFormatReader& e) {
    return e.what();
  }
  return "no error";
}

std::string LoadError(const std::vector<uint8_t>& bytes) {
  TPixelGraphic g;
  return ErrorOf([&] { Load(g, bytes); });
}

// A 3 x 2 true-colour picture, file rows in file order, pixel (i) = (10 i, 100 + i, 200 - i).
TgaFile TrueColor3x2(int depth) {
  TgaFile f;
  f.width = 3;
  f.height = 2;
  f.depth = depth;
  for (int i = 0; i < 6; ++i) {
    f.pixels.push_back(static_cast<uint8_t>(200 - i));
    f.pixels.push_back(static_cast<uint8_t>(100 + i));
    f.pixels.push_back(static_cast<uint8_t>(10 * i));
    if (depth == 32) f.pixels.push_back(0x5A);
  }
  return f;
}

TRGB FilePixel(int i) {
  return RGB(10 * i, 100 + i, 200 - i);
}

// Descriptor bit 4 (16) mirrors each row and bit 5 (32) makes the first file row the top; 48 sets
// both.
TEST(TgaReader, DescriptorBitsPlaceRowsAndColumns) {
  struct Case {
    int descriptor;
    bool mirrored, topDown;
  };
  for (int depth : {24, 32}) {
    for (Case c : {Case{0, false, false}, Case{16, true, false}, Case{32, false, true},
                   Case{48, true, true}}) {
      TgaFile f = TrueColor3x2(depth);
      f.descriptor = c.descriptor;
      TPixelGraphic g;
      Load(g, f.Bytes());
      ASSERT_EQ(g.BitCount(), 24);
      for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 3; ++x) {
          // File row r lands at image row r when top-down and at 1 - r otherwise, e.g. descriptor
          // 0 puts file pixel 0 at (0, 1), and 16 puts it at (2, 1).
          int y = c.topDown ? r : 1 - r;
          int ix = c.mirrored ? 2 - x : x;
          EXPECT_EQ(g.GetPixelColor(ix, y), FilePixel(3 * r + x))
              << "depth " << depth << " descriptor " << c.descriptor;
        }
    }
  }
}

TEST(TgaReader, BottomUpAndTopDownStoragesOfOnePictureAreIdentical) {
  TgaFile bottomUp = TrueColor3x2(24);
  TgaFile topDown = bottomUp;
  topDown.descriptor = 32;
  // A rotation by 9 bytes, one row of three 3-byte pixels, swaps the two rows, so with descriptor
  // 32 the same picture is stored top row first.
  std::rotate(topDown.pixels.begin(), topDown.pixels.begin() + 9, topDown.pixels.end());
  TPixelGraphic a, b;
  Load(a, bottomUp.Bytes());
  Load(b, topDown.Bytes());
  ASSERT_EQ(a.ImageSize(), b.ImageSize());
  // The two graphics must agree byte for byte, not just in colour.
  EXPECT_TRUE(std::equal(a.Bits(), a.Bits() + a.ImageSize(), b.Bits()));
}

TEST(TgaReader, SixteenBitPixelsUseFiveBitsEachAndIgnoreTheTopBit) {
  TgaFile f;
  f.width = 4;
  f.depth = 16;
  // The words are little-endian: 0x7FFF sets every five-bit channel to 31 and 0xFFFF adds the top
  // bit, both giving 31 << 3 = 248; 0x001F is blue only and 0x83E0 is green with the top bit set.
  f.pixels = {0xFF, 0x7F, 0xFF, 0xFF, 0x1F, 0x00, 0xE0, 0x83};
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.BitCount(), 24);
  EXPECT_EQ(g.GetPixelColor(0, 0), RGB(248, 248, 248));
  EXPECT_EQ(g.GetPixelColor(1, 0), RGB(248, 248, 248));
  EXPECT_EQ(g.GetPixelColor(2, 0), RGB(0, 0, 248));
  EXPECT_EQ(g.GetPixelColor(3, 0), RGB(0, 248, 0));
}

// Image type 3 without a map is read as 8-bit indices into the grey palette, so index 128 shows as
// grey 128.
TEST(TgaReader, GreyFileWithoutColourMapGetsTheGreyPalette) {
  TgaFile f;
  f.imageType = 3;
  f.width = 3;
  f.depth = 8;
  f.pixels = {0, 128, 255};
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.PaletteIdent(), pGray256);
  EXPECT_EQ(g.GetPixelColor(1, 0), RGB(128, 128, 128));
}

// An 8-bit colour-mapped file whose map entry e is (e, 255 - e, e / 2) in the entry size given.
TgaFile ColorMapped(int entries, int entrySize, int firstEntry = 0) {
  TgaFile f;
  f.colorMapType = 1;
  f.imageType = 1;
  f.firstEntry = firstEntry;
  f.mapLength = entries;
  f.entrySize = entrySize;
  f.width = 4;
  f.depth = 8;
  for (int e = 0; e < entries; ++e) {
    uint8_t r = static_cast<uint8_t>(e), g = static_cast<uint8_t>(255 - e),
            b = static_cast<uint8_t>(e / 2);
    // 16-bit entries pack five bits each with red highest, keeping the top five bits of each
    // channel; 24 and 32-bit entries are blue, green, red, plus a fourth byte 0xEE at 32.
    if (entrySize == 16) {
      uint16_t v = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      f.map.push_back(static_cast<uint8_t>(v));
      f.map.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      for (uint8_t c : {b, g, r}) f.map.push_back(c);
      if (entrySize == 32) f.map.push_back(0xEE);
    }
  }
  // The four pixels are indices 0 to 3, so tests can check that indices pass through unchanged.
  f.pixels = {0, 1, 2, 3};
  return f;
}

TEST(TgaReader, ColourMapEntriesInEveryEntrySize) {
  for (int size : {16, 24, 32}) {
    TPixelGraphic g;
    Load(g, ColorMapped(40, size).Bytes());
    ASSERT_EQ(g.PaletteCount(), 40) << size;
    // Entry 32 is (32, 223, 16); 16-bit entries lose the low three bits, which turns 223 into 216
    // while 32 and 16 stay.
    TRGB expected = size == 16 ? RGB(32 & 0xF8, (255 - 32) & 0xF8, 16 & 0xF8) : RGB(32, 223, 16);
    EXPECT_EQ(g.PaletteEntry(32), expected) << size;
    // GetPixel gives the palette index, not a colour.
    EXPECT_EQ(g.GetPixel(3, 0), 3u);
  }
}

TEST(TgaReader, LongColourMapKeepsTheFirst256Entries) {
  TPixelGraphic g;
  // 300 entries of 3 bytes occupy 900 bytes; the palette stops at 256, but the reader must still
  // skip the rest to find the pixels.
  Load(g, ColorMapped(300, 24).Bytes());
  ASSERT_EQ(g.PaletteCount(), 256);
  // Entry 255 is (255, 0, 255 / 2 = 127).
  EXPECT_EQ(g.PaletteEntry(255), RGB(255, 0, 127));
  EXPECT_EQ(g.GetPixel(2, 0), 2u);  // the pixels follow the whole map
}

TEST(TgaReader, FirstEntryIndexSkipsThatManyMapEntries) {
  TPixelGraphic g;
  // With a first entry of 4 and a length of 10, entries 4 to 9 remain, six in all, and palette
  // entry 0 is file entry 4, (4, 251, 2).
  Load(g, ColorMapped(10, 24, 4).Bytes());
  ASSERT_EQ(g.PaletteCount(), 6);
  EXPECT_EQ(g.PaletteEntry(0), RGB(4, 251, 2));
  EXPECT_EQ(g.GetPixel(1, 0), 1u);
}

// In a true-colour file the map is only skipped: 16 entries of size 15 take 32 bytes, after which
// the pixels must start.
TEST(TgaReader, ColourMapOfATrueColourFileIsPassedOver) {
  TgaFile f = TrueColor3x2(24);
  f.colorMapType = 1;
  f.mapLength = 16;
  f.entrySize = 15;  // stored in two bytes each
  f.map.assign(32, 0x99);
  TPixelGraphic g;
  Load(g, f.Bytes());
  // The file is bottom-up, so file pixel 0 is at (0, 1) and file pixel 5 at (2, 0).
  EXPECT_EQ(g.GetPixelColor(0, 1), FilePixel(0));
  EXPECT_EQ(g.GetPixelColor(2, 0), FilePixel(5));
}

TEST(TgaReader, ImageIdIsSkipped) {
  TgaFile f = TrueColor3x2(24);
  // 200 ID bytes lie between the header and the pixels; pixel (1, 1), the bottom row's second,
  // must still be file pixel 1.
  f.idLength = 200;
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.GetPixelColor(1, 1), FilePixel(1));
}

// Run-length packets: a repeat of 128 starting 10 pixels before a row's end fills those 10
// and the next row's first 118.
TEST(TgaReader, RunLengthPacketsContinueIntoTheNextRow) {
  TgaFile f;
  f.imageType = 10;
  f.width = 128;
  f.height = 3;
  f.descriptor = 32;
  // A packet header with the top bit set repeats one pixel its low seven bits plus one times: 0x80
  // | 117 gives 118 and 0xFF gives 128; a header below 0x80, like 9, is followed by that many plus
  // one literal pixels.
  f.pixels.push_back(0x80 | 117);  // 118 pixels of colour 1
  for (uint8_t c : {1, 1, 1}) f.pixels.push_back(c);
  f.pixels.push_back(0xFF);  // 128 pixels of colour 2
  for (uint8_t c : {2, 2, 2}) f.pixels.push_back(c);
  f.pixels.push_back(9);  // 10 literal pixels
  // The literal pixels are 100 to 109, three equal bytes each, so columns 118 to 127 of row 1 read
  // as greys 100 to 109.
  for (int i = 0; i < 30; ++i) f.pixels.push_back(static_cast<uint8_t>(100 + i / 3));
  f.pixels.push_back(0xFF);  // 128 pixels of colour 3
  for (uint8_t c : {3, 3, 3}) f.pixels.push_back(c);
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.GetPixelColor(117, 0), RGB(1, 1, 1));
  EXPECT_EQ(g.GetPixelColor(118, 0), RGB(2, 2, 2));
  EXPECT_EQ(g.GetPixelColor(127, 0), RGB(2, 2, 2));
  EXPECT_EQ(g.GetPixelColor(117, 1), RGB(2, 2, 2));
  EXPECT_EQ(g.GetPixelColor(118, 1), RGB(100, 100, 100));
  EXPECT_EQ(g.GetPixelColor(127, 1), RGB(109, 109, 109));
  EXPECT_EQ(g.GetPixelColor(0, 2), RGB(3, 3, 3));
  EXPECT_EQ(g.GetPixelColor(127, 2), RGB(3, 3, 3));
}

TEST(TgaReader, RunLengthDataAfterTheLastRowIsIgnored) {
  TgaFile f;
  // Image type 11 is run-length grey; a single repeat of 127 pixels covers all four, and what
  // follows it is never read.
  f.imageType = 11;
  f.width = 2;
  f.height = 2;
  f.depth = 8;
  f.pixels = {0x80 | 126, 77};  // 127 pixels for a 4-pixel image
  f.pixels.push_back(5);        // a literal packet of six whose data is missing
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.GetPixel(1, 1), 77u);
  // The grey palette applies to run-length grey files too.
  EXPECT_EQ(g.PaletteIdent(), pGray256);
}

TEST(TgaReader, RunLengthDataEndingEarlyIsAnEndOfFile) {
  TgaFile f;
  f.imageType = 9;
  f.colorMapType = 1;
  f.mapLength = 2;
  f.entrySize = 24;
  f.map.assign(6, 50);
  f.width = 300;
  f.height = 2;
  f.depth = 8;
  f.descriptor = 32;
  // A first row of 128 + 128 + 44 pixels, then 256 pixels and a packet without its value.
  f.pixels = {0xFF, 1, 0xFF, 1, 0x80 | 43, 1, 0xFF, 1, 0xFF, 1, 0x80};
  TPixelGraphic g;
  g.ReadWarningAction = pgwaIgnore;
  auto bytes = f.Bytes();
  // Reading through TTGAFileFormatReader on a memory stream lets the graphic be inspected after
  // the end-of-file throw.
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  EXPECT_EQ(ErrorOf([&] { TTGAFileFormatReader().Read(s, g, 0); }), "TGA: Unexpected end of file");
  // Row 0 is complete (128 + 128 + 44 = 300), so it holds index 1 out to column 299.
  EXPECT_EQ(g.GetPixel(299, 0), 1u);
  // Row 1 got only 256 of its 300 pixels before the data ran out, so it stays at index 0.
  EXPECT_EQ(g.GetPixel(0, 1), 0u);  // an incomplete row is never emitted
}

TEST(TgaReader, ImageTypeMattersOnlyForItsRunLengthBit) {
  TgaFile f = TrueColor3x2(24);
  // Image type 0 still reads as uncompressed, since only its run-length bit (8) matters while
  // reading, but GetInfo refuses the value.
  f.imageType = 0;
  TPixelGraphic g;
  Load(g, f.Bytes());
  EXPECT_EQ(g.GetPixelColor(0, 1), FilePixel(0));
  auto bytes = f.Bytes();
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  TImageInfo info;
  EXPECT_EQ(ErrorOf([&] { TTGAFileFormatReader().GetInfo(s, 0, info); }),
            "TGA: Invalid value for ImageType");
}

TEST(TgaReader, BrokenHeadersAreRefusedWithTheirMessage) {
  struct Case {
    std::string what;
    TgaFile file;
    std::string message;
  };
  TgaFile depth15 = TrueColor3x2(24);
  depth15.depth = 15;
  TgaFile map15 = ColorMapped(16, 15);
  TgaFile map8 = ColorMapped(16, 24);
  map8.entrySize = 8;
  TgaFile firstBeyond = ColorMapped(10, 24);
  // A first entry of 11 lies past a map of only 10 entries.
  firstBeyond.firstEntry = 11;
  TgaFile shortMap = ColorMapped(10, 24);
  // 20 of the 30 map bytes remain, with no pixels after them.
  shortMap.map.resize(20);
  shortMap.pixels.clear();
  TgaFile noWidth = TrueColor3x2(24);
  noWidth.width = 0;
  TgaFile shortPixels = TrueColor3x2(24);
  shortPixels.pixels.pop_back();
  TgaFile shortRle = TrueColor3x2(24);
  shortRle.imageType = 10;
  shortRle.width = 600;
  shortRle.height = 600;
  // Each zero byte is a one-pixel literal header needing three more bytes, so 2800 bytes hold at
  // most 700 pixels of the 360000 needed.
  shortRle.pixels.assign(2800, 0x00);
  const std::vector<Case> cases = {
      {"pixel depth 15", depth15, "TGA: Not supported subformat"},
      {"15-bit map entries", map15, "TGA: Not supported subformat"},
      {"8-bit map entries", map8, "TGA: Not supported subformat"},
      {"first entry beyond the map", firstBeyond, "TGA: Not supported subformat"},
      {"colour map cut short", shortMap, "TGA: Unexpected end of file"},
      {"width 0", noWidth, "TGA: Width = 0 or Height = 0"},
      {"uncompressed pixels cut short", shortPixels, "TGA: Unexpected end of file"},
      {"run-length data too short for the size", shortRle, "TGA: Unexpected end of file"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.file.Bytes()), c.message) << c.what;
  // Five bytes are less than the 18-byte header.
  EXPECT_EQ(LoadError({0, 0, 2, 0, 0}), "TGA: Unexpected end of file");
  auto shortId = TrueColor3x2(24).Bytes();
  shortId[0] = 255;  // an image ID longer than the rest of the file
  EXPECT_EQ(LoadError(shortId), "TGA: Unexpected end of file");
}

TEST(TgaReader, SizeBeyondTheLimitIsRefusedBeforeAllocating) {
  uint64_t saved = MaxImageBytes;
  // 1 << 20 bytes is below the 1000 x 1000 x 3 = 3000000 the header asks for; only 18 pixel bytes
  // follow, so the refusal must come from the size check, and the limit is restored before any
  // check can stop the test.
  MaxImageBytes = 1 << 20;
  TgaFile f = TrueColor3x2(24);
  f.width = 1000;
  f.height = 1000;
  std::string message = LoadError(f.Bytes());
  MaxImageBytes = saved;
  // rfind at position 0 tests that the message starts with the prefix; the rest of the message is
  // not pinned down.
  EXPECT_EQ(message.rfind("TGA: Invalid size of", 0), 0u) << message;
}

TEST(TgaReader, FoundByItsExtensionOnly) {
  auto bytes = TrueColor3x2(24).Bytes();
  TPixelGraphic g;
  // The extension is matched without regard to case, and the bytes alone never select the Targa
  // reader: a valid file under "bmp" or no extension is an unknown format.
  EXPECT_NO_THROW(qvtest::LoadBytes(g, bytes, "TGA"));
  EXPECT_THROW(qvtest::LoadBytes(g, bytes, "bmp"), EPGUnknownFileFormat);
  EXPECT_THROW(qvtest::LoadBytes(g, bytes, ""), EPGUnknownFileFormat);
  std::string dir = qvtest::TempDir();
  qvtest::WriteFileBytes(dir + "/image.TGA", bytes);
  g.LoadFromFile(dir + "/image.TGA");
  EXPECT_EQ(g.Width(), 3);
}

TEST(TgaReader, OnlyTheFirstImageExists) {
  auto bytes = TrueColor3x2(24).Bytes();
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  TPixelGraphic g;
  TImageInfo info;
  TTGAFileFormatReader reader;
  // Only index 0 exists; Read and GetInfo report a wrong index with different messages.
  EXPECT_EQ(ErrorOf([&] { reader.Read(s, g, 1); }), "TGA: Index invalid");
  EXPECT_EQ(ErrorOf([&] { reader.GetInfo(s, 1, info); }), "TGA: Invalid value for Index");
}

// GetInfo needs only the header here: the files carry no pixel data.
TEST(TgaReader, InfoDescribesTheHeader) {
  struct Case {
    int imageType, depth;
    const char *subFormat, *details, *colors;
  };
  for (Case c : {Case{1, 8, "Uncompressed", "Color-mapped", "256"},
                 Case{2, 16, "Uncompressed", "True-color", "65536"},
                 Case{3, 8, "Uncompressed", "\"Black-and-white\"", "256"},
                 Case{9, 8, "Run-length encoded", "Color-mapped", "256"},
                 Case{10, 24, "Run-length encoded", "True-color", "16.7M"},
                 Case{11, 32, "Run-length encoded", "\"Black-and-white\"", "16.7M ?"}}) {
    TgaFile f;
    f.imageType = c.imageType;
    f.depth = c.depth;
    f.width = 640;
    f.height = 480;
    auto bytes = f.Bytes();
    TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    TImageInfo info;
    TTGAFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Details, c.details);
    EXPECT_EQ(info.Colors, c.colors);
    EXPECT_EQ(info.BitCount, c.depth);
    EXPECT_EQ(info.Width, 640);
    EXPECT_EQ(info.Height, 480);
  }
}

// max is the file's row count 3; setting abort at step 1 stops reading after the second file row,
// and OnProgressEnd still runs once.
TEST(TgaReader, ProgressCountsFileRowsAndStopsOnAbort) {
  for (int imageType : {2, 10}) {
    TgaFile f = TrueColor3x2(24);
    f.imageType = imageType;
    f.height = 3;
    f.width = 2;
    // 0x85 repeats pixel (9, 9, 9) six times, filling all 2 x 3 pixels in one packet.
    if (imageType == 10) f.pixels = {0x85, 9, 9, 9};
    TPixelGraphic g;
    std::vector<int> steps;
    int ends = 0;
    g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
    g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
      EXPECT_EQ(max, 3);
      steps.push_back(step);
      abort = step == 1;
    };
    Load(g, f.Bytes());
    EXPECT_EQ(steps, (std::vector<int>{0, 1})) << imageType;
    EXPECT_EQ(ends, 1);
    // The file is bottom-up, so image row 0 is the third file row, which is never decoded after
    // the abort.
    EXPECT_EQ(g.GetPixelColor(0, 0), RGB(0, 0, 0)) << "row emitted after the abort";
  }
}

}  // namespace
