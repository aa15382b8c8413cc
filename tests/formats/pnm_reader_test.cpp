// The portable anymap reader on files written here: the six magics, the text scanner's
// rules, the scaling of samples and every header and stream check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/pnm_format.h"
#include "test_support.h"

using namespace qv;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

void Load(TPixelGraphic& g, const std::string& text, const std::string& ext = "") {
  qvtest::LoadBytes(g, Bytes(text), ext);
}

// ErrorOf returns the message of an E thrown by action, or "no error" when nothing is thrown; an
// exception of any other type is not caught here.
template <class E = EPGPxMFileFormatReader, class F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const E& e) {
    return e.what();
  }
  return "no error";
}

// Straight to the reader: magics outside P1..P6 would not reach it through the signatures.
std::string LoadError(const std::string& text) {
  TPixelGraphic g;
  TReadOnlyMemoryStream s(text.data(), text.size());
  // Index 0 asks for the first image.
  return ErrorOf([&] { TPxMFileFormatReader().Read(s, g, 0); });
}

TEST(PnmReader, RawGraymapWithCommentAndNumbersOnTwoLines) {
  std::string text = "P5\n# made by hand\n640 480\n255\n";
  std::string pixels(640 * 480, '\0');
  // Because 251 does not divide the 640-pixel row, the values shift from row to row, so a wrong
  // row offset shows: pixel (5,1) is byte 645, and 645 % 251 = 143.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<char>(i % 251);
  TPixelGraphic g;
  Load(g, text + pixels);
  ASSERT_EQ(g.Width(), 640);
  ASSERT_EQ(g.Height(), 480);
  EXPECT_EQ(g.BitCount(), 8);
  // With a maximum of 255 each byte is stored unscaled as a grey index.
  EXPECT_EQ(g.PaletteIdent(), pGray256);
  EXPECT_EQ(g.GetPixel(0, 0), 0u);
  EXPECT_EQ(g.GetPixel(639, 479), static_cast<uint32_t>((640 * 480 - 1) % 251));
  EXPECT_EQ(g.GetPixel(5, 1), static_cast<uint32_t>(645 % 251));
}

// Pixels of a text bitmap, left to right and top to bottom: 1 for white, 0 for black (the
// graphic's indices).
std::string BitmapIndices(const std::string& text) {
  TPixelGraphic g;
  Load(g, text);
  std::string out;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) out += g.GetPixel(x, y) ? '1' : '0';
  return out;
}

// A run of 0s and 1s is one pixel per digit, separated or not; a run holding another digit is
// one number, white only when it is 0.
TEST(PnmReader, TextBitmapDigitsArePixelsWithOrWithoutSeparators) {
  struct Case {
    std::string text, indices;
  };
  // Traced on the first case: the digits 0,1,1,0 are four pixels, and a file 0 is white, index 1,
  // so the indices read "1001"; in the last case "0", "00" fill all three pixels and the final "1"
  // is never reached.
  const std::vector<Case> cases = {
      {"P1\n4 1\n0110\n", "1001"},
      {"P1\n4 1\n0 1 1 0\n", "1001"},
      {"P1 4 2\n01\n10\n0\n111\n", "10011000"},
      {"P1 3 2 0110#note\n10", "100101"},  // a comment ends a run
      {"P1 5 1 00001", "11110"},           // leading zeros are pixels too
      {"P1 3 1\n0 7 1\n", "100"},          // another digit: black, as before
      {"P1 3 1\n12 0 1\n", "010"},         // "12" is one number
      {"P1 2 1\n0002 0\n", "01"},          // "0002" is one number, 2
      {"P1 3 1\n0 00 1\n", "111"},         // "00" is two pixels
  };
  for (const auto& c : cases) EXPECT_EQ(BitmapIndices(c.text), c.indices) << c.text;
}

TEST(PnmReader, TextBitmapRunLongerThanAnyNumberIsReadDigitByDigit) {
  std::string row(70, '0');
  // Every third digit is a 1, 24 ones in 70 digits, and 35 by 2 is 70 pixels, so this single text
  // line fills both image rows.
  for (size_t i = 0; i < row.size(); i += 3) row[i] = '1';
  std::string expected;
  for (char c : row) expected += c == '1' ? '0' : '1';
  EXPECT_EQ(BitmapIndices("P1 35 2\n" + row + "\n"), expected);
  // Such a run holding another digit can be no number: refused as a number too large.
  EXPECT_EQ(LoadError("P1 35 2\n" + row.substr(0, 40) + "2" + row.substr(41) + "\n"),
            "PBM, PGM, PPM: Not supported subformat");
}

