// Hand-made TIFF files: what the reader accepts, what it tolerates with a warning and the
// clear error of every broken size, offset and count.
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/tiff_format.h"
#include "image/formats/warnings.h"
#include "test_support.h"
#include "tiff_test_files.h"

namespace {

using tifftest::Builder;
using tifftest::kLong;
using tifftest::kShort;

// Fills w*h bytes with (i*37 + seed*11) mod 256, so byte i is row i/w, column i%w; with seed 1 the
// first two bytes are 11 and 48. The product w*h is taken in 32 bits.
std::vector<uint8_t> Grey(uint32_t w, uint32_t h, uint32_t seed = 1) {
  std::vector<uint8_t> p(w * h);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + seed * 11);
  return p;
}

// An 8-bit grey image of w x h in strips of `rows` rows.
Builder GreyFile(uint32_t w, uint32_t h, uint32_t rows, bool big = false) {
  Builder b(big);
  b.Image(w, h, 8, 1, 1, 1, rows);
  auto pixels = Grey(w, h);
  // Each strip takes rows y to y+n-1 with n = min(rows, h-y), so h=9 and rows=4 give strips of 4,
  // 4 and 1 rows. rows must be at least 1, since y advances by it.
  for (uint32_t y = 0; y < h; y += rows) {
    uint32_t n = std::min(rows, h - y);
    // An 8-bit grey row is exactly w bytes, so a strip is the contiguous slice of the whole image
    // from y*w up to (y+n)*w.
    b.Strip(std::vector<uint8_t>(pixels.begin() + y * w, pixels.begin() + (y + n) * w));
  }
  return b;
}

// Loads through the graphic with the given warning action and page index. Returns the
// EPixelGraphic message, or an empty string when loading succeeds; other exception types pass
// through.
std::string Error(const std::vector<uint8_t>& bytes, qv::TPGWarningAction action = qv::pgwaIgnore,
                  int index = 0) {
  qv::TPixelGraphic g;
  g.ReadWarningAction = action;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, "tif", index);
  } catch (const qv::EPixelGraphic& e) {
    return e.what();
  }
  return "";
}

// Runs only the reader's GetInfo for page 0, so a test can show that a fault is found while
// gathering information, without decoding pixels into a graphic.
std::string InfoError(const std::vector<uint8_t>& bytes) {
  qv::TTIFFileFormatReader reader;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  try {
    reader.GetInfo(s, 0, info);
  } catch (const qv::EPixelGraphic& e) {
    return e.what();
  }
  return "";
}

// Compares every scan line with the matching row of Grey(w, h); the ASSERT stops at the first
// differing row, which the streamed y names.
void ExpectGreyPixels(qv::TPixelGraphic& g, uint32_t w, uint32_t h) {
  auto want = Grey(w, h);
  ASSERT_EQ(g.Width(), static_cast<int>(w));
  ASSERT_EQ(g.Height(), static_cast<int>(h));
  for (uint32_t y = 0; y < h; ++y)
    ASSERT_EQ(0, std::memcmp(g.ScanLine(static_cast<int>(y)), want.data() + y * w, w)) << y;
}

class TIFFRobustness : public ::testing::Test {
 protected:
  // The tests change these process-wide settings, so after each test they go back to false, 1000
  // and no prompt hook, whatever the test did.
  void TearDown() override {
    qv::TIFFReadAllPages = false;
    qv::TIFFMaxPages = 1000;
    qv::SetPromptHook(nullptr);
  }
};

TEST_F(TIFFRobustness, BothByteOrdersReadTheSamePixels) {
  // The same 13 x 9 image in strips of 4, 4 and 1 rows, written once in 'II' order and once in
  // 'MM' order.
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, GreyFile(13, 9, 4, big).Build(), "tif");
    ExpectGreyPixels(g, 13, 9);
  }
}

