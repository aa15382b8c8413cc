// The raster model: sizes and row layout, pixel access, palette state, Assign, notifications.
#include <gtest/gtest.h>

#include "image/core/exceptions.h"
#include "image/core/pixel_graphic.h"
#include "test_support.h"

using namespace qv;

namespace {

// Counts OnChange calls during action, then clears the handler so the lambda, which refers to a
// local, cannot run after the function returns.
int CountChanges(TPixelGraphic& g, const std::function<void()>& action) {
  int changes = 0;
  g.OnChange = [&](TPixelGraphic*) { ++changes; };
  action();
  g.OnChange = nullptr;
  return changes;
}

// A new graphic is an empty 24-bit true-colour graphic with these defaults.
TEST(PixelGraphic, DefaultsAfterConstruction) {
  TPixelGraphic g;
  EXPECT_TRUE(g.Empty());
  EXPECT_EQ(g.BitCountNum(), 3);
  EXPECT_EQ(g.PaletteIdent(), pTrueColor);
  EXPECT_DOUBLE_EQ(g.Gamma, DisplayGamma);
  EXPECT_TRUE(g.Dither);
  EXPECT_EQ(g.DitherErrorLimit, 32);
  EXPECT_EQ(g.StretchMode, smPrecise);
  EXPECT_EQ(g.RotateMode, 1);
  EXPECT_EQ(g.ReadWarningAction, pgwaOKCancelBox);
  EXPECT_EQ(g.SaveColorResWarningAction, pgwaOKCancelBox);
}

// Rows are padded to a multiple of 4 bytes: 3 pixels at 4 bits is 2 bytes, padded to 4; 33 pixels
// at 1 bit is 5 bytes, padded to 8. The header is 40 bytes plus 4 per slot of the depth's palette
// capacity.
TEST(PixelGraphic, RowLengthsArePaddedToFourBytes) {
  struct Case { int width, bitCountNum; uint32_t bytesPerRow; };
  for (Case c : {Case{3, 1, 4}, Case{33, 0, 8}, Case{1, 3, 4}, Case{5, 2, 8}, Case{4, 3, 12}}) {
    TPixelGraphic g;
    g.SetSize(c.width, 2, c.bitCountNum);
    EXPECT_EQ(g.BytesPerRow(), c.bytesPerRow) << c.width << " x " << c.bitCountNum;
    EXPECT_EQ(g.ImageSize(), 2 * c.bytesPerRow);
    EXPECT_EQ(g.BitmapInfo().size(), 40u + 4u * PaletteCapacity(c.bitCountNum));
  }
}

// A zero dimension makes the graphic empty with no handle, but OnChange still fires once.
TEST(PixelGraphic, ZeroSizeIsEmptyButStillNotifies) {
  TPixelGraphic g;
  int changes = CountChanges(g, [&] { g.SetSize(0, 5, 3); });
  EXPECT_TRUE(g.Empty());
  EXPECT_FALSE(g.HasHandle());
  EXPECT_EQ(changes, 1);
}

// With both sizes negative the width is reported. A refused SetSize leaves the previous 2 x 2
// graphic as it was.
TEST(PixelGraphic, NegativeSizesAreRefusedWidthFirst) {
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  try {
    g.SetSize(-1, -1, 3);
    FAIL();
  } catch (const EPGInvalidSize& e) {
    EXPECT_STREQ(e.what(), "Negative width");
  }
  EXPECT_THROW(g.SetSize(1, -1, 3), EPGInvalidSize);
  EXPECT_EQ(g.Width(), 2);  // unchanged
  EXPECT_FALSE(g.Empty());
}

// Unlike a negative size, an oversized request clears the graphic before failing. After that every
// read, even at 0, 0, returns BackgroundPixel.
TEST(PixelGraphic, OversizedBufferLeavesGraphicTrulyEmpty) {
  TPixelGraphic g;
  g.SetSize(4, 4, 3);
  // 70000 x 70000 x 3 bytes wraps 32 bits and exceeds the limit.
  try {
    g.SetSize(70000, 70000, 3);
    FAIL();
  } catch (const EPGInvalidSize& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid size of 70000 x 70000 x 24 bit");
  }
  EXPECT_TRUE(g.Empty());
  EXPECT_EQ(g.Width(), 0);
  EXPECT_EQ(g.Height(), 0);
  EXPECT_EQ(g.ImageSize(), 0u);
  EXPECT_EQ(g.BytesPerRow(), 0u);
  EXPECT_EQ(g.GetPixel(0, 0), g.BackgroundPixel);
}

// Rows are stored bottom up: row 2 of 3 starts at Bits() and row 0 starts two row lengths further
// on.
TEST(PixelGraphic, BottomRowIsFirstInMemory) {
  TPixelGraphic g;
  g.SetSize(2, 3, 2);
  g.SetPixel(1, 2, 0xAB);  // bottom row
  EXPECT_EQ(g.Bits()[1], 0xAB);
  EXPECT_EQ(g.ScanLine(2), g.Bits());
  EXPECT_EQ(g.ScanLine(0), g.Bits() + 2 * g.BytesPerRow());
}

// At 1 bit the leftmost pixel is the most significant bit, so pixel 8 starts byte 1. At 4 bits a
// value is cut to its low 4 bits (0x1F gives 15) and the first pixel takes the high nibble, giving
// 0xF3. At 24 bits blue is stored first.
TEST(PixelGraphic, PixelEncodingPerResolution) {
  TPixelGraphic g1;
  g1.SetSize(9, 1, 0);
  g1.SetPixel(0, 0, 1);
  g1.SetPixel(8, 0, 1);
  EXPECT_EQ(g1.ScanLine(0)[0], 0x80);
  EXPECT_EQ(g1.ScanLine(0)[1], 0x80);
  g1.SetPixel(0, 0, 2);  // anything but 1 clears
  EXPECT_EQ(g1.GetPixel(0, 0), 0u);

  TPixelGraphic g4;
  g4.SetSize(3, 1, 1);
  g4.SetPixel(0, 0, 0x1F);
  g4.SetPixel(1, 0, 0x3);
  EXPECT_EQ(g4.GetPixel(0, 0), 15u);
  EXPECT_EQ(g4.ScanLine(0)[0], 0xF3);

  TPixelGraphic g24;
  g24.SetSize(1, 1, 3);
  g24.SetPixel(0, 0, RGB(10, 20, 30));
  const uint8_t* p = g24.ScanLine(0);
  EXPECT_EQ(p[0], 30);  // blue first
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(g24.GetPixel(0, 0), RGB(10, 20, 30));
}

// While RangeCheck is false, reads outside the graphic give BackgroundPixel and writes there are
// ignored. With it set, both throw.
TEST(PixelGraphic, OutsideReadsBackgroundUnlessRangeCheck) {
  TPixelGraphic g;
  g.SetSize(2, 2, 3);
  g.BackgroundPixel = 0x123456;
  EXPECT_EQ(g.GetPixel(-1, 0), 0x123456u);
  g.SetPixel(5, 5, 1);  // ignored
  g.RangeCheck = true;
  EXPECT_THROW(g.GetPixel(-1, 0), EPGXYIndexOutOfRange);
  EXPECT_THROW(g.SetPixel(2, 0, 1), EPGXYIndexOutOfRange);
}

// BackgroundPixel is set before SetSize, so the new buffer is filled with it at every depth: an
// index for the palette depths, a colour at 24 bits.
TEST(PixelGraphic, ClearFillsWithBackgroundInEveryResolution) {
  for (int n = 0; n <= 3; ++n) {
    TPixelGraphic g;
    g.BackgroundPixel = n == 3 ? 0x00FF8040 : 1;
    g.SetSize(5, 3, n);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(g.GetPixel(x, y), g.BackgroundPixel) << n;
  }
}

// At 24 bits a value is its own colour, and there is no palette to write to. Writing any entry
// makes the identity pUnknown. The header's colour table starts at byte 40 with blue first, so
// entry 3 gives byte 52 = 3 (blue) and byte 54 = 1 (red).
TEST(PixelGraphic, PaletteEntryRules) {
  TPixelGraphic g;
  EXPECT_EQ(g.PaletteEntry(7), 7u);  // 24 bits: the value is its own colour
  EXPECT_THROW(g.SetPaletteEntry(0, 0), EPGNoPalette);

  g.SetSize(1, 1, 2);
  g.SetPaletteIdent(pGray256);
  EXPECT_EQ(g.PaletteCount(), 256);
  g.SetPaletteEntry(3, RGB(1, 2, 3));
  EXPECT_EQ(g.PaletteIdent(), pUnknown);
  EXPECT_THROW(g.PaletteEntry(256), EPGInvalidPaletteIndex);
  EXPECT_THROW(g.SetPaletteEntry(-1, 0), EPGInvalidPaletteIndex);
  // The header's colour table follows the entry.
  EXPECT_EQ(g.BitmapInfo()[40 + 12], 3);
  EXPECT_EQ(g.BitmapInfo()[40 + 14], 1);
}

// Capacity is 2, 16 and 256 entries for depths 0 to 2, and also 256 at 24 bits. Going over it, or
// going negative, throws and keeps the count.
TEST(PixelGraphic, PaletteCountStaysWithinWhatThePixelsCanIndex) {
  struct Case {
    int bitCountNum, capacity;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 16}, Case{2, 256}, Case{3, 256}}) {
    TPixelGraphic g;
    g.SetSize(3, 2, c.bitCountNum);
    g.SetPaletteCount(c.capacity);
    EXPECT_EQ(g.PaletteCount(), c.capacity);
    for (int n : {c.capacity + 1, 256 + 1, -1}) {
      try {
        g.SetPaletteCount(n);
        ADD_FAILURE() << n << " entries accepted at BitCountNum " << c.bitCountNum;
      } catch (const EPGInvalidSize& e) {
        EXPECT_STREQ(e.what(), "Invalid size of PaletteCount");
      }
      EXPECT_EQ(g.PaletteCount(), c.capacity);
    }
  }
}