TEST(PnmReader, TextBitmapWithTooFewDigitsEndsEarly) {
  // Each text holds fewer pixel digits than width times height: five of six, five of six and three
  // of four.
  for (const char* text : {"P1 3 2\n010\n01", "P1 3 2\n010\n0 1\n", "P1 2 2 1 1 1 \n"})
    EXPECT_EQ(LoadError(text), "PBM, PGM, PPM: Unexpected end of file") << text;
  // The rows before the end keep what was read.
  TPixelGraphic g;
  // Row 0 is complete from "010"; row 1 holds one digit before the trailing spaces and the end.
  const std::string text = "P1 3 2\n010\n0    ";
  TReadOnlyMemoryStream s(text.data(), text.size());
  EXPECT_THROW(TPxMFileFormatReader().Read(s, g, 0), EPGPxMFileFormatReader);
  EXPECT_EQ(g.GetPixel(0, 0), 1u);
  EXPECT_EQ(g.GetPixel(1, 0), 0u);
  EXPECT_EQ(g.GetPixel(2, 0), 1u);
}

TEST(PnmReader, TextBitmapZeroIsWhite) {
  TPixelGraphic g;
  // The final "7" has no separator after it; a digit other than 0 or 1 gives black, index 0.
  Load(g, "P1 3 2 0 1 0\n1 0 7");
  EXPECT_EQ(g.GetPixel(0, 0), 1u);
  EXPECT_EQ(g.GetPixel(1, 0), 0u);
  EXPECT_EQ(g.GetPixel(0, 1), 0u);
  EXPECT_EQ(g.GetPixel(1, 1), 1u);
  EXPECT_EQ(g.GetPixel(2, 1), 0u);  // the last number ends at the end of the file
}

TEST(PnmReader, GraymapLevelsScaleToTheMaximum) {
  struct Case {
    std::string text;
    std::vector<uint32_t> expected;
  };
  // The samples are scaled as value times 255 divided by the maximum, rounded down: 7 of 15 gives
  // 119, 3 of 15 gives 51, 32768 of 65535 gives 127 (127.5 dropped), and 1 of 3 gives 85.
  const std::vector<Case> cases = {
      {"P2 4 1 15\n15 7 0 3\n", {255, 119, 0, 51}},
      {"P2 3 1 65535\n65535 32768 257\n", {255, 127, 1}},
      {"P2 2 1 100\n100 250\n", {255, 255}},  // above the maximum: clamped
      {"P5 3 1 3\n\x03\x01\x09", {255, 85, 255}},
  };
  for (const auto& c : cases) {
    TPixelGraphic g;
    Load(g, c.text);
    ASSERT_EQ(g.Width(), static_cast<int>(c.expected.size())) << c.text;
    for (size_t x = 0; x < c.expected.size(); ++x)
      EXPECT_EQ(g.GetPixel(static_cast<int>(x), 0), c.expected[x]) << c.text << " x=" << x;
  }
}

