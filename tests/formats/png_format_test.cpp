// The PNG reader and writer: registry entries, every colour resolution written and read back,
// information, transparency and background, progress and abort, warnings, limits.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/png_format.h"
#include "image/formats/warnings.h"
#include "jpeg_png_fixtures.h"

namespace {

template <class T>
struct SettingGuard {
  T& setting;
  T saved;
  explicit SettingGuard(T& s) : setting(s), saved(s) {}
  ~SettingGuard() { setting = saved; }
};

// ---- PNG files made by hand, chunk by chunk ----

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  // Writes most significant byte first, so 40000 becomes 00 00 9C 40.
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// Writes the length, the type, the data and then a CRC over the type and data only, as PNG
// requires. badCrc flips the lowest bit of the CRC, so the chunk fails its check.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data,
           bool badCrc = false) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uLong crc = crc32(0, png.data() + typeAt, static_cast<uInt>(4 + data.size()));
  PutBE32(png, static_cast<uint32_t>(crc) ^ (badCrc ? 1u : 0u));
}

struct Ancillary {
  const char* type;
  std::vector<uint8_t> data;
  bool badCrc = false;
};

// A PNG whose rows (without filter bytes) are given whole.
std::vector<uint8_t> MakePng(uint32_t width, uint32_t height, int bitDepth, int colorType,
                             const std::vector<std::vector<uint8_t>>& rows,
                             const std::vector<Ancillary>& before = {}) {
  // The eight-byte PNG signature.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, width);
  PutBE32(ihdr, height);
  // After width and height come bit depth and colour type, then compression, filter and interlace,
  // all 0.
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(bitDepth), static_cast<uint8_t>(colorType), 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  for (const auto& a : before) Chunk(png, a.type, a.data, a.badCrc);
  // Every row is preceded by filter byte 0, so the rows are stored unfiltered. compress() produces
  // the zlib stream that IDAT expects. With no rows, the IDAT holds a compressed empty input.
  std::vector<uint8_t> raw;
  for (const auto& r : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), r.begin(), r.end());
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> z(size);
  compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(size);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

// A 4 x 2 RGBA picture: opaque red, half green, transparent, quarter blue; then black, white.
std::vector<uint8_t> SmallRgba(const std::vector<Ancillary>& before = {}) {
  // The third pixel's colour is 9, 9, 9, but its alpha is 0, so only the background should show
  // there.
  return MakePng(4, 2, 8, 6,
                 {{255, 0, 0, 255, 0, 255, 0, 128, 9, 9, 9, 0, 0, 0, 255, 64},
                  {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
                 before);
}

// A rounded alpha blend of sample c over background bg. For example, c 255, alpha 128 and bg 200
// gives (32640 + 25400 + 127) / 255 = 228.
int ComposeSample(int c, int a, int bg) { return (c * a + bg * (255 - a) + 127) / 255; }

qv::TImageInfo InfoOf(const std::vector<uint8_t>& bytes) {
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  qv::TPNGFileFormatReader().GetInfo(s, 0, info);
  return info;
}

// Returns the PNG exception's message, or an empty string when the load succeeds. Other exception
// types pass through.
std::string LoadError(const std::vector<uint8_t>& bytes, qv::TPGWarningAction action) {
  qv::TPixelGraphic g;
  g.ReadWarningAction = action;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, "png");
  } catch (const qv::EPGPNGFileFormatReaderWriter& e) {
    return e.what();
  }
  return "";
}

// ---- registry ----

TEST(PngRegistry, OneReaderAndOneWriterTakingEveryResolution) {
  qv::TFileFormatWriter* w = qv::FindWriter("png");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->FormatName, "Portable Network Graphics");
  EXPECT_EQ(w->CanWriteResolutions, 255);
  EXPECT_TRUE(w->Listed);
  auto bytes = SmallRgba();
  // The reader is chosen by the file's content, so the PNG reader is found under wrong extensions
  // and under none.
  for (const char* ext : {"png", "tga", "jpg", ""}) {
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    qv::TFileFormatReader* r = qv::FindReader(s, ext);
    ASSERT_NE(r, nullptr) << ext;
    EXPECT_EQ(r->Extension, "png");
    EXPECT_EQ(r->FormatName, "Portable Network Graphics");
  }
  // These settings must still hold their defaults here. Tests that change them restore them
  // through SettingGuard.
  EXPECT_TRUE(qv::PNGUseFileBackground);
  EXPECT_TRUE(qv::PNGWriteGamma);
}

