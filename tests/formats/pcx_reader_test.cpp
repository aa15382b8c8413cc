// The PCX reader on files built here: each layout and palette, the run-length line rule, and
// every header, size and stream check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/palettes.h"
#include "image/core/stream.h"
#include "image/formats/pcx_format.h"
#include "test_support.h"

using namespace qv;

namespace {

// The defaults describe a version 5, 8-bit, single-plane, run-length-encoded file. xmax and ymax
// are inclusive, so 0 and 0 mean 1 x 1. bytesPerLine is 0 until a test sets it.
struct PcxFile {
  int version = 5, bitsPerPixel = 8, planes = 1, bytesPerLine = 0;
  int xmin = 0, ymin = 0, xmax = 0, ymax = 0, paletteInfo = 1, reserved = 0, encoding = 1;
  std::vector<uint8_t> headerPalette = std::vector<uint8_t>(48, 0);

  // The result is the 128-byte header. Byte 0 is the manufacturer, byte 1 the version, byte 2 the
  // encoding and byte 3 the bits per pixel. The window sits at bytes 4 to 11 and the 16-colour
  // palette at bytes 16 to 63. The reserved byte is at 64, planes at 65, bytes per line at 66 and
  // palette information at 68. Tests that patch raw offsets rely on this layout.
  std::vector<uint8_t> Header() const {
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;
    h[1] = static_cast<uint8_t>(version);
    h[2] = static_cast<uint8_t>(encoding);
    h[3] = static_cast<uint8_t>(bitsPerPixel);
    // Fields are written little-endian, low byte first, so 65535 becomes FF FF.
    auto put16 = [&](int at, int v) {
      h[at] = static_cast<uint8_t>(v);
      h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(4, xmin);
    put16(6, ymin);
    put16(8, xmax);
    put16(10, ymax);
    std::copy(headerPalette.begin(), headerPalette.end(), h.begin() + 16);
    h[64] = static_cast<uint8_t>(reserved);
    h[65] = static_cast<uint8_t>(planes);
    put16(66, bytesPerLine);
    put16(68, paletteInfo);
    return h;
  }
};

// Standard encoding: runs of up to 63, single bytes below 192 stored as themselves.
std::vector<uint8_t> EncodeLine(const std::vector<uint8_t>& line) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < line.size();) {
    size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == line[i]) ++run;
    if (run > 1 || line[i] >= 192) out.push_back(static_cast<uint8_t>(192 | run));
    out.push_back(line[i]);
    i += run;
  }
  return out;
}

// Takes the first vector by value, appends the second and returns the result.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The marker byte comes first, then 256 RGB triples (i, 255 - i, i * 7 mod 256), 769 bytes in all.
// Entry 10, for example, is (10, 245, 70).
std::vector<uint8_t> TrailingPalette(uint8_t marker = 12) {
  std::vector<uint8_t> p{marker};
  for (int i = 0; i < 256; ++i) {
    p.push_back(static_cast<uint8_t>(i));
    p.push_back(static_cast<uint8_t>(255 - i));
    p.push_back(static_cast<uint8_t>(i * 7));
  }
  return p;
}

// An 8-bit file whose index at (x, y) is (x + 3y) mod 256.
std::vector<uint8_t> Indexed8(int width, int height, int bytesPerLine) {
  PcxFile f;
  f.xmax = width - 1;
  f.ymax = height - 1;
  f.bytesPerLine = bytesPerLine;
  std::vector<uint8_t> bytes = f.Header();
  for (int y = 0; y < height; ++y) {
    std::vector<uint8_t> line(bytesPerLine, 0);
    for (int x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(x + 3 * y);
    bytes = Concat(bytes, EncodeLine(line));
  }
  return Concat(bytes, TrailingPalette());
}

void Load(TPixelGraphic& g, const std::vector<uint8_t>& bytes) {
  qvtest::LoadBytes(g, bytes, "pcx");
}

// Returns the message of a PCX reader exception, or "no error" if the action succeeds. Other
// exception types pass through.
template <class F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const EPGPCXFileFormatReader& e) {
    return e.what();
  }
  return "no error";
}