TEST(PnmReader, PixelmapsInTextAndRawGiveTheSameColours) {
  std::string raw = "P6\n2 2\n255\n";
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  raw.append(reinterpret_cast<const char*>(rgb), sizeof rgb);
  TPixelGraphic a, b;
  Load(a, "P3\n2 2\n255\n255 0 0  0 255 0\n0 0 255  10 20 30\n");
  Load(b, raw);
  for (TPixelGraphic* g : {&a, &b}) {
    EXPECT_EQ(g->BitCount(), 24);
    EXPECT_EQ(g->GetPixelColor(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(g->GetPixelColor(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(g->GetPixelColor(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(g->GetPixelColor(1, 1), RGB(10, 20, 30));
  }
}

TEST(PnmReader, TextPixelmapScalesEachSample) {
  TPixelGraphic g;
  // Maximum 7: 7 gives 255, 3 gives 3 times 255 / 7 = 109 rounded down, and 70 is above the
  // maximum, so it is clamped to 255.
  Load(g, "P3 1 1 7 7 3 70\n");
  EXPECT_EQ(g.GetPixelColor(0, 0), RGB(255, 109, 255));
}

TEST(PnmReader, CommentDirectlyAfterTheMaximumEndsTheHeader) {
  // The comment and its newline come where the single separator before the raw data would be, so
  // the data begins right after "\n".
  std::string text = "P6 1 1 255#x\n";
  text += "\x01\x02\x03";
  TPixelGraphic g;
  Load(g, text);
  EXPECT_EQ(g.GetPixelColor(0, 0), RGB(1, 2, 3));
}

TEST(PnmReader, RawBitmapInvertsBitsAndKeepsThePaddingBits) {
  std::string text = "P4\n10 2\n";
  // Each row of 10 pixels takes two bytes, the last 6 bits padding: row 0 is 11110000 10xxxxxx, so
  // x=0 is black, x=4 white, x=8 black; row 1's second byte 01000001 makes x=9 black.
  const uint8_t bits[] = {0xF0, 0x80, 0x0F, 0x41};
  text.append(reinterpret_cast<const char*>(bits), sizeof bits);
  TPixelGraphic g;
  Load(g, text);
  EXPECT_EQ(g.BitCount(), 1);
  EXPECT_EQ(g.GetPixel(0, 0), 0u);  // file bit 1: black
  EXPECT_EQ(g.GetPixel(4, 0), 1u);
  EXPECT_EQ(g.GetPixel(8, 0), 0u);
  EXPECT_EQ(g.GetPixel(9, 1), 0u);
  // The stored bytes are the file bytes inverted whole, padding included: 0x80 becomes 0x7F and
  // 0x41 becomes 0xBE.
  EXPECT_EQ(g.ScanLine(0)[1], 0x7F);
  EXPECT_EQ(g.ScanLine(1)[1], 0xBE);
}

TEST(PnmReader, ContentDecidesTheReaderNotTheExtension) {
  TPixelGraphic g;
  // The extension hint says "ppm", yet the P1 content gives a 1-bit black-and-white graphic.
  Load(g, "P1 2 1 1 0\n", "ppm");
  EXPECT_EQ(g.BitCount(), 1);
  EXPECT_EQ(g.PaletteIdent(), pBlackWhite);
  std::string pgmAsPpm = "P6 1 1 255\n";
  pgmAsPpm += "abc";
  TPGMFileFormatReader pgm;
  TReadOnlyMemoryStream s(pgmAsPpm.data(), pgmAsPpm.size());
  pgm.Read(s, g, 0);  // the grey reader reads every magic
  EXPECT_EQ(g.GetPixelColor(0, 0), RGB('a', 'b', 'c'));
}

TEST(PnmReader, BrokenHeadersAreRefusedWithTheirMessage) {
  struct Case {
    std::string text, message;
  };
  // Raw data takes a maximum of 255 at most, while text accepts 65535 (as in the scaling test), so
  // "P5 ... 65535" is refused; a maximum of 0, a width one above the largest 32-bit int and a
  // 20-digit height are refused too.
  const std::vector<Case> cases = {
      {"P7 1 1 255\n", "PBM, PGM, PPM: Unknown subformat"},
      {"P0 1 1 255\n", "PBM, PGM, PPM: Unknown subformat"},
      {"P2 0 5 255\n", "PBM, PGM, PPM: Width = 0 or Height = 0"},
      {"P4 5 0\n", "PBM, PGM, PPM: Width = 0 or Height = 0"},
      {"P2 1 1 0\n0\n", "PBM, PGM, PPM: Not supported subformat"},
      {"P5 1 1 65535\nab", "PBM, PGM, PPM: Not supported subformat"},
      {"P6 1 1 256\nabc", "PBM, PGM, PPM: Not supported subformat"},
      {"P2 2147483648 1 255\n", "PBM, PGM, PPM: Not supported subformat"},
      {"P3 1 99999999999999999999 255\n", "PBM, PGM, PPM: Not supported subformat"},
      {"P2 3 1", "PBM, PGM, PPM: Unexpected end of file"},
      {"P", "PBM, PGM, PPM: Unexpected end of file"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.text), c.message) << c.text;
}

TEST(PnmReader, NotStartingWithPIsNotAnAnymap) {
  TPxMFileFormatReader reader;
  std::string text = "Q5 1 1 255\n";
  TReadOnlyMemoryStream s(text.data(), text.size());
  TPixelGraphic g;
  EXPECT_EQ(ErrorOf([&] { reader.Read(s, g, 0); }), "PBM, PGM, PPM: Not a PBM, PGM, PPM file");
}

TEST(PnmReader, SizesBeyondTheLimitOrTheStreamAreRefusedBeforeAllocating) {
  std::string huge = LoadError("P6 2147483647 2147483647 255\n");
  // rfind at position 0 checks only that the message starts with this text; the size that follows
  // it is not checked.
  EXPECT_EQ(huge.rfind("PBM, PGM, PPM: Invalid size of", 0), 0u) << huge;
  // Each promises far more pixel bytes (or samples) than the stream holds.
  for (const char* text : {"P6 4000 4000 255\nabc", "P5 40000 1000 255\n", "P4 64000 64000\n",
                           "P1 30000 30000\n0 1 0\n", "P3 10000 100 255\n1 2 3\n"})
    EXPECT_EQ(LoadError(text), "PBM, PGM, PPM: Unexpected end of file") << text;
}

TEST(PnmReader, TruncatedTextKeepsTheRowsRead) {
  TPixelGraphic g;
  g.ReadWarningAction = pgwaIgnore;
  // Three rows are declared, but the text ends after the first sample of row 2.
  std::string text = "P2 2 3 255\n10 20\n30 40\n50";
  TReadOnlyMemoryStream s(text.data(), text.size());
  TPxMFileFormatReader reader;
  EXPECT_EQ(ErrorOf([&] { reader.Read(s, g, 0); }), "PBM, PGM, PPM: Unexpected end of file");
  // The graphic keeps its full declared height even though the error was raised.
  ASSERT_EQ(g.Height(), 3);
  EXPECT_EQ(g.GetPixel(1, 0), 20u);
  EXPECT_EQ(g.GetPixel(1, 1), 40u);
  EXPECT_EQ(g.GetPixel(0, 2), 50u);
}

TEST(PnmReader, TruncatedRawDataIsAnEndOfFile) {
  std::string text = "P5 4 4 255\n";
  // Sixteen pixels of one byte each are promised and fifteen are present.
  text += std::string(15, 'x');
  EXPECT_EQ(LoadError(text), "PBM, PGM, PPM: Unexpected end of file");
}

TEST(PnmReader, OnlyTheFirstImageExists) {
  std::string text = "P2 1 1 255 0\n";
  TReadOnlyMemoryStream s(text.data(), text.size());
  TPixelGraphic g;
  TImageInfo info;
  TPxMFileFormatReader reader;
  // Read and GetInfo refuse index 1 with different message texts.
  EXPECT_EQ(ErrorOf([&] { reader.Read(s, g, 1); }), "PxM: Index invalid");
  EXPECT_EQ(ErrorOf([&] { reader.GetInfo(s, 1, info); }), "PBM, PGM, PPM: Invalid value for Index");
}

TEST(PnmReader, InfoReadsTheHeaderOnly) {
  struct Case {
    std::string text, subFormat, colors;
    int bitCount;
  };
  // GetInfo does not check the maximum: 99999 and 70000 would be refused by Read yet are reported
  // here; a comment may also sit between the magic and the width.
  const std::vector<Case> cases = {
      {"P1 #c\n 17 3\n", "ASCII", "2", 1},     {"P2 17 3 99999\n", "ASCII", "256", 8},
      {"P3 17 3 255\n", "ASCII", "16.7M", 24}, {"P4 17 3\n", "Binary", "2", 1},
      {"P5 17 3 255\n", "Binary", "256", 8},   {"P6 17 3 70000\n", "Binary", "16.7M", 24},
  };
  for (const auto& c : cases) {
    TReadOnlyMemoryStream s(c.text.data(), c.text.size());
    TImageInfo info;
    TPxMFileFormatReader().GetInfo(s, 0, info);
    EXPECT_EQ(info.SubFormat, c.subFormat) << c.text;
    EXPECT_EQ(info.Colors, c.colors) << c.text;
    EXPECT_EQ(info.BitCount, c.bitCount) << c.text;
    EXPECT_EQ(info.Width, 17);
    EXPECT_EQ(info.Height, 3);
    EXPECT_EQ(info.Details, "");
  }
}

TEST(PnmReader, SignaturesLookAtTheMagicOnly) {
  // The header is zeroed, so only the "P" and the digit under test can decide each answer.
  THeader h{};
  h[0] = 'P';
  TPBMFileFormatReader pbm;
  TPGMFileFormatReader pgm;
  TPPMFileFormatReader ppm;
  for (char d = '0'; d <= '7'; ++d) {
    h[1] = static_cast<uint8_t>(d);
    EXPECT_EQ(pbm.CheckHeader(h), d == '1' || d == '4') << d;
    EXPECT_EQ(pgm.CheckHeader(h), d == '2' || d == '5') << d;
    EXPECT_EQ(ppm.CheckHeader(h), d == '3' || d == '6') << d;
  }
}

TEST(PnmReader, ProgressReportsEveryRowAndStopsOnAbort) {
  TPixelGraphic g;
  std::vector<int> steps;
  int ends = 0;
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  // abort is raised at step 1, so row 2 is never read and stays 0, while the end event still fires
  // once and Load itself returns normally.
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 3);
    steps.push_back(step);
    abort = step == 1;
  };
  Load(g, "P2 1 3 255 9 8 7\n");
  EXPECT_EQ(steps, (std::vector<int>{0, 1}));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(g.GetPixel(0, 1), 8u);
  EXPECT_EQ(g.GetPixel(0, 2), 0u);
}

}  // namespace