// Dropping to 1 bit keeps the first two grey entries. Going to 24 bits removes the palette and
// makes the graphic true colour.
TEST(PixelGraphic, ResolutionChangeTrimsOrDropsPalette) {
  TPixelGraphic g;
  g.SetSize(2, 2, 2);
  g.SetPaletteIdent(pGray256);
  g.SetBitCountNum(0);
  EXPECT_EQ(g.PaletteCount(), 2);
  EXPECT_EQ(g.PaletteEntry(1), RGB(1, 1, 1));
  g.SetBitCountNum(3);
  EXPECT_EQ(g.PaletteIdent(), pTrueColor);
  EXPECT_EQ(g.PaletteCount(), 0);
}

// Assign copies pixels, palette and settings, but FastRead keeps its default. Assign(nullptr)
// resets to an empty 24-bit graphic.
TEST(PixelGraphic, AssignCopiesPixelsPaletteAndSettingsButNotFastRead) {
  TPixelGraphic src;
  src.SetSize(3, 2, 1);
  src.SetPaletteIdent(pSys16);
  qvtest::FillPattern(src, 3);
  src.FastRead = true;
  src.Dither = false;
  src.Gamma = 2.2;
  src.SetTransparent(true);
  src.TransparentColor = 5;
  TPixelGraphic dst;
  dst.Assign(&src);
  EXPECT_EQ(dst.PaletteIdent(), pSys16);
  EXPECT_FALSE(dst.FastRead);
  EXPECT_FALSE(dst.Dither);
  EXPECT_DOUBLE_EQ(dst.Gamma, 2.2);
  EXPECT_TRUE(dst.Transparent());
  EXPECT_EQ(dst.TransparentColor, 5u);
  ASSERT_EQ(dst.ImageSize(), src.ImageSize());
  EXPECT_EQ(0, memcmp(dst.Bits(), src.Bits(), src.ImageSize()));

  dst.Assign(nullptr);
  EXPECT_TRUE(dst.Empty());
  EXPECT_EQ(dst.BitCountNum(), 3);
}