TEST_F(TIFFRobustness, RowsPerStripBeyondTheHeightIsOneStripWithoutWarning) {
  // With height 10, each of these RowsPerStrip values means one strip. 0xFFFFFFFF also makes
  // ImageLength+RowsPerStrip-1 exceed 32 bits, and the expected strip count must still come out as
  // one.
  for (uint32_t rows : {10u, 1000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(rows);
    Builder b = GreyFile(5, 10, 10);
    b.Tag(278, kLong, {rows});
    int prompts = 0;
    // With pgwaOKCancelBox any warning goes through this hook, and cancelling would fail the load,
    // so zero prompts shows that no warning was raised at all.
    qv::SetPromptHook([&](const std::string&, const std::string&, qv::TPromptButtons) {
      ++prompts;
      return qv::TPromptResult::Cancel;
    });
    qv::TPixelGraphic g;
    g.ReadWarningAction = qv::pgwaOKCancelBox;
    auto bytes = b.Build();
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    g.LoadFromStream(s, "tif");
    EXPECT_EQ(prompts, 0);
    ExpectGreyPixels(g, 5, 10);
  }
}

TEST_F(TIFFRobustness, MissingRowsPerStripMeansTheHeightWithOneStrip) {
  Builder b = GreyFile(6, 7, 7);
  // Without RowsPerStrip, the whole height of 7 rows is one strip, which matches what GreyFile(6,
  // 7, 7) wrote.
  b.Remove(278);
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, b.Build(), "tif");
  ExpectGreyPixels(g, 6, 7);
  Builder two = GreyFile(6, 7, 4);
  // An explicit RowsPerStrip of 0 is an error, not the missing case; this file has two strips of 4
  // and 3 rows.
  two.Tag(278, kLong, {0});
  EXPECT_EQ(Error(two.Build()), "TIFF: Invalid RowsPerStrip");
}

TEST_F(TIFFRobustness, SingleShortStripIsAWarningThatActionsDecide) {
  // The one strip holds all 24 bytes of the 4 x 6 image, so the pixels still load once the
  // strip-count mismatch is tolerated.
  Builder b = GreyFile(4, 6, 6);
  b.Tag(278, kLong, {2});  // three strips needed, one given
  auto bytes = b.Build();
  const std::string text = "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";
  std::string caption, shown;
  qv::TPromptResult answer = qv::TPromptResult::OK;
  qv::SetPromptHook([&](const std::string& c, const std::string& t, qv::TPromptButtons) {
    caption = c;
    shown = t;
    return answer;
  });
  // Ignoring, a plain box, and an OK answer in the OK/Cancel box all let the load go on with full
  // pixels.
  for (auto action : {qv::pgwaIgnore, qv::pgwaOKBox, qv::pgwaOKCancelBox}) {
    qv::TPixelGraphic g;
    g.ReadWarningAction = action;
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    g.LoadFromStream(s, "tif");
    ExpectGreyPixels(g, 4, 6);
  }
  EXPECT_EQ(caption, "TIFF-Warning");
  // The box shows the message without its leading six characters "TIFF: ", under the caption
  // TIFF-Warning.
  EXPECT_EQ(shown, text.substr(6));
  // Cancelling the box, or pgwaRaise without any box, turns the warning into an error with the
  // full text.
  answer = qv::TPromptResult::Cancel;
  EXPECT_EQ(Error(bytes, qv::pgwaOKCancelBox), text);
  EXPECT_EQ(Error(bytes, qv::pgwaRaise), text);
}

TEST_F(TIFFRobustness, StripOffsetCountsThatFitNothingAreRefused) {
  // With height 6 and 2 rows per strip, three offsets are needed. Zero offsets, no tag at all, or
  // four offsets are errors even under pgwaIgnore, unlike the single strip above.
  const std::string text = "TIFF: NumStripOffsets<>(ImageLength+RowsPerStrip-1) div RowsPerStrip";
  Builder none = GreyFile(4, 6, 2);
  none.Tag(273, kLong, {});
  EXPECT_EQ(Error(none.Build()), text);
  // With no Strip call the strips stay empty, so Build writes neither StripOffsets nor
  // StripByteCounts.
  Builder missing;  // no strips at all
  missing.Image(4, 6, 8, 1, 1, 1, 2);
  EXPECT_EQ(Error(missing.Build()), text);
  Builder extra = GreyFile(4, 6, 2);
  // StripByteCounts still holds the three counts that Build derives from the strips.
  extra.Tag(273, kLong, {8, 8, 8, 8});
  EXPECT_EQ(Error(extra.Build()), text);
}

