// The portable anymap writers: the exact text layout, the raw variants, the colour-resolution
// checks and the way a refused graphic leaves the stream untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/pnm_format.h"
#include "test_support.h"

using namespace qv;

namespace {

// Restores the library-wide switch whatever a test does with it.
class PnmWriter : public ::testing::Test {
 protected:
  // PxMWriteBinary is shared by every writer, so a test that switches it on would otherwise leave
  // raw output for the tests after it.
  void TearDown() override { PxMWriteBinary = false; }
};

std::string Written(TFileFormatWriter& writer, TPixelGraphic& g) {
  TMemoryStream s;
  writer.Write(s, g);
  // The result is the exact byte sequence the writer put in the stream.
  return std::string(s.Data().begin(), s.Data().end());
}

template <class F>
std::string ErrorOf(F action) {
  try {
    action();
  } catch (const EPGPxMFileFormatWriter& e) {
    return e.what();
  }
  return "no error";
}

void BlackWhite(TPixelGraphic& g, int w, int h) {
  // The third argument of SetSize picks the depth: 0 here is the 1-bit form that pBlackWhite goes
  // with, 2 in Gray the 8-bit form.
  g.SetSize(w, h, 0);
  g.SetPaletteIdent(pBlackWhite);
}

void Gray(TPixelGraphic& g, int w, int h) {
  g.SetSize(w, h, 2);
  g.SetPaletteIdent(pGray256);
}

TEST_F(PnmWriter, TextBitmapLayout) {
  TPixelGraphic g;
  BlackWhite(g, 3, 2);
  g.SetPixel(0, 0, 1);
  g.SetPixel(2, 1, 1);
  TPBMFileFormatWriter w;
  // Index 1, white, is written as "0" and index 0 as "1", so pixels (0,0) and (2,1) are the two
  // zeros.
  EXPECT_EQ(Written(w, g), "P1\n3 2\n0 1 1\n1 1 0\n");
}

TEST_F(PnmWriter, TextGraymapAndPixelmapLayout) {
  TPixelGraphic grey;
  Gray(grey, 2, 2);
  grey.SetPixel(0, 0, 0);
  grey.SetPixel(1, 0, 255);
  grey.SetPixel(0, 1, 7);
  grey.SetPixel(1, 1, 42);
  TPGMFileFormatWriter pgm;
  // The layout is magic, size and maximum on lines of their own, then one line per row with single
  // spaces between samples.
  EXPECT_EQ(Written(pgm, grey), "P2\n2 2\n255\n0 255\n7 42\n");

  TPixelGraphic color;
  color.SetSize(2, 1, 3);
  color.SetPixelColor(0, 0, RGB(1, 2, 3));
  color.SetPixelColor(1, 0, RGB(200, 100, 0));
  TPPMFileFormatWriter ppm;
  // A pixelmap row puts every sample of every pixel on the one line, with no wider gap between
  // pixels.
  EXPECT_EQ(Written(ppm, color), "P3\n2 1\n255\n1 2 3 200 100 0\n");
}

TEST_F(PnmWriter, RawVariantsWhenSwitchedOn) {
  PxMWriteBinary = true;
  TPixelGraphic bw;
  BlackWhite(bw, 10, 1);
  for (int x : {0, 3, 9}) bw.SetPixel(x, 0, 1);
  TPBMFileFormatWriter pbm;
  // Whites 0, 3 and 9: file bits 0 there; the padding bits come out inverted.
  EXPECT_EQ(Written(pbm, bw), std::string("P4\n10 1\n") + "\x6F\xBF");

  TPixelGraphic grey;
  Gray(grey, 3, 1);
  // The values 65, 66 and 67 come out as the bytes "ABC" after the header.
  for (int x = 0; x < 3; ++x) grey.SetPixel(x, 0, 65 + x);
  TPGMFileFormatWriter pgm;
  EXPECT_EQ(Written(pgm, grey), "P5\n3 1\n255\nABC");

  TPixelGraphic color;
  color.SetSize(1, 1, 3);
  color.SetPixelColor(0, 0, RGB('r', 'g', 'b'));
  TPPMFileFormatWriter ppm;
  EXPECT_EQ(Written(ppm, color), "P6\n1 1\n255\nrgb");
}

TEST_F(PnmWriter, EveryImageRowIsOneTextLine) {
  TPixelGraphic g;
  BlackWhite(g, 1000, 3);
  TPBMFileFormatWriter w;
  std::string text = Written(w, g);
  std::vector<size_t> lengths;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lengths.push_back(at - start);
    start = at + 1;
  }
  EXPECT_EQ(start, text.size());
  // A 1000-pixel row is 1000 digits with 999 spaces, 1999 characters; the header lines "P1" and
  // "1000 3" are 2 and 6 long, and start reaching the end shows the text ends with a newline.
  EXPECT_EQ(lengths, (std::vector<size_t>{2, 6, 1999, 1999, 1999}));
}