std::string LoadError(const std::vector<uint8_t>& bytes) {
  TPixelGraphic g;
  return ErrorOf([&] { Load(g, bytes); });
}

TEST(PcxReader, EightBitIndicesAndTrailingPalette) {
  TPixelGraphic g;
  // Each 6-byte line holds 5 pixels, so the padding byte must not show up as a pixel.
  Load(g, Indexed8(5, 3, 6));
  ASSERT_EQ(g.Width(), 5);
  ASSERT_EQ(g.Height(), 3);
  EXPECT_EQ(g.BitCount(), 8);
  ASSERT_EQ(g.PaletteCount(), 256);
  EXPECT_EQ(g.PaletteEntry(10), RGB(10, 245, 70));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g.GetPixel(x, y), static_cast<uint32_t>(x + 3 * y));
}

// Palette information 2 gives the 256-grey palette, so no trailing palette is needed. C2 77 is one
// run of two 77s, which fills the single 2-byte line.
TEST(PcxReader, GreyPaletteInformationNeedsNoTrailingPalette) {
  PcxFile f;
  f.xmax = 1;
  f.bytesPerLine = 2;
  f.paletteInfo = 2;
  TPixelGraphic g;
  Load(g, Concat(f.Header(), {0xC2, 77}));
  EXPECT_EQ(g.PaletteIdent(), pGray256);
  EXPECT_EQ(g.GetPixel(1, 0), 77u);
}

