// The JPEG writer: the files cjpeg writes from the same pixels with the same settings, the
// quality, progressive and DCT settings, grey output, progress and abort, refusals.
#include <gtest/gtest.h>

#include <cstdio>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/jpeg_format.h"
#include "jpeg_png_fixtures.h"

namespace {

using qvtest::JpegFixture;
using qvtest::ReadFileBytes;

// Restores a global setting when the guard leaves scope, including when an assertion ends the test
// early, so later tests see the value they started with.
template <class T>
struct SettingGuard {
  T& setting;
  T saved;
  explicit SettingGuard(T& s) : setting(s), saved(s) {}
  ~SettingGuard() { setting = saved; }
};

// Encodes straight through the JPEG writer into memory and returns the bytes, without going
// through any file or the format registry.
std::vector<uint8_t> WriteJpeg(qv::TPixelGraphic& g) {
  qv::TMemoryStream s;
  qv::TJPGFileFormatWriter().Write(s, g);
  return s.Data();
}

// Builds the source graphic from a netpbm fixture with the test's own parser. An empty parse fails
// only this helper, and the caller goes on.
void LoadPnm(qv::TPixelGraphic& g, const std::string& name) {
  qvtest::Pnm p = qvtest::ParsePnm(ReadFileBytes(JpegFixture(name)));
  ASSERT_FALSE(p.data.empty()) << name;
  qvtest::GraphicFromPnm(g, p);
}

// The quantisation table with id 0 of a JPEG file, in file (zigzag) order.
std::vector<int> LuminanceTable(const std::vector<uint8_t>& b) {
  for (size_t i = 2; i + 4 + 64 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xDB && (b[i + 4] & 0x0F) == 0) {
      EXPECT_EQ(b[i + 4] >> 4, 0) << "8-bit table expected";
      return std::vector<int>(b.begin() + i + 5, b.begin() + i + 5 + 64);
    }
  return {};
}

// A fixture to encode, the cjpeg output it must equal, and whether the progressive setting is on.
struct EncodeCase {
  const char* source;
  const char* expected;
  bool progressive;
};

// With the same DCT, quality and scan script, the writer produces exactly what cjpeg does.
TEST(JpegWriter, WritesWhatCjpegWritesFromTheSamePixels) {
  // The guards put the DCT method and progressive flag back afterwards. The DCT method is fixed
  // once for all three cases.
  SettingGuard<qv::TJPEGDCTMethod> dct(qv::JPEGWriteDCTMethod);
  SettingGuard<bool> progressive(qv::JPEGProgressive);
  qv::JPEGWriteDCTMethod = qv::dctAccurateInteger;
  const EncodeCase cases[] = {{"cjpeg_444.pnm", "encoded_q80.jpg", false},
                              {"cjpeg_grey.pnm", "encoded_grey_q80.jpg", false},
                              {"cjpeg_444.pnm", "encoded_progressive_q80.jpg", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // The progressive flag is set for each case because the cases share one global setting.
    qv::JPEGProgressive = c.progressive;
    qv::TPixelGraphic g;
    LoadPnm(g, c.source);
    // The comparison is byte for byte, so headers, tables and entropy-coded data must all be
    // identical.
    EXPECT_EQ(WriteJpeg(g), ReadFileBytes(JpegFixture(c.expected)));
  }
}

TEST(JpegWriter, QualityGoesToTheLibraryWithBaselineTables) {
  SettingGuard<int> quality(qv::JPEGQuality);
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 40, 24);
  // At quality 50 the library's scale factor is 100 percent, so the written table is the standard
  // luminance table. In zigzag order it begins 16 11 12 14 12 10 16 14.
  qv::JPEGQuality = 50;  // the standard table itself
  std::vector<int> table = LuminanceTable(WriteJpeg(g));
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 8),
            (std::vector<int>{16, 11, 12, 14, 12, 10, 16, 14}));
  // Quality 1 gives a scale of 5000 percent, so 16 becomes 800. Baseline output caps every entry
  // at 255.
  qv::JPEGQuality = 1;  // scaled 50 times, but baseline tables stop at 255
  table = LuminanceTable(WriteJpeg(g));
  ASSERT_EQ(table.size(), 64u);
  EXPECT_EQ(*std::max_element(table.begin(), table.end()), 255);
  qv::JPEGQuality = 100;
  table = LuminanceTable(WriteJpeg(g));
  // Quality 100 gives a scale of 0. Every entry would round to 0 and is raised to the minimum of
  // 1.
  EXPECT_EQ(table, std::vector<int>(64, 1));
}