TEST_F(TIFFRobustness, ImpossibleSizesGiveClearErrors) {
  struct Case {
    uint32_t w, h;
    const char* message;
  } cases[] = {
      {0, 5, "TIFF: Width = 0 or Height = 0"},
      {5, 0, "TIFF: Width = 0 or Height = 0"},
      {100000, 100000, "TIFF: Invalid size of 100000 x 100000 x 8 bit"},
      {0xFFFFFFFF, 1, "TIFF: Invalid size of 4294967295 x 1 x 8 bit"},
      {1, 0xFFFFFFFF, "TIFF: Invalid size of 1 x 4294967295 x 8 bit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Builder b = GreyFile(4, 4, 4);
    b.Tag(256, kLong, {c.w});
    b.Tag(257, kLong, {c.h});
    // One strip covers any height, so the strip count passes and only the width, height and bit
    // depth remain as a cause.
    b.Tag(278, kLong, {0xFFFFFFFF});
    // Enough data that only the size itself can be the reason.
    b.Strip(std::vector<uint8_t>(100000, 0));
    // Offset 8 is the first strip, right after the 8-byte header. The 100000 zero bytes follow it
    // directly, since its 16 bytes are already even.
    b.Tag(273, kLong, {8});
    EXPECT_EQ(Error(b.Build()), c.message);
  }
}

TEST_F(TIFFRobustness, TinyFilesClaimingHugeImagesAreRefusedBeforeAllocating) {
  Builder b = GreyFile(4, 4, 4);
  // 20000 x 20000 at 8 bits is 400,000,000 bytes, but the file carries one 16-byte strip; the
  // reader reports the end of file rather than the size message.
  b.Tag(256, kLong, {20000});
  b.Tag(257, kLong, {20000});
  b.Tag(278, kLong, {20000});
  EXPECT_EQ(Error(b.Build()), "TIFF: Unexpected end of file");
}

TEST_F(TIFFRobustness, ValuesPastTheStreamNameTheirTag) {
  struct Case {
    uint16_t tag, type;
    uint32_t count;
    const char* message;
  } cases[] = {
      {273, kLong, 1000, "TIFF: StripOffsets invalid"},
      {273, kLong, 0xFFFFFFFF, "TIFF: StripOffsets invalid"},    // count x 4 needs 64 bits
      {279, kShort, 0x80000000, "TIFF: StripByteCounts invalid"},
      {258, kShort, 0xFFFFFFFF, "TIFF: BitsPerSample invalid"},
      {320, kShort, 0x7FFFFFFF, "TIFF: ColorMap invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Builder b = GreyFile(4, 4, 4);
    // Each entry points at offset 8 with a count whose bytes run past the stream. 1000 LONGs need
    // 4000 bytes. 0x80000000 SHORTs are exactly 2^32 bytes, which is 0 once wrapped to 32 bits.
    // 0x7FFFFFFF SHORTs are 0xFFFFFFFE bytes, which fits in 32 bits yet still passes the end.
    b.RawTag(c.tag, c.type, c.count, 8);
    auto bytes = b.Build();
    EXPECT_EQ(Error(bytes), c.message);
    // GetInfo must give the same message as a full load, and a ColorMap is checked even on this
    // grey image.
    EXPECT_EQ(InfoError(bytes), c.message);
  }
}

TEST_F(TIFFRobustness, UnsupportedFieldTypesInReadTagsAreRefused) {
  Builder b = GreyFile(4, 4, 4);
  // RATIONAL, type 5, is refused for ImageWidth, and the message names the type number.
  b.RawTag(256, tifftest::kRational, 1, 8);
  EXPECT_EQ(Error(b.Build()), "TIFF: Unsupported field Type: 5");
  // Tags the reader does not read may have any type.
  Builder ok = GreyFile(4, 4, 4);
  // Count 0xFFFFFFFF and an offset near 2^32 go unchecked on tag 270, which the reader skips.
  ok.RawTag(270, tifftest::kAscii, 0xFFFFFFFF, 0xFFFFFFF0);
  EXPECT_EQ(Error(ok.Build()), "");
}

TEST_F(TIFFRobustness, ColorMapMustHoldThreeTimesTwoToTheBits) {
  for (uint32_t bits : {4u, 8u}) {
    // n is 16 or 256 entries per colour. The map holds all reds, then all greens, then all blues,
    // with the red of entry i being i*256.
    uint32_t n = 1u << bits;
    std::vector<uint32_t> map(3 * n);
    for (uint32_t i = 0; i < n; ++i) map[i] = i * 256, map[n + i] = 65535, map[2 * n + i] = 0;
    // At 4 bits, the two bytes give pixels 1, 2, 3, 4 across width 4; at 8 bits, the three bytes
    // give 1, 2, 3. Pixel 1 is 2 in both cases.
    std::vector<uint8_t> strip = bits == 4 ? std::vector<uint8_t>{0x12, 0x34}
                                           : std::vector<uint8_t>{1, 2, 3};
    Builder b;
    b.Image(bits == 4 ? 4 : 3, 1, bits, 1, 3, 1, 1).Strip(strip).Tag(320, kShort, map);
    qv::TPixelGraphic g;
    qvtest::LoadBytes(g, b.Build(), "tif");
    ASSERT_EQ(g.PaletteCount(), static_cast<int>(n));
    // Entry 2 has red 512, green 65535 and blue 0, which scale to 8 bits as 2, 255 and 0.
    EXPECT_EQ(g.PaletteEntry(2), qv::RGB(2, 255, 0));
    EXPECT_EQ(g.GetPixel(1, 0), 2u);
    // A map one value short of 3*n, or no ColorMap at all for photometric 3, both give the same
    // error.
    map.pop_back();
    b.Tag(320, kShort, map);
    EXPECT_EQ(Error(b.Build()), "TIFF: ColorMap invalid");
    b.Remove(320);
    EXPECT_EQ(Error(b.Build()), "TIFF: ColorMap invalid");
  }
}

TEST_F(TIFFRobustness, DirectoryChecksComeInTheirOrder) {
  struct Case {
    uint32_t bits, samples, photometric, planar;
    const char* message;
  } cases[] = {
      {8, 1, 1, 2, "TIFF: PlanarConfiguration invalid"},
      {8, 2, 1, 1, "TIFF: Invalid SamplesPerPixel"},
      {16, 1, 1, 1, "TIFF: Invalid SamplesPerPixel"},
      {8, 1, 2, 1, "TIFF: Invalid SamplesPerPixel"},
      {8, 3, 5, 1, "TIFF: Invalid SamplesPerPixel"},
      {8, 1, 4, 1, "TIFF: Invalid SamplesPerPixel"},
      {2, 1, 3, 1, "TIFF: Invalid SamplesPerPixel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Builder b = GreyFile(4, 4, 4);
    // Image rewrites the tags of GreyFile's image and keeps its 16-byte strip, so only the
    // combination under test changes; tag 284 is PlanarConfiguration.
    b.Image(4, 4, c.bits, c.samples, c.photometric, 1, 4).Tag(284, kShort, {c.planar});
    EXPECT_EQ(Error(b.Build()), c.message);
  }
  Builder count = GreyFile(4, 4, 4);
  // Two BitsPerSample values for one sample raise a count error, not the SamplesPerPixel one.
  count.Tag(258, kShort, {8, 8});
  EXPECT_EQ(Error(count.Build()), "TIFF: Invalid count of SamplesPerPixel");
}

TEST_F(TIFFRobustness, CompressionsOutsideTheReadOnesAreNamed) {
  struct Case {
    uint32_t compression;
    const char* message;
  } cases[] = {
      {2, "TIFF: Unsupported compression CCITT 1D"},
      {3, "TIFF: Unsupported compression Group 3 Fax"},
      {4, "TIFF: Unsupported compression Group 4 Fax"},
      {6, "TIFF: Unsupported compression JPEG"},
      {7, "TIFF: Unsupported compression 7"},
      {34712, "TIFF: Unsupported compression 34712"},
  };
  for (const auto& c : cases) {
    Builder b = GreyFile(4, 4, 4);
    // Compressions 2, 3, 4 and 6 are named in the message; any other unread number is printed as
    // it is.
    b.Tag(259, kShort, {c.compression});
    EXPECT_EQ(Error(b.Build()), c.message);
  }
  Builder missing = GreyFile(4, 4, 4);
  missing.Remove(259);
  // Without a Compression tag the message reports compression 0, so a missing tag is not taken as
  // uncompressed.
  EXPECT_EQ(Error(missing.Build()), "TIFF: Unsupported compression 0");
}

TEST_F(TIFFRobustness, StripsPastTheEndKeepTheRowsReadBefore) {
  // The file has three strips of 16 bytes each; Parse reads back the offsets that Build chose.
  Builder b = GreyFile(8, 6, 2);
  auto bytes = b.Build();
  auto p = tifftest::Parse(bytes);
  // Point the last strip at the end of the file: its rows are missing.
  std::vector<uint32_t> offsets = p.tags[273].values;
  // Only the last 4 of the last strip's 16 bytes lie inside the file, so reading runs out even
  // under pgwaIgnore.
  offsets[2] = static_cast<uint32_t>(bytes.size()) - 4;
  b.Tag(273, kLong, offsets);
  auto cut = b.Build();
  qv::TPixelGraphic g;
  g.ReadWarningAction = qv::pgwaIgnore;
  qv::TReadOnlyMemoryStream s(cut.data(), cut.size());
  try {
    g.LoadFromStream(s, "tif");
    FAIL() << "a short strip must raise";
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: Unexpected end of file");
  }
  // A start beyond the end is caught while checking the offsets, which gives a different message
  // from running out mid-strip.
  offsets[2] = static_cast<uint32_t>(cut.size()) + 1;
  b.Tag(273, kLong, offsets);
  EXPECT_EQ(Error(b.Build()), "TIFF: StripOffsets invalid");
}

TEST_F(TIFFRobustness, RowsReadBeforeAnErrorStayInTheGraphic) {
  // The strip starts 29 bytes before the end: three rows of 8 and part of a fourth.
  Builder b = GreyFile(8, 6, 6);
  // The first Build only learns the file size. Changing one LONG value leaves the layout
  // unchanged, which the ASSERT confirms.
  size_t size = b.Build().size();
  uint32_t at = static_cast<uint32_t>(size) - 29;
  b.Tag(273, kLong, {at});
  auto bytes = b.Build();
  ASSERT_EQ(bytes.size(), size);
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    // Read is called on the reader directly, so the graphic still holds what was decoded when the
    // exception leaves.
    qv::TTIFFileFormatReader().Read(s, g, 0);
    FAIL() << "a short strip must raise";
  } catch (const qv::EPGTIFFileFormatReader& e) {
    EXPECT_STREQ(e.what(), "TIFF: Unexpected end of file");
  }
  // Rows 0 to 2 hold the 24 bytes at the new offset, which are the file's own tail bytes rather
  // than Grey pixels; row 3, read only in part, is not checked.
  for (int y = 0; y < 3; ++y) EXPECT_EQ(0, std::memcmp(g.ScanLine(y), bytes.data() + at + 8 * y, 8));
  // Row 4 was never reached and is still zero.
  EXPECT_EQ(std::vector<uint8_t>(g.ScanLine(4), g.ScanLine(4) + 8), std::vector<uint8_t>(8, 0));
}

TEST_F(TIFFRobustness, AnAbortStopsAfterTheCurrentRow) {
  auto bytes = GreyFile(8, 6, 2).Build();
  qv::TPixelGraphic g;
  int starts = 0, ends = 0, last = -1;
  g.OnProgressStart = [&](qv::TPixelGraphic*) { ++starts; };
  g.OnProgressEnd = [&](qv::TPixelGraphic*) { ++ends; };
  g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 6);
    last = step;
    // Abort is requested when step 2 is reported. No later step arrives, rows 0 to 2 are complete,
    // and row 3 is not decoded.
    abort = step == 2;
  };
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  // Read returns normally after an abort, start and end are each still reported once, and max is
  // the height, 6.
  qv::TTIFFileFormatReader().Read(s, g, 0);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  auto want = Grey(8, 6);
  EXPECT_EQ(0, std::memcmp(g.ScanLine(2), want.data() + 16, 8));
  EXPECT_NE(0, std::memcmp(g.ScanLine(3), want.data() + 24, 8));
}

