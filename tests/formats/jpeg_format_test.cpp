// The JPEG readers and writers: registry entries, information, colour resolutions, the codec
// settings, progress and abort, warnings and errors, limits.
#include <gtest/gtest.h>

#include <cstring>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/jpeg_format.h"
#include "image/formats/warnings.h"
#include "jpeg_png_fixtures.h"

namespace {

using qvtest::JpegFixture;
using qvtest::ReadFileBytes;

// Puts a library-wide setting back to the value it had when the guard was made, once the guard
// leaves scope, so a test that changes a limit leaves it as found even when an ASSERT returns
// early. It holds a reference, so the setting must outlive the guard.
template <class T>
struct SettingGuard {
  T& setting;
  T saved;
  explicit SettingGuard(T& s) : setting(s), saved(s) {}
  ~SettingGuard() { setting = saved; }
};

// Returns the format's error text, or an empty string when the load succeeds under the given
// warning action; exceptions of any other type pass through and fail the test.
std::string LoadError(const std::vector<uint8_t>& bytes,
                      qv::TPGWarningAction action = qv::pgwaIgnore) {
  qv::TPixelGraphic g;
  g.ReadWarningAction = action;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, "jpg");
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    return e.what();
  }
  return "";
}

// Asks the reader alone for image 0's information, without decoding into a graphic; errors from
// GetInfo reach the caller.
qv::TImageInfo InfoOf(const std::vector<uint8_t>& bytes) {
  qv::TJPGFileFormatReader reader;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  reader.GetInfo(s, 0, info);
  return info;
}

// The frame header's height and width replaced, to claim a size the data does not have.
std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> b, uint16_t width, uint16_t height) {
  // After the two marker bytes come a two-byte length and a one-byte precision, so the height sits
  // at i+5..i+6 and the width at i+7..i+8, both big-endian; i + 9 < size keeps all four writes
  // inside the data. Example: a width of 65000 (0xFDE8) is written as 0xFD, 0xE8. The search
  // starts at 2, past the start-of-image marker.
  for (size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC1 || b[i + 1] == 0xC2)) {
      b[i + 5] = static_cast<uint8_t>(height >> 8);
      b[i + 6] = static_cast<uint8_t>(height);
      b[i + 7] = static_cast<uint8_t>(width >> 8);
      b[i + 8] = static_cast<uint8_t>(width);
      return b;
    }
  // The test is failed, but the data goes back unchanged so the caller can still run.
  ADD_FAILURE() << "no frame header";
  return b;
}

// ---- registry ----

TEST(JpegRegistry, ThreeReadersAndWritersShareTheFormat) {
  for (const char* ext : {"jpg", "jpeg", "jif"}) {
    SCOPED_TRACE(ext);
    qv::TFileFormatWriter* w = qv::FindWriter(ext);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->FormatName, "JPEG (JFIF compliant)");
    EXPECT_EQ(w->CanWriteResolutions, 160);
    // Only the jpg writer is listed, yet all three are found by extension.
    EXPECT_EQ(w->Listed, std::string(ext) == "jpg");
    int readers = 0;
    for (const auto& r : qv::ReaderList())
      if (r->Extension == ext) {
        ++readers;
        EXPECT_TRUE(r->HasSignature);
        EXPECT_TRUE(r->Listed);
        EXPECT_EQ(r->FormatName, "JPEG (JFIF compliant)");
      }
    // Exactly one reader per extension, each with a signature check.
    EXPECT_EQ(readers, 1);
  }
}

// The three readers differ only in their extension; the search meets the first in extension
// order, whatever the file is called.
TEST(JpegRegistry, TheSignatureFindsAJpegReaderWhateverTheExtension) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  for (const char* ext : {"jpg", "jpeg", "png", "tga", ""}) {
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    qv::TFileFormatReader* r = qv::FindReader(s, ext);
    ASSERT_NE(dynamic_cast<qv::TJPGFileFormatReader*>(r), nullptr) << ext;
    // The signature decides, not the extension passed in: even "png", "tga" or no extension land
    // on a JPEG reader, and "jif" shows which of the three the search meets first.
    EXPECT_EQ(r->Extension, "jif") << ext;
  }
  qv::TJPGFileFormatReader reader;
  // The first two bytes must be FF D8 in that order; the end-of-image marker and the swapped pair
  // are both refused.
  EXPECT_FALSE(reader.CheckHeader(qv::THeader{0xFF, 0xD9}));
  EXPECT_FALSE(reader.CheckHeader(qv::THeader{0xD8, 0xFF}));
}

// These start-up values are what the other tests expect, so a test that changes one must restore
// it, as SettingGuard does.
TEST(JpegRegistry, StartUpSettings) {
  EXPECT_EQ(qv::JPEGReadDCTMethod, qv::dctAccurateInteger);
  EXPECT_EQ(qv::JPEGWriteDCTMethod, qv::dctFloat);
  EXPECT_EQ(qv::JPEGQuality, 80);
  EXPECT_FALSE(qv::JPEGProgressive);
}