// ---- writing and reading back ----

struct ResolutionCase {
  // The expected IHDR bit depth and colour type come last. A pUnknown palette is filled with an
  // arbitrary set of `colors` entries.
  qv::TColorResolution resolution;
  int bitCountNum;
  qv::TPaletteIdent ident;  // pUnknown: an arbitrary palette of `colors` entries
  int colors;
  int fileBitDepth, fileColorType;
};

TEST(PngWriter, EveryColourResolutionReadsBackUnchanged) {
  // Black and white, two colours and 16 colours are written as palette files (colour type 3) at 1
  // or 4 bits. 256 greys are written as 8-bit greyscale (type 0), any other 256-colour palette as
  // type 3, and true colour as RGB (type 2).
  const ResolutionCase cases[] = {
      {qv::crBlackWhite, 0, qv::pBlackWhite, 2, 1, 3},   {qv::cr2Colors, 0, qv::pUnknown, 2, 1, 3},
      {qv::cr16Grays, 1, qv::pGray16, 16, 4, 3},         {qv::cr16SysColors, 1, qv::pSys16, 16, 4, 3},
      {qv::cr16Colors, 1, qv::pUnknown, 11, 4, 3},       {qv::cr256Grays, 2, qv::pGray256, 256, 8, 0},
      {qv::cr256Colors, 2, qv::pUnknown, 200, 8, 3},     {qv::crTrueColor, 3, qv::pTrueColor, 0, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qv::ColorResolutionText(c.resolution));
    qv::TPixelGraphic g, back;
    g.SetSize(37, 23, c.bitCountNum);
    if (c.ident == qv::pUnknown) {
      g.SetPaletteCount(c.colors);
      for (int i = 0; i < c.colors; ++i) g.SetPaletteEntry(i, qv::RGB(i * 7, 255 - i, i * 13));
    } else if (c.ident != qv::pTrueColor) {
      g.SetPaletteIdent(c.ident);
    }
    qvtest::FillPattern(g, 3);
    ASSERT_EQ(qv::CurrentColorResolution(g), c.resolution);
    auto bytes = qvtest::SaveBytes(g, "png");
    // Byte 24 follows the 8-byte signature, the 4-byte length, the 4-byte type and 8 bytes of
    // width and height.
    EXPECT_EQ(bytes[24], c.fileBitDepth);  // IHDR bit depth and colour type
    EXPECT_EQ(bytes[25], c.fileColorType);
    qvtest::LoadBytes(back, bytes);
    EXPECT_EQ(back.BitCountNum(), c.bitCountNum);
    EXPECT_EQ(back.PaletteCount(), g.PaletteCount());
    EXPECT_EQ(qv::CurrentColorResolution(back), c.resolution);
    EXPECT_EQ(qvtest::MaxDifference(g, back), 0);
  }
}

TEST(PngWriter, WritesTheGraphicsGammaAsAChunkWhenAsked) {
  SettingGuard<bool> writeGamma(qv::PNGWriteGamma);
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 5, 5);
  // The chunk stores 100000 / gamma, so 2.5 gives 40000.
  g.Gamma = 2.5;
  auto bytes = qvtest::SaveBytes(g, "png");
  // The end iterator is moved back by one so the terminating NUL of the literal is not part of the
  // search. The value is the four bytes after the type.
  auto at = std::search(bytes.begin(), bytes.end(), std::begin("gAMA"), std::end("gAMA") - 1);
  ASSERT_NE(at, bytes.end());
  uint32_t value = (at[4] << 24) | (at[5] << 16) | (at[6] << 8) | at[7];
  EXPECT_EQ(value, 40000u);  // 1 / 2.5
  EXPECT_EQ(InfoOf(bytes).Details, "(gama)");
  qv::PNGWriteGamma = false;
  EXPECT_EQ(InfoOf(qvtest::SaveBytes(g, "png")).Details, "");
}