TEST_F(TIFFRobustness, BrokenHeadersAndDirectories) {
  qv::TTIFFileFormatReader reader;
  auto error = [&](std::vector<uint8_t> bytes) -> std::string {
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    qv::TPixelGraphic g;
    try {
      reader.Read(s, g, 0);
    } catch (const qv::EPixelGraphic& e) {
      return e.what();
    }
    return "";
  };
  // Mixed marks 'IM' are refused.
  EXPECT_EQ(error({'I', 'M', 42, 0, 8, 0, 0, 0}), "TIFF: Not a TIF file");
  // 43 instead of 42 is refused.
  EXPECT_EQ(error({'I', 'I', 43, 0, 8, 0, 0, 0}), "TIFF: Not a TIF file");
  // In 'MM' order the bytes 42, 0 read as 0x2A00, not 42.
  EXPECT_EQ(error({'M', 'M', 42, 0, 8, 0, 0, 0}), "TIFF: Not a TIF file");
  // Six bytes cannot hold the 8-byte header.
  EXPECT_EQ(error({'I', 'I', 42, 0, 8, 0}), "TIFF: Unexpected end of file");
  // The first IFD may not lie at offset 0.
  EXPECT_EQ(error({'I', 'I', 42, 0, 0, 0, 0, 0}), "TIFF: IFD offset invalid");
  // At offset 8 the count says there is one entry, but the 12 bytes of that entry do not follow.
  EXPECT_EQ(error({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0}), "TIFF: IFD offset invalid");
  // An offset of 0xFFFFFFF0 lies far past the 8-byte file.
  EXPECT_EQ(error({'I', 'I', 42, 0, 0xF0, 0xFF, 0xFF, 0xFF}), "TIFF: IFD offset invalid");
}