TEST(JpegWriter, ProgressiveFilesReadBackAsProgressive) {
  SettingGuard<bool> progressive(qv::JPEGProgressive);
  qv::JPEGProgressive = true;
  qv::TPixelGraphic g, back;
  qvtest::FillGradient(g, 33, 17);
  auto bytes = WriteJpeg(g);
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  qv::TJPGFileFormatReader().GetInfo(s, 0, info);
  EXPECT_EQ(info.SubFormat, "JFIF, YCbCr, Progressive");
  qvtest::LoadBytes(back, bytes);
  // The output is lossy, so the decoded pixels may differ from the gradient by up to 12 per
  // channel.
  EXPECT_LE(qvtest::MaxDifference(g, back), 12);
}

TEST(JpegWriter, GreyPicturesStayGrey) {
  qv::TPixelGraphic g, back;
  qvtest::LoadBytes(g, ReadFileBytes(JpegFixture("cjpeg_grey.jpg")));
  ASSERT_EQ(g.PaletteIdent(), qv::pGray256);
  auto bytes = qvtest::SaveBytes(g, "jpg");
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  qv::TJPGFileFormatReader().GetInfo(s, 0, info);
  EXPECT_EQ(info.SubFormat, "JFIF, GrayScale");
  EXPECT_EQ(info.BitCount, 8);
  qvtest::LoadBytes(back, bytes);
  EXPECT_EQ(back.PaletteIdent(), qv::pGray256);
  EXPECT_LE(qvtest::MaxDifference(g, back), 12);
}

TEST(JpegWriter, OnlyTrueColourAndTheGreyPaletteAreWritten) {
  struct Case {
    int bitCountNum;
    qv::TPaletteIdent ident;
  };
  // The graphics are 1-bit black and white, 4-bit grey and an 8-bit palette that is not the grey
  // one. All three are refused with the same message, so only the 8-bit grey palette and true
  // colour get through.
  for (Case c : {Case{0, qv::pBlackWhite}, Case{1, qv::pGray16}, Case{2, qv::pSpecial216}}) {
    qv::TPixelGraphic g;
    g.SetSize(8, 8, c.bitCountNum);
    g.SetPaletteIdent(c.ident);
    try {
      WriteJpeg(g);
      ADD_FAILURE() << c.bitCountNum;
    } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
      EXPECT_STREQ(e.what(), "JPG: Invalid value for BitCount");
    }
  }
  qv::TPixelGraphic empty;
  // A graphic that was never given a size is refused with the same exception type.
  EXPECT_THROW(WriteJpeg(empty), qv::EPGJPGFileFormatReaderWriter);
}

TEST(JpegWriter, ReportsEveryRowAndAbortEndsWithTooFewScanlines) {
  qv::TPixelGraphic g;
  qvtest::FillGradient(g, 20, 12);
  std::vector<int> steps;
  // The writer reports once per row with max equal to the height, numbering the rows 1 to 12.
  g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool&) {
    EXPECT_EQ(max, 12);
    steps.push_back(step);
  };
  WriteJpeg(g);
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps.front(), 1);
  EXPECT_EQ(steps.back(), 12);

  // Setting abort at row 5 makes the writer stop feeding rows, and the library then reports too
  // few scanlines. SaveToFile must leave no partial file behind, which FilesBelow checks.
  g.OnProgress = [](qv::TPixelGraphic*, int32_t step, int32_t, bool& abort) { abort = step == 5; };
  std::string dir = qvtest::TempDir();
  try {
    g.SaveToFile(dir + "/aborted.jpg");
    ADD_FAILURE();
  } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
    EXPECT_STREQ(e.what(), "JPG: Application transferred too few scanlines");
  }
  EXPECT_TRUE(qvtest::FilesBelow(dir).empty());
}

// A stream that fails after a number of bytes, as a full disk does.
class FailingStream : public qv::TMemoryStream {
 public:
  // The room left is counted down by each write that fits. A write larger than what is left throws
  // before any of its bytes are stored, so a write never succeeds in part.
  explicit FailingStream(size_t room) : room_(room) {}
  void Write(const void* buffer, size_t count) override {
    if (count > room_) throw qv::EStreamError("disk full");
    room_ -= count;
    TMemoryStream::Write(buffer, count);
  }

 private:
  size_t room_;
};

TEST(JpegWriter, StreamErrorsBecomeJpegErrors) {
  qv::TPixelGraphic g;
  g.SetSize(400, 300, 3);
  // With no room, 100 bytes and 70000 bytes, the failure comes at different points of the output.
  // Each must surface as a JPEG error that carries the stream's message.
  qvtest::FillPattern(g);  // noise: the file is larger than one output buffer
  for (size_t room : {size_t{0}, size_t{100}, size_t{70000}}) {
    FailingStream s(room);
    try {
      qv::TJPGFileFormatWriter().Write(s, g);
      ADD_FAILURE() << room;
    } catch (const qv::EPGJPGFileFormatReaderWriter& e) {
      EXPECT_STREQ(e.what(), "JPG: disk full");
    }
  }
}

}  // namespace