// Updates nest by count, and OnChange fires only when the outermost EndUpdate closes them.
TEST(PixelGraphic, NestedUpdatesNotifyOnceAtTheOutermostEnd) {
  TPixelGraphic g;
  int changes = 0;
  g.OnChange = [&](TPixelGraphic*) { ++changes; };
  g.BeginUpdate();
  g.BeginUpdate();
  g.SetSize(2, 2, 3);
  g.EndUpdate();
  EXPECT_EQ(changes, 0);
  g.EndUpdate();
  EXPECT_EQ(changes, 1);
}

// The background colour is stored as its nearest palette index: grey 250 becomes index 1. Reading
// it back goes through that entry and gives 255.
TEST(PixelGraphic, BackgroundColorMapsThroughThePalette) {
  TPixelGraphic g;
  g.SetSize(1, 1, 0);
  g.SetPaletteIdent(pBlackWhite);
  g.SetBackgroundColor(RGB(250, 250, 250));
  EXPECT_EQ(g.BackgroundPixel, 1u);
  EXPECT_EQ(g.BackgroundColor(), RGB(255, 255, 255));
}

TEST(PixelGraphic, CanvasNeedsABinding) {
  TPixelGraphic g;
  EXPECT_THROW(g.Canvas(), EPixelGraphic);
}

// Only the four depths are converted. 8 bits gives depth number 2; 0, 2, 16 and 32 are refused.
TEST(PixelGraphic, BitCountConversionAcceptsOnlyTheFourDepths) {
  EXPECT_EQ(BitCountNumOf(8), 2);
  for (int bad : {0, 2, 16, 32}) EXPECT_THROW(BitCountNumOf(bad), EPGInvalidBitCountNum);
}

}  // namespace