TEST(PngWriter, NeverWritesMorePaletteEntriesThanThePixelsIndex) {
  qv::TPixelGraphic g, back;
  g.SetSize(6, 6, 1);
  g.SetPaletteCount(16);
  for (int i = 0; i < 16; ++i) g.SetPaletteEntry(i, qv::RGB(i, i, 200));
  qvtest::FillPattern(g);
  // More slots than 4 bits can address are refused, so the palette stays at 16.
  EXPECT_THROW(g.SetPaletteCount(40), qv::EPGInvalidSize);
  qvtest::LoadBytes(back, qvtest::SaveBytes(g, "png"));
  EXPECT_EQ(back.PaletteCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(back.PaletteEntry(i), g.PaletteEntry(i));
}

TEST(PngWriter, ReportsEveryRowAndAlwaysWritesTheWholeFile) {
  qv::TPixelGraphic g, back;
  qvtest::FillGradient(g, 9, 7);
  std::vector<int> steps;
  // The writer reports steps 0 to 6 for 7 rows, with max equal to the height minus 1. It ignores
  // abort.
  g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 6);
    steps.push_back(step);
    abort = true;  // not honoured: the file is always complete
  };
  auto bytes = qvtest::SaveBytes(g, "png");
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  qvtest::LoadBytes(back, bytes);
  EXPECT_EQ(qvtest::MaxDifference(g, back), 0);
}

// ---- information ----

struct InfoCase {
  const char* file;
  const char* subFormat;
  int bitCount;
  const char* colors;
  const char* details;
};

TEST(PngInfo, DescribesColourTypeDepthAndAncillaryChunks) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  // Colors reads "64K?" for 16-bit grey, "?" for 48-bit RGB and "16.7M?" when there is alpha.
  // Details lists the lower-case names of the ancillary chunks found, in parentheses, and is empty
  // when there are none, as for z00n2c08.
  const InfoCase cases[] = {
      {"basn0g01", "GrayScale", 1, "2", "(gama)"},
      {"basi3p02", "palette, interlaced", 2, "4", "(gama, sbit, plte)"},
      {"basn0g16", "GrayScale", 16, "64K?", "(gama)"},
      {"basn2c08", "RGB", 24, "16.7M", "(gama)"},
      {"basn2c16", "RGB", 48, "?", "(gama)"},
      {"basn3p08", "palette", 8, "256", "(gama, plte)"},
      {"basn4a16", "GrayScale, alpha", 32, "16.7M?", "(gama)"},
      {"basi6a08", "RGB, alpha, interlaced", 32, "16.7M?", "(gama)"},
      {"ccwn2c08", "RGB", 24, "16.7M", "(gama, chrm)"},
      {"tbbn3p08", "palette", 8, "256", "(gama, plte, trns, bkgd)"},
      {"ch1n3p04", "palette", 4, "16", "(gama, sbit, plte, hist)"},
      {"cdun2c08", "RGB", 24, "16.7M", "(gama, sbit, phys)"},
      {"cm7n0g04", "GrayScale", 4, "16", "(gama, time)"},
      {"z00n2c08", "RGB", 24, "16.7M", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto info = InfoOf(qvtest::ReadFileBytes(qvtest::CorpusPath(std::string("pngsuite/") + c.file + ".png")));
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.BitCount, c.bitCount);
    EXPECT_EQ(info.Colors, c.colors);
    EXPECT_EQ(info.Details, c.details);
    EXPECT_EQ(info.Width, 32);
    EXPECT_EQ(info.Height, 32);
    EXPECT_EQ(info.ImageCount, 1);
  }
}

TEST(PngInfo, AnOffsetChunkAloneIsNamed) {
  // The chunk data is x 10, y 20 and unit byte 0.
  std::vector<uint8_t> offs;
  PutBE32(offs, 10);
  PutBE32(offs, 20);
  offs.push_back(0);
  auto bytes = MakePng(2, 1, 8, 0, {{1, 2}}, {{"oFFs", offs}});
  EXPECT_EQ(InfoOf(bytes).Details, "(offs)");
  EXPECT_EQ(InfoOf(bytes).SubFormat, "GrayScale");
}