// ---- information ----

struct InfoCase {
  std::string file;
  std::string subFormat;
  int bitCount;
  std::string colors;
  int width, height;
};

// Information comes from the headers alone and is checked field by field; corpus files are skipped
// when absent.
TEST(JpegInfo, DescribesTheFileWithoutDecoding) {
  const InfoCase cases[] = {
      {JpegFixture("cjpeg_baseline_420.jpg"), "JFIF, YCbCr", 24, "16.7M", 61, 45},
      {JpegFixture("cjpeg_progressive.jpg"), "JFIF, YCbCr, Progressive", 24, "16.7M", 61, 45},
      {JpegFixture("cjpeg_grey.jpg"), "JFIF, GrayScale", 8, "256", 61, 45},
      {JpegFixture("cjpeg_rgb_colorspace.jpg"), "Adope, RGB", 24, "16.7M", 61, 45},
      {qvtest::CorpusPath("pillow/jpeg/pil_sample_rgb.jpg"), "JFIF, Adope, YCbCr", 24, "16.7M",
       100, 100},
      {qvtest::CorpusPath("pillow/jpeg/pil_sample_cmyk.jpg"), "Adope, YCbCrK", 32, "4294.9M",
       100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto bytes = ReadFileBytes(c.file);
    if (bytes.empty()) continue;  // corpus not present
    qv::TImageInfo info = InfoOf(bytes);
    EXPECT_EQ(info.SubFormat, c.subFormat);
    EXPECT_EQ(info.BitCount, c.bitCount);
    EXPECT_EQ(info.Colors, c.colors);
    EXPECT_EQ(info.Width, c.width);
    EXPECT_EQ(info.Height, c.height);
    EXPECT_EQ(info.Details, "");
    EXPECT_EQ(info.ImageCount, 1);
  }
}

// A JPEG holds one image, so GetInfo refuses index 1.
TEST(JpegInfo, OtherIndexesAndWarningsRaise) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  qv::TJPGFileFormatReader reader;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  try {
    reader.GetInfo(s, 1, info);
    ADD_FAILURE();
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "JPG: Invalid value for Index");
  }
  // Stray bytes before a marker only warn when reading, but information treats them as errors.
  std::vector<uint8_t> junk = bytes;
  // Three bytes go between the start-of-image marker and the next marker. GetInfo raises on them,
  // while LoadError's default pgwaIgnore lets the load finish.
  junk.insert(junk.begin() + 2, {0x00, 0x11, 0x22});
  EXPECT_THROW(InfoOf(junk), qv::EPGJPGFileFormatReaderWriter);
  EXPECT_EQ(LoadError(junk), "");
}

// ---- reading ----

TEST(JpegRead, FourComponentFilesAreNotSupported) {
  auto bytes = ReadFileBytes(qvtest::CorpusPath("pillow/jpeg/pil_sample_cmyk.jpg"));
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  // GetInfo describes this file as 32-bit, but loading refuses it.
  EXPECT_EQ(LoadError(bytes), "JPG: Not supported subformat");
}

TEST(JpegRead, OnlyTheFirstImageExists) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, "jpg", 1);
    ADD_FAILURE();
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    // The load reports "Index invalid", a different text from GetInfo's "Invalid value for Index",
    // so both texts are pinned.
    EXPECT_STREQ(e.what(), "JPG: Index invalid");
  }
}

TEST(JpegRead, StopsRightAfterTheImageData) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  std::vector<uint8_t> padded = bytes;
  padded.insert(padded.end(), 1000, 0x5A);
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(padded.data(), padded.size());
  qv::TJPGFileFormatReader().Read(s, g, 0);
  // Reading must stop where the JPEG data ends, leaving the 1000 padding bytes in the stream for
  // whatever follows.
  EXPECT_EQ(s.Position(), static_cast<int64_t>(bytes.size()));
}

TEST(JpegRead, ReportsEveryRowAndAbortEndsWithTooFewScanlines) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_444.jpg"));
  qv::TPixelGraphic full;
  qvtest::LoadBytes(full, bytes);

  qv::TPixelGraphic g;
  std::vector<int> steps;
  int starts = 0, ends = 0;
  g.OnProgressStart = [&](qv::TPixelGraphic*) { ++starts; };
  g.OnProgressEnd = [&](qv::TPixelGraphic*) { ++ends; };
  g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    // The maximum is the image height, 45 rows for this 61 x 45 fixture.
    EXPECT_EQ(max, 45);
    steps.push_back(step);
    // Abort is asked for once row 10 is reported, so exactly ten steps are recorded, numbered 1 to
    // 10, and the decoder raises for the rows it never got.
    abort = step == 10;
  };
  try {
    qvtest::LoadBytes(g, bytes);
    ADD_FAILURE() << "an aborted read must raise";
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "JPG: Application transferred too few scanlines");
  }
  // Start and end are each reported once, even for an aborted read.
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  ASSERT_EQ(steps.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(steps[i], i + 1);
  // The rows read so far stay.
  ASSERT_EQ(g.Height(), 45);
  // Each 24-bit row is 3 * 61 bytes; the ten rows decoded before the abort match a full decode.
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(std::memcmp(g.ScanLine(y), full.ScanLine(y), 3 * 61), 0) << y;
}