TEST_F(PnmWriter, ResolutionChecksAcceptExactlyWhatTheVariantStores) {
  struct Case {
    int bitCountNum;
    TPaletteIdent ident;
    bool pbm, pgm, ppm;
  };
  // Only a black-and-white 1-bit graphic suits PBM, an 8-bit pGray256 PGM and a 24-bit one PPM; a
  // 4-bit grey or a palette of its own is refused by all three, even at a matching depth.
  const Case cases[] = {
      {0, pBlackWhite, true, false, false}, {0, pUnknown, false, false, false},
      {1, pGray16, false, false, false},    {2, pGray256, false, true, false},
      {2, pUnknown, false, false, false},   {3, pTrueColor, false, false, true},
  };
  TPBMFileFormatWriter pbm;
  TPGMFileFormatWriter pgm;
  TPPMFileFormatWriter ppm;
  for (const Case& c : cases) {
    TPixelGraphic g;
    g.SetSize(2, 2, c.bitCountNum);
    if (c.ident == pUnknown) {
      g.SetPaletteCount(2);
      g.SetPaletteEntry(0, RGB(10, 20, 30));
      g.SetPaletteEntry(1, RGB(40, 50, 60));
    } else {
      g.SetPaletteIdent(c.ident);
    }
    struct Target {
      TFileFormatWriter* writer;
      bool accepted;
      const char* error;
    };
    for (Target t : {Target{&pbm, c.pbm, "PBM: Invalid color resolution"},
                     Target{&pgm, c.pgm, "PGM: Invalid color resolution"},
                     Target{&ppm, c.ppm, "PPM: Invalid color resolution"}}) {
      TMemoryStream s;
      std::string error = ErrorOf([&] { t.writer->Write(s, g); });
      if (t.accepted) {
        EXPECT_EQ(error, "no error");
      } else {
        EXPECT_EQ(error, t.error) << t.writer->Extension << " bits " << c.bitCountNum;
        // No byte may reach the stream, so the resolution check has to run before the header is
        // written.
        EXPECT_EQ(s.Size(), 0) << "a refused graphic wrote bytes";
      }
    }
  }
}

TEST_F(PnmWriter, EmptyGraphicAndUnknownExtensionAreRefused) {
  TPixelGraphic g;
  // A width of 0 is enough for the refusal, whatever the height.
  g.SetSize(0, 5, 3);
  TPPMFileFormatWriter ppm;
  TMemoryStream s;
  EXPECT_EQ(ErrorOf([&] { ppm.Write(s, g); }), "PBM, PGM, PPM: Width = 0 or Height = 0");
  g.SetSize(2, 2, 3);
  TPXMFileFormatWriter bare;
  // The writer picks its variant from Extension, and "pnm" names none of the three.
  bare.Extension = "pnm";
  EXPECT_EQ(ErrorOf([&] { bare.Write(s, g); }), "PBM, PGM, PPM: Unknown file extension \"pnm\"");
  // Neither refusal wrote anything into the shared stream.
  EXPECT_EQ(s.Size(), 0);
}

TEST_F(PnmWriter, AbortDoesNotStopTheWriter) {
  TPixelGraphic g;
  Gray(g, 4, 5);
  std::vector<int> steps;
  int starts = 0, ends = 0;
  g.OnProgressStart = [&](TPixelGraphic* sender) {
    EXPECT_EQ(sender, &g);
    ++starts;
  };
  g.OnProgressEnd = [&](TPixelGraphic*) { ++ends; };
  // abort is set on every call, yet all five rows are reported and written, with one start and one
  // end event.
  g.OnProgress = [&](TPixelGraphic*, int32_t step, int32_t max, bool& abort) {
    EXPECT_EQ(max, 5);
    steps.push_back(step);
    abort = true;
  };
  TPGMFileFormatWriter w;
  std::string text = Written(w, g);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  std::string expected = "P2\n4 5\n255\n";
  for (int y = 0; y < 5; ++y) expected += "0 0 0 0\n";
  EXPECT_EQ(text, expected);
}

TEST_F(PnmWriter, FilesReadBackIdenticallyInBothVariants) {
  for (bool binary : {false, true}) {
    // The switch is set before each pass, so both the text and raw variants are written and read
    // back.
    PxMWriteBinary = binary;
    struct Case {
      const char* ext;
      int bitCountNum;
      TPaletteIdent ident;
    };
    for (Case c :
         {Case{"pbm", 0, pBlackWhite}, Case{"pgm", 2, pGray256}, Case{"ppm", 3, pTrueColor}}) {
      TPixelGraphic g;
      g.SetSize(37, 11, c.bitCountNum);
      // A 24-bit graphic is left without a palette ident; the other two get the standard palette
      // their writer requires.
      if (c.bitCountNum != 3) g.SetPaletteIdent(c.ident);
      qvtest::FillPattern(g, 5);
      auto bytes = qvtest::SaveBytes(g, c.ext);
      TPixelGraphic back;
      qvtest::LoadBytes(back, bytes, c.ext);
      // The reader must choose the same depth the writer started from, so the pixel comparison
      // below sees no conversion.
      ASSERT_EQ(back.BitCountNum(), c.bitCountNum) << c.ext;
      for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
          ASSERT_EQ(back.GetPixelColor(x, y), g.GetPixelColor(x, y))
              << c.ext << (binary ? " raw" : " text") << " at " << x << "," << y;
    }
  }
}

}  // namespace