// GetInfo and the load refuse index 1 with different messages.
TEST(PngInfo, OtherIndexesAreInvalid) {
  auto bytes = SmallRgba();
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  try {
    qv::TPNGFileFormatReader().GetInfo(s, 1, info);
    ADD_FAILURE();
  } catch (const qv::EPGPNGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "PNG: Invalid value for Index");
  }
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream again(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(again, "png", 1);
    ADD_FAILURE();
  } catch (const qv::EPGPNGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "PNG: Index invalid");
  }
}

// ---- transparency ----

TEST(PngTransparency, ComposesAgainstTheFilesBackgroundAndRecordsIt) {
  // An 8-bit file: its background is recorded as it is, not shifted away to black.
  auto bytes = SmallRgba({{"bKGD", {0, 10, 0, 200, 0, 30}}});
  qv::TPixelGraphic g;
  // The background set beforehand is replaced by the file's bKGD value, and that value is what
  // BackgroundColor returns.
  g.BackgroundPixel = qv::RGB(1, 2, 3);
  qvtest::LoadBytes(g, bytes);
  EXPECT_EQ(g.BackgroundColor(), qv::RGB(10, 200, 30));
  EXPECT_EQ(g.GetPixelColor(0, 0), qv::RGB(255, 0, 0));
  // The green channel, for example, is ComposeSample(255, 128, 200) = 228.
  EXPECT_EQ(g.GetPixelColor(1, 0), qv::RGB(ComposeSample(0, 128, 10), ComposeSample(255, 128, 200),
                                           ComposeSample(0, 128, 30)));
  EXPECT_EQ(g.GetPixelColor(2, 0), qv::RGB(10, 200, 30));
  EXPECT_EQ(g.GetPixelColor(3, 0), qv::RGB(ComposeSample(0, 64, 10), ComposeSample(0, 64, 200),
                                           ComposeSample(255, 64, 30)));
}

TEST(PngTransparency, ComposesAgainstTheGraphicsBackgroundOtherwise) {
  SettingGuard<bool> useFile(qv::PNGUseFileBackground);
  for (bool fileHasBackground : {false, true}) {
    // Without a bKGD chunk the setting is true. With one the setting is false, so the chunk is
    // ignored. In both cases the graphic's own background is the one used and the one kept.
    qv::PNGUseFileBackground = !fileHasBackground;  // with a bKGD, only when told to ignore it
    auto bytes = fileHasBackground ? SmallRgba({{"bKGD", {0, 10, 0, 200, 0, 30}}}) : SmallRgba();
    qv::TPixelGraphic g;
    g.BackgroundPixel = qv::RGB(40, 80, 120);
    qvtest::LoadBytes(g, bytes);
    EXPECT_EQ(g.BackgroundColor(), qv::RGB(40, 80, 120));
    EXPECT_EQ(g.GetPixelColor(2, 0), qv::RGB(40, 80, 120));
    EXPECT_EQ(g.GetPixelColor(1, 0), qv::RGB(ComposeSample(0, 128, 40), ComposeSample(255, 128, 80),
                                             ComposeSample(0, 128, 120)));
  }
}

TEST(PngTransparency, TransparentPixelsOfPeerFilesTakeTheBackground) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    qv::TRGB background, expected;
    int count;
  };
  const Case cases[] = {
      {"rgb_trns.png", qv::RGB(1, 254, 3), qv::RGB(1, 254, 3), 876},
      {"p_trns_single.png", qv::RGB(1, 254, 3), qv::RGB(1, 254, 3), 876},
      {"i_trns.png", qv::RGB(1, 254, 3), qv::RGB(86, 86, 86), 559},  // grey: (R + G + B) / 3
  };
  // Gamma correction is off, so transparent pixels equal the background exactly and can be
  // counted.
  SettingGuard<bool> gamma(qv::GammaCorrection);
  qv::GammaCorrection = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qv::TPixelGraphic g;
    g.BackgroundPixel = c.background;
    qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::CorpusPath(std::string("pillow/png/") + c.file)));
    int count = 0;
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) count += g.GetPixelColor(x, y) == c.expected;
    EXPECT_EQ(count, c.count);
  }
}