TEST_F(TIFFRobustness, CheckHeaderWantsOneOfTheTwoMarks) {
  qv::TTIFFileFormatReader reader;
  auto check = [&](std::initializer_list<uint8_t> bytes) {
    qv::THeader h{};
    std::copy(bytes.begin(), bytes.end(), h.begin());
    // Only the first four bytes are set; the rest of the header stays zero from the
    // value-initialisation.
    return reader.CheckHeader(h);
  };
  // The only forms accepted are 42 stored low byte first after 'II' and high byte first after
  // 'MM'.
  EXPECT_TRUE(check({'I', 'I', 0x2A, 0}));
  EXPECT_TRUE(check({'M', 'M', 0, 0x2A}));
  EXPECT_FALSE(check({'I', 'I', 0, 0x2A}));
  EXPECT_FALSE(check({'M', 'M', 0x2A, 0}));
  EXPECT_FALSE(check({'I', 'I', 0x2B, 0}));  // BigTIFF
}

TEST_F(TIFFRobustness, PageWalkStopsAtLoopsAndBrokenLinks) {
  qv::TIFFReadAllPages = true;
  auto pages = [](const std::vector<uint8_t>& bytes) {
    qv::TTIFFileFormatReader reader;
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    qv::TImageInfo info;
    // With TIFFReadAllPages set, GetInfo follows the next-IFD links and reports how many pages it
    // found.
    reader.GetInfo(s, 0, info);
    return info.ImageCount;
  };
  Builder b = GreyFile(3, 3, 3);
  auto bytes = b.Build();
  tifftest::Bytes file{false, bytes};
  EXPECT_EQ(pages(file.data), 1);
  // file holds a little-endian copy of the bytes, so SetU32 patches the next-IFD field in place;
  // each case replaces the previous link.
  file.SetU32(b.nextField, b.ifd);  // the IFD names itself as the next one
  EXPECT_EQ(pages(file.data), 1);
  file.SetU32(b.nextField, static_cast<uint32_t>(bytes.size()) + 100);  // outside the file
  EXPECT_EQ(pages(file.data), 1);
  file.SetU32(b.nextField, 4);  // inside the header
  EXPECT_EQ(pages(file.data), 1);
}