TEST(PcxReader, OneBitRowsClearBitsBeyondTheWidth) {
  PcxFile f;
  f.bitsPerPixel = 1;
  f.xmax = 9;  // 10 pixels: two bytes, six padding bits
  f.ymax = 1;
  f.bytesPerLine = 6;  // longer than the row: the rest of the line is not copied
  std::vector<uint8_t> bytes = f.Header();
  bytes = Concat(bytes, EncodeLine({0xA5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  bytes = Concat(bytes, EncodeLine({0x00, 0x40, 0x12, 0x34, 0x56, 0x78}));
  TPixelGraphic g;
  Load(g, bytes);
  EXPECT_EQ(g.PaletteIdent(), pBlackWhite);
  const uint8_t* top = g.ScanLine(0);
  EXPECT_EQ(top[0], 0xA5);
  EXPECT_EQ(top[1], 0xC0);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(top[3], 0);
  EXPECT_EQ(g.GetPixel(1, 1), 0u);
  EXPECT_EQ(g.GetPixel(9, 1), 1u);
}

// Four bit planes; pixel x of the test line is index x mod 16.
std::vector<uint8_t> Planar16(int version, int paletteInfo) {
  PcxFile f;
  f.version = version;
  f.bitsPerPixel = 1;
  f.planes = 4;
  f.xmax = 15;
  f.bytesPerLine = 2;
  f.paletteInfo = paletteInfo;
  for (int i = 0; i < 48; ++i) f.headerPalette[i] = static_cast<uint8_t>(i * 5);
  std::vector<uint8_t> line(8, 0);
  for (int x = 0; x < 16; ++x)
    for (int p = 0; p < 4; ++p)
      if ((x >> p) & 1) line[p * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return Concat(f.Header(), EncodeLine(line));
}

TEST(PcxReader, FourPlanesCombineIntoSixteenColours) {
  TPixelGraphic g;
  Load(g, Planar16(5, 1));
  EXPECT_EQ(g.BitCount(), 4);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(g.GetPixel(x, 0), static_cast<uint32_t>(x));
  ASSERT_EQ(g.PaletteCount(), 16);
  EXPECT_EQ(g.PaletteEntry(2), RGB(30, 35, 40));
}

// For version 3, palette information 1 gives the standard 16-colour system palette and 2 gives 16
// greys. Version 5 with palette information 2 also gives greys. Version 2 takes its colours from
// the header palette, which matches no predefined palette.
TEST(PcxReader, SixteenColourPaletteFollowsVersionAndPaletteInformation) {
  struct Case {
    int version, paletteInfo;
    TPaletteIdent expected;
  };
  for (Case c :
       {Case{3, 1, pSys16}, Case{3, 2, pGray16}, Case{5, 2, pGray16}, Case{2, 1, pUnknown}}) {
    TPixelGraphic g;
    Load(g, Planar16(c.version, c.paletteInfo));
    EXPECT_EQ(g.PaletteIdent(), c.expected) << "version " << c.version;
  }
}

// The red plane is bytes 0 to 3, green 4 to 7 and blue 8 to 11. With 3 pixels in a 4-byte line,
// the fourth byte of each plane (99, 98, 97) is padding and is never used.
TEST(PcxReader, TwentyFourBitPlanesSitAtMultiplesOfTheLine) {
  PcxFile f;
  f.planes = 3;
  f.xmax = 2;  // odd width, longer line
  f.bytesPerLine = 4;
  std::vector<uint8_t> line = {1, 2, 3, 99, 10, 20, 30, 98, 100, 150, 200, 97};
  TPixelGraphic g;
  Load(g, Concat(f.Header(), EncodeLine(line)));
  EXPECT_EQ(g.BitCount(), 24);
  EXPECT_EQ(g.GetPixelColor(0, 0), RGB(1, 10, 100));
  EXPECT_EQ(g.GetPixelColor(2, 0), RGB(3, 30, 200));
}

// The reader starts each line afresh and does not carry the unused part of a run into the next
// line.
TEST(PcxReader, RunCrossingTheLineEndLosesItsExcess) {
  PcxFile f;
  f.xmax = 3;
  f.ymax = 1;
  f.bytesPerLine = 4;
  // A run of 63 for a 4-byte line, then the next line starts with the next code byte.
  std::vector<uint8_t> data = {0xFF, 7, 1, 2, 3, 4};
  TPixelGraphic g;
  Load(g, Concat(Concat(f.Header(), data), TrailingPalette()));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(g.GetPixel(x, 0), 7u);
    EXPECT_EQ(g.GetPixel(x, 1), static_cast<uint32_t>(x + 1));
  }
}

// The width is xmax - xmin + 1 = 3 and the height is ymax - ymin + 1 = 1. C4 9 is a run of four
// that fills the 4-byte line.
TEST(PcxReader, WindowOriginGivesTheSize) {
  PcxFile f;
  f.xmin = 10;
  f.xmax = 12;
  f.ymin = 5;
  f.ymax = 5;
  f.bytesPerLine = 4;
  TPixelGraphic g;
  Load(g, Concat(Concat(f.Header(), {0xC4, 9}), TrailingPalette()));
  EXPECT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Height(), 1);
}

// With the pcx extension and with no extension alike, no reader accepts version 4. The error is
// therefore the generic one, not the PCX reader's.
TEST(PcxReader, VersionFourIsNotRecognisedAtAll) {
  auto bytes = Indexed8(2, 2, 2);
  bytes[1] = 4;
  TPixelGraphic g;
  for (const char* ext : {"pcx", ""}) {
    try {
      qvtest::LoadBytes(g, bytes, ext);
      ADD_FAILURE() << "version 4 loaded";
    } catch (const EPGUnknownFileFormat& e) {
      EXPECT_STREQ(e.what(), "Unknown file format");
    }
  }
}

// The offsets follow Header(): 68 is palette information, 64 the reserved byte, 3 the bits per
// pixel, 65 the planes and 66 the low byte of bytes per line. Setting that byte to 3 makes the
// lines shorter than the 4-pixel width.
TEST(PcxReader, HeaderFieldsOutsideTheTableAreRefused) {
  auto patched = [](int at, uint8_t v) {
    auto b = Indexed8(4, 2, 4);
    b[at] = v;
    return b;
  };
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
      {"palette information 3", patched(68, 3)},
      {"reserved byte", patched(64, 1)},
      {"4 bits per pixel", patched(3, 4)},
      {"2 planes", patched(65, 2)},
      {"bytes per line below the width", patched(66, 3)},
      {"palette marker",
       [] {
         // The trailing palette's marker byte sits 769 bytes before the end. Here 12 is replaced
         // by 11.
         auto b = Indexed8(4, 2, 4);
         b[b.size() - 769] = 11;
         return b;
       }()},
  };
  for (const auto& [what, bytes] : cases)
    EXPECT_EQ(LoadError(bytes), "PCX: Unknown subformat") << what;
}

TEST(PcxReader, OneBitAndPlanarLinesMustHoldTheRow) {
  PcxFile f;
  f.bitsPerPixel = 1;
  f.planes = 4;
  // Then 17 / 8 rounds up to 3 bytes per plane, but only 2 are given. Both the planar and the
  // single-plane forms are refused.
  f.xmax = 16;  // 17 pixels need 3 bytes a plane
  f.bytesPerLine = 2;
  EXPECT_EQ(LoadError(Concat(f.Header(), std::vector<uint8_t>(64, 0))), "PCX: Unknown subformat");
  f.planes = 1;
  EXPECT_EQ(LoadError(Concat(f.Header(), std::vector<uint8_t>(64, 0))), "PCX: Unknown subformat");
}

TEST(PcxReader, PaletteThatWouldOverlapTheHeaderIsRefused) {
  PcxFile f;
  f.xmax = 0;
  f.bytesPerLine = 1;
  // 128 + 700 bytes: a 769-byte palette would begin inside the header.
  auto bytes = Concat(f.Header(), std::vector<uint8_t>(700, 12));
  EXPECT_EQ(LoadError(bytes), "PCX: Unknown subformat");
}

TEST(PcxReader, EmptyWindowIsRefused) {
  auto bytes = Indexed8(4, 2, 4);
  // Byte 4 is the low byte of xmin. Setting it to 5, past xmax 3, leaves a window with no width.
  bytes[4] = 5;  // xmin 5 beyond xmax 3
  EXPECT_EQ(LoadError(bytes), "PCX: Width = 0 or Height = 0");
}

TEST(PcxReader, SizeBeyondTheLimitIsRefusedBeforeAllocating) {
  PcxFile f;
  f.planes = 3;
  // That is 65535 x 65536 pixels at 24 bits. Only the start of the message is checked, and the one
  // data byte shows that the header alone triggers the refusal.
  f.xmax = 65534;
  f.ymax = 65535;
  f.bytesPerLine = 65535;
  std::string message = LoadError(Concat(f.Header(), {0xC1, 0}));
  EXPECT_EQ(message.rfind("PCX: Invalid size of", 0), 0u) << message;
}

TEST(PcxReader, HeaderPromisingMoreLinesThanTheStreamCanHoldIsRefused) {
  PcxFile f;
  f.paletteInfo = 2;
  f.xmax = 125;  // 126 bytes a line: at least two code bytes each
  f.ymax = 999;
  f.bytesPerLine = 126;
  // The 1000 lines need at least 2000 code bytes by that count. Only 1999 bytes follow the header,
  // one short.
  auto bytes = Concat(f.Header(), std::vector<uint8_t>(1999, 0xC1));
  EXPECT_EQ(LoadError(bytes), "PCX: Unexpected end of file");
}

TEST(PcxReader, TruncatedDataKeepsTheRowsDecoded) {
  PcxFile f;
  f.paletteInfo = 2;
  f.xmax = 1;
  f.ymax = 2;
  f.bytesPerLine = 2;
  // The first two lines are full runs of 50 and 60. The third line has a count byte with no value
  // byte after it.
  auto bytes = Concat(f.Header(), {0xC2, 50, 0xC2, 60, 0xC1});  // third line cut short
  TPixelGraphic g;
  g.ReadWarningAction = pgwaIgnore;
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  TPCXFileFormatReader reader;
  try {
    reader.Read(s, g, 0);
    FAIL() << "truncated file loaded";
  } catch (const EPGPCXFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "PCX: Unexpected end of file");
  }
  // The graphic keeps its full height and the rows decoded before the failure, even though the
  // read raises. Ignoring warnings does not stop that exception.
  ASSERT_EQ(g.Height(), 3);
  EXPECT_EQ(g.GetPixel(1, 0), 50u);
  EXPECT_EQ(g.GetPixel(1, 1), 60u);
}