// ---- reading ----

TEST(PngRead, TwoBitPalettesAreExpandedToFourBits) {
  std::vector<uint8_t> plte = {255, 0, 0, 0, 255, 0, 0, 0, 255, 50, 60, 70};
  // 6 pixels 0,1,2,3,3,1 in two bits: 00 01 10 11 | 11 01 (then padding)
  auto bytes = MakePng(6, 1, 2, 3, {{0x1B, 0xD0}}, {{"PLTE", plte}});
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, bytes);
  // The 2-bit data is held in a 4-bit graphic, and the palette keeps its 4 file entries.
  ASSERT_EQ(g.BitCount(), 4);
  EXPECT_EQ(g.PaletteCount(), 4);
  const uint32_t expected[] = {0, 1, 2, 3, 3, 1};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(g.GetPixel(x, 0), expected[x]) << x;
  EXPECT_EQ(g.GetPixelColor(3, 0), qv::RGB(50, 60, 70));
}

TEST(PngRead, TwoBitRowsReadBeforeAnAbortAreExpandedToo) {
  std::vector<uint8_t> plte = {255, 0, 0, 0, 255, 0, 0, 0, 255, 50, 60, 70};
  std::vector<std::vector<uint8_t>> rows(8, std::vector<uint8_t>{0x1B, 0xD0});
  auto bytes = MakePng(6, 8, 2, 3, rows, {{"PLTE", plte}});
  qv::TPixelGraphic g;
  // Steps start at 0, so rows 0, 1 and 2 are read before the abort at step 2. Those rows must
  // already be widened to 4 bits, and later rows stay 0.
  g.OnProgress = [](qv::TPixelGraphic*, int32_t step, int32_t, bool& abort) { abort = step == 2; };
  qvtest::LoadBytes(g, bytes);
  const uint32_t expected[] = {0, 1, 2, 3, 3, 1};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(g.GetPixel(x, y), y <= 2 ? expected[x] : 0) << x << "," << y;
}

TEST(PngRead, InterlacedFilesReportEveryPassOfEveryRow) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  for (bool interlaced : {false, true}) {
    qv::TPixelGraphic g;
    std::vector<int> steps;
    int maxSeen = 0;
    g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool&) {
      steps.push_back(step);
      maxSeen = max;
    };
    qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::CorpusPath(
                             interlaced ? "pngsuite/basi0g08.png" : "pngsuite/basn0g08.png")));
    // Adam7 has 7 passes, and each reports all 32 rows, giving 224 steps numbered 0 to 223. A
    // plain file reports 32.
    int total = interlaced ? 7 * 32 : 32;
    EXPECT_EQ(maxSeen, total);
    ASSERT_EQ(steps.size(), static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) ASSERT_EQ(steps[i], i);
  }
}

TEST(PngRead, AnAbortedReadEndsQuietlyWithWhatWasRead) {
  if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  auto bytes = qvtest::ReadFileBytes(qvtest::CorpusPath("pngsuite/basn2c08.png"));
  qv::TPixelGraphic full, g;
  qvtest::LoadBytes(full, bytes);
  int ends = 0;
  g.OnProgressEnd = [&](qv::TPixelGraphic*) { ++ends; };
  // Abort is set at step 9. The load does not raise, reports its end once, and keeps the full
  // height. Rows 0 to 9 match a full load and the rest differ.
  g.OnProgress = [](qv::TPixelGraphic*, int32_t step, int32_t, bool& abort) { abort = step == 9; };
  EXPECT_NO_THROW(qvtest::LoadBytes(g, bytes));
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(g.Height(), 32);
  for (int y = 0; y < 32; ++y) {
    // Each row of this 32-pixel RGB file is 3 * 32 bytes.
    bool same = std::memcmp(g.ScanLine(y), full.ScanLine(y), 3 * 32) == 0;
    EXPECT_EQ(same, y <= 9) << y;
  }
}