TEST_F(TIFFRobustness, PageWalkBeyondTheLimitCountsOnePage) {
  qv::TIFFReadAllPages = true;
  // A chain of five IFDs: each copy of the directory points to the next.
  Builder b = GreyFile(3, 3, 3);
  auto bytes = b.Build();
  // The copy spans the entry count, the entries and the next-IFD field, which still holds 0. The
  // out-of-line values are not copied, so the copies' offsets keep pointing at the originals.
  std::vector<uint8_t> ifd(bytes.begin() + b.ifd, bytes.begin() + b.nextField + 4);
  tifftest::Bytes file{false, bytes};
  uint32_t previous = b.nextField;
  for (int i = 0; i < 4; ++i) {
    uint32_t at = static_cast<uint32_t>(file.data.size());
    file.data.insert(file.data.end(), ifd.begin(), ifd.end());
    // Each copy is appended at the end, and the previous next-IFD field is pointed at it. previous
    // then moves to the copy's own next field, four bytes before its end, so the last copy ends
    // the chain with 0.
    file.SetU32(previous, at);
    previous = at + static_cast<uint32_t>(ifd.size()) - 4;
  }
  auto pages = [&] {
    qv::TReadOnlyMemoryStream s(file.data.data(), file.data.size());
    qv::TImageInfo info;
    qv::TTIFFileFormatReader().GetInfo(s, 0, info);
    return info.ImageCount;
  };
  EXPECT_EQ(pages(), 5);
  qv::TIFFMaxPages = 5;
  EXPECT_EQ(pages(), 5);
  qv::TIFFMaxPages = 4;
  // A limit of 4, below the five pages found, does not cut the count to 4; it drops the count to
  // the first page only.
  EXPECT_EQ(pages(), 1);
}