TEST(JpegRead, WarningsFollowTheGraphicsWarningAction) {
  auto whole = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  // Keeping 3/5 of the file removes its end-of-image marker and part of the scan, which gives the
  // "premature end" warning.
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 3 / 5);
  EXPECT_EQ(LoadError(cut, qv::pgwaRaise), "JPG: Premature end of JPEG file");
  EXPECT_EQ(LoadError(cut, qv::pgwaIgnore), "");

  std::string caption, text;
  qv::TPromptResult answer = qv::TPromptResult::Cancel;
  // The hook stands in for the OK/Cancel box: Cancel turns the warning into an abort error, OK
  // lets the load finish. The caption names the format, while the text is the bare warning without
  // the "JPG: " prefix.
  qv::SetPromptHook([&](const std::string& c, const std::string& t, qv::TPromptButtons b) {
    caption = c;
    text = t;
    EXPECT_EQ(b, qv::TPromptButtons::OKCancel);
    return answer;
  });
  EXPECT_EQ(LoadError(cut, qv::pgwaOKCancelBox), "JPG: Operation aborted on user request");
  EXPECT_EQ(caption, "JPG Warning");
  EXPECT_EQ(text, "Premature end of JPEG file");
  answer = qv::TPromptResult::OK;
  EXPECT_EQ(LoadError(cut, qv::pgwaOKCancelBox), "");
  // Removes the hook, whose lambda refers to locals of this test.
  qv::SetPromptHook(nullptr);
}

TEST(JpegRead, EmptyAndNonJpegDataFail) {
  // Just a start-of-image marker: raised, the premature end is the error; ignored, the decode goes
  // on and then finds no image.
  EXPECT_EQ(LoadError({0xFF, 0xD8}, qv::pgwaRaise), "JPG: Premature end of JPEG file");
  EXPECT_EQ(LoadError({0xFF, 0xD8}, qv::pgwaIgnore), "JPG: JPEG datastream contains no image");
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream empty(nullptr, 0);
  try {
    // A zero-length stream fails before any marker is looked for.
    qv::TJPGFileFormatReader().Read(empty, g, 0);
    ADD_FAILURE();
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "JPG: Empty input file");
  }
}

// ---- limits ----

TEST(JpegLimits, AnOutputBufferOverTheLimitIsRefusedBeforeDecoding) {
  auto bytes = ReadFileBytes(JpegFixture("cjpeg_baseline_420.jpg"));
  // The frame header claims 65000 x 65000 while the data stays 61 x 45, so the refusal comes from
  // the size alone, before decoding.
  EXPECT_EQ(LoadError(WithFrameSize(bytes, 65000, 65000)),
            "JPG: Invalid size of 65000 x 65000 x 24 bit");
  SettingGuard<uint64_t> limit(qv::MaxImageBytes);
  qv::MaxImageBytes = 1 << 20;
  // With a 1 MiB (1048576-byte) limit, 1000 x 1000 x 3 = 3,000,000 bytes is refused, while 500 x
  // 500 x 3 = 750,000 fits; the short data then only warns, and warnings are ignored here.
  EXPECT_EQ(LoadError(WithFrameSize(bytes, 1000, 1000)), "JPG: Invalid size of 1000 x 1000 x 24 bit");
  EXPECT_EQ(LoadError(WithFrameSize(bytes, 500, 500)), "");  // 750 KB fits
}

TEST(JpegLimits, WholeImageBuffersFollowTheLimit) {
  // A progressive 4:4:4 file keeps 6 bytes of coefficients per pixel: twice its output.
  auto bytes = ReadFileBytes(JpegFixture("magick_progressive.jpg"));
  SettingGuard<uint64_t> limit(qv::MaxImageBytes);
  // The limit is 4 MiB (4194304 bytes). At 1000 x 1000 the output of 3,000,000 bytes would fit,
  // but the 6,000,000 bytes of coefficients do not. At 600 x 600 both fit: 1,080,000 and 2,160,000
  // bytes.
  qv::MaxImageBytes = 4 << 20;
  EXPECT_EQ(LoadError(WithFrameSize(bytes, 1000, 1000)),  // 3 MB out, 6 MB inside
            "JPG: Invalid size of 1000 x 1000 x 24 bit");
  EXPECT_EQ(LoadError(WithFrameSize(bytes, 600, 600)), "");  // 1 MB out, 2 MB inside
}

TEST(JpegLimits, ProgressiveFilesWithEndlessScansAreRefused) {
  auto bytes = ReadFileBytes(std::string(QV_SOURCE_DIR) + "/fuzz/corpus/jpeg/too_many_scans.jpg");
  // This file is part of the source tree, so it must be present; it is never skipped like the
  // corpus files.
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(LoadError(bytes), "JPG: Progressive JPEG image has more than 1000 scans");
}

}  // namespace