TEST(PngRead, StopsRightAfterTheImageData) {
  auto bytes = SmallRgba();
  std::vector<uint8_t> padded = bytes;
  padded.insert(padded.end(), 100000, 0x33);
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(padded.data(), padded.size());
  // Reading stops at the end of IEND, so the 100000 trailing bytes are left unread.
  qv::TPNGFileFormatReader().Read(s, g, 0);
  EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
}

TEST(PngRead, WarningsFollowTheGraphicsWarningAction) {
  // A damaged ancillary chunk only makes libpng warn.
  auto bytes = SmallRgba({{"gAMA", {0, 1, 0x86, 0xA0}, true}});
  EXPECT_EQ(LoadError(bytes, qv::pgwaRaise), "PNG: gAMA: CRC error");
  EXPECT_EQ(LoadError(bytes, qv::pgwaIgnore), "");
  std::string caption;
  qv::TPromptResult answer = qv::TPromptResult::Cancel;
  // The hook gets the caption and returns the preset answer. Cancel turns the warning into an
  // abort, and OK lets the load go on. The hook is cleared afterwards.
  qv::SetPromptHook([&](const std::string& c, const std::string&, qv::TPromptButtons) {
    caption = c;
    return answer;
  });
  EXPECT_EQ(LoadError(bytes, qv::pgwaOKCancelBox), "PNG: Operation aborted on user request");
  EXPECT_EQ(caption, "PNG Warning");
  answer = qv::TPromptResult::OK;
  EXPECT_EQ(LoadError(bytes, qv::pgwaOKCancelBox), "");
  qv::SetPromptHook(nullptr);
  // GetInfo raises on the warning regardless of any graphic's warning action.
  EXPECT_THROW(InfoOf(bytes), qv::EPGPNGFileFormatReaderWriter);  // information always raises
}

// ---- limits ----

TEST(PngLimits, SizesOverTheLimitAreRefusedBeforeAllocating) {
  // 100000 x 100000 x 3 bytes is far over the default limit, so the size check refuses the file
  // from the header alone.
  auto huge = MakePng(100000, 100000, 8, 2, {});
  EXPECT_EQ(LoadError(huge, qv::pgwaIgnore), "PNG: Invalid size of 100000 x 100000 x 24 bit");
  SettingGuard<uint64_t> limit(qv::MaxImageBytes);
  // With the limit at 1 MiB, a 200000-wide or 300000-high picture trips libpng's own user limit.
  // When warnings are ignored, the header refusal is the message. When they raise, the warning
  // text is.
  qv::MaxImageBytes = 1 << 20;
  // libpng names the limit in a warning, then refuses the header.
  EXPECT_EQ(LoadError(MakePng(200000, 1, 8, 0, {}), qv::pgwaIgnore), "PNG: Invalid IHDR data");
  EXPECT_EQ(LoadError(MakePng(200000, 1, 8, 0, {}), qv::pgwaRaise),
            "PNG: Image width exceeds user limit in IHDR");
  EXPECT_EQ(LoadError(MakePng(1, 300000, 1, 0, {}), qv::pgwaRaise),
            "PNG: Image height exceeds user limit in IHDR");
  // 1000 x 1000 x 3 = 3000000 bytes exceeds 1048576, so the library's size check refuses it.
  EXPECT_EQ(LoadError(MakePng(1000, 1000, 8, 2, {}), qv::pgwaIgnore),
            "PNG: Invalid size of 1000 x 1000 x 24 bit");
}

TEST(PngLimits, ChunksLongerThanTheDataFailQuickly) {
  // An unread text chunk that claims a gigabyte: skipped, then the data ends.
  auto bytes = SmallRgba();
  // The length 3F FF FF FF claims about a gigabyte. Offset 33 is right after IHDR (8 + 25 bytes).
  // Skipping the claimed length runs past the end of the data, which gives an end-of-file error
  // without reading that much.
  std::vector<uint8_t> chunk = {0x3F, 0xFF, 0xFF, 0xFF, 'z', 'T', 'X', 't', 1, 2, 3};
  bytes.insert(bytes.begin() + 33, chunk.begin(), chunk.end());
  EXPECT_EQ(LoadError(bytes, qv::pgwaIgnore), "PNG: Unexpected end of file");
}

}  // namespace