TEST(PcxReader, ShortHeaderIsAnEndOfFile) {
  auto bytes = Indexed8(2, 2, 2);
  // The file is cut to 60 bytes, less than the 128-byte header.
  bytes.resize(60);
  EXPECT_EQ(LoadError(bytes), "PCX: Unexpected end of file");
}

TEST(PcxReader, OnlyTheFirstImageExists) {
  auto bytes = Indexed8(2, 2, 2);
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  TPixelGraphic g;
  TPCXFileFormatReader reader;
  TImageInfo info;
  // A PCX file holds one image, so index 1 is refused by Read and by GetInfo, each with its own
  // message.
  EXPECT_EQ(ErrorOf([&] { reader.Read(s, g, 1); }), "PCX: Index invalid");
  EXPECT_EQ(ErrorOf([&] { reader.GetInfo(s, 1, info); }), "PCX: Invalid value for Index");
}

TEST(PcxReader, ProgressReportsEveryRowAndStopsOnAbort) {
  auto bytes = Indexed8(3, 4, 4);
  TPixelGraphic g;
  std::vector<int> steps;
  int starts = 0, ends = 0;
  g.OnProgressStart = [&](TPixelGraphic*) { ++starts; };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  // Steps count from 0. Abort is set at step 1, after rows 0 and 1 are decoded, so row 1 holds 2 +
  // 3 * 1 = 5 and row 2 stays 0. Start and end are each reported once even though the read stops
  // early, and the load does not raise.
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 4);
    steps.push_back(step);
    abort = step == 1;
  };
  Load(g, bytes);
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(g.GetPixel(2, 1), 5u);
  EXPECT_EQ(g.GetPixel(2, 2), 0u);  // never decoded
}