TEST_F(TIFFRobustness, BilevelPhotometricsGiveTheSameGraphic) {
  // Row 0b10110000 stored BlackIsZero and its complement stored WhiteIsZero.
  Builder black, white;
  // The rows are bits 10110 and 01001, padded with zeros. The white file stores their complements
  // with the padding bits set, which must not matter.
  black.Image(5, 2, 1, 1, 1, 1, 2).Strip({0xB0, 0x48});
  white.Image(5, 2, 1, 1, 0, 1, 2).Strip({0x4F, 0xB7});
  qv::TPixelGraphic a, b;
  qvtest::LoadBytes(a, black.Build(), "tif");
  qvtest::LoadBytes(b, white.Build(), "tif");
  EXPECT_EQ(a.PaletteIdent(), qv::pBlackWhite);
  EXPECT_EQ(b.PaletteIdent(), qv::pBlackWhite);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
  // Pixel values follow the BlackIsZero bits: the set bit at x=0 reads as 1.
  EXPECT_EQ(a.GetPixel(0, 0), 1u);
  EXPECT_EQ(a.GetPixel(1, 0), 0u);
}

TEST_F(TIFFRobustness, GreyWhiteIsZeroIsInverted) {
  Builder four, eight;
  // The nibbles 0, F and 3 (the fourth nibble is padding) become 15-v: 15, 0 and 12.
  four.Image(3, 1, 4, 1, 0, 1, 1).Strip({0x0F, 0x30});
  eight.Image(3, 1, 8, 1, 0, 1, 1).Strip({0, 200, 255});
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, four.Build(), "tif");
  EXPECT_EQ(g.PaletteIdent(), qv::pGray16);
  EXPECT_EQ(g.GetPixel(0, 0), 15u);
  EXPECT_EQ(g.GetPixel(1, 0), 0u);
  EXPECT_EQ(g.GetPixel(2, 0), 12u);
  qvtest::LoadBytes(g, eight.Build(), "tif");
  // At 8 bits each value becomes 255-v, so 0, 200 and 255 give 255, 55 and 0.
  EXPECT_EQ(g.GetPixel(0, 0), 255u);
  EXPECT_EQ(g.GetPixel(1, 0), 55u);
  EXPECT_EQ(g.GetPixel(2, 0), 0u);
}

TEST_F(TIFFRobustness, AlphaIsDroppedAndCMYKConverted) {
  Builder rgba, cmyk;
  // With four samples and photometric 2, the fourth sample is dropped whatever its value, leaving
  // 24 bits.
  rgba.Image(2, 1, 8, 4, 2, 1, 1).Strip({10, 20, 30, 0, 40, 50, 60, 255});
  cmyk.Image(2, 1, 8, 4, 5, 1, 1).Strip({10, 20, 30, 40, 200, 100, 50, 100});
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, rgba.Build(), "tif");
  EXPECT_EQ(g.BitCount(), 24);
  EXPECT_EQ(g.GetPixelColor(0, 0), qv::RGB(10, 20, 30));
  EXPECT_EQ(g.GetPixelColor(1, 0), qv::RGB(40, 50, 60));
  qvtest::LoadBytes(g, cmyk.Build(), "tif");
  // Each channel is 255 minus its ink minus black, held at 0. (10,20,30,40) gives 205, 195, 185.
  // (200,100,50,100) gives 255-200-100 = -45, shown as 0, then 55 and 105.
  EXPECT_EQ(g.GetPixelColor(0, 0), qv::RGB(205, 195, 185));
  EXPECT_EQ(g.GetPixelColor(1, 0), qv::RGB(0, 55, 105));
}

}  // namespace