TEST(PcxReader, InfoDescribesTheHeader) {
  struct Case {
    int version, bits, planes;
    const char *subFormat, *colors;
  };
  // Each case sets a version, bits per pixel and planes. SubFormat names the version, and Colors
  // follows from bits times planes: 2, 16, 256 or 16.7M. The window from 2 to 41 and 0 to 9 gives
  // 40 x 10.
  for (Case c :
       {Case{0, 1, 1, "Version 2.5 (0)", "2"}, Case{2, 1, 4, "Version 2.8 (2) with Palette", "16"},
        Case{3, 8, 1, "Version 2.8 (3) without Palette", "256"},
        Case{5, 8, 3, "Version 3.0 (5)", "16.7M"}}) {
    PcxFile f;
    f.version = c.version;
    f.bitsPerPixel = c.bits;
    f.planes = c.planes;
    f.xmin = 2;
    f.xmax = 41;
    f.ymax = 9;
    auto bytes = f.Header();
    TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    TImageInfo info;
    TPCXFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Colors, c.colors);
    EXPECT_EQ(info.BitCount, c.bits * c.planes);
    EXPECT_EQ(info.Width, 40);
    EXPECT_EQ(info.Height, 10);
    EXPECT_EQ(info.ImageCount, 1);
    EXPECT_EQ(info.Details, "");
  }
}

// Encoding 0 fails the signature check. Calling GetInfo on the reader directly still gives a PCX
// exception rather than the unknown-format one.
TEST(PcxReader, InfoRefusesWhatReadRefuses) {
  PcxFile f;
  f.encoding = 0;
  auto bytes = f.Header();
  TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  TImageInfo info;
  EXPECT_THROW(TPCXFileFormatReader().GetInfo(s, 0, info), EPGPCXFileFormatReader);
}

// The header starts zero-initialised. Only the manufacturer, version and encoding bytes are set,
// so the checks depend on nothing else.
TEST(PcxReader, SignatureNeedsManufacturerVersionAndEncoding) {
  TPCXFileFormatReader r;
  THeader h{};
  h[0] = 10;
  h[2] = 1;
  for (int v : {0, 2, 3, 5}) {
    h[1] = static_cast<uint8_t>(v);
    EXPECT_TRUE(r.CheckHeader(h)) << v;
  }
  for (int v : {1, 4, 6}) {
    h[1] = static_cast<uint8_t>(v);
    EXPECT_FALSE(r.CheckHeader(h)) << v;
  }
  h[1] = 5;
  h[2] = 0;
  EXPECT_FALSE(r.CheckHeader(h));
  h[2] = 1;
  h[0] = 11;
  EXPECT_FALSE(r.CheckHeader(h));
}

}  // namespace
