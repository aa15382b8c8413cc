// The pixel work behind the document commands, without windows: Split on every colour
// resolution, the Fill tool's flood, exact area copies for Crop and selection flips, and
// Encrypt/Decrypt's keystream.
#include <gtest/gtest.h>

#include <map>

#include "document_test_support.h"
#include "viewer/document/encrypt.h"
#include "viewer/document/flood_fill.h"
#include "viewer/document/picture_area.h"
#include "viewer/document/split.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Gradient;
using qvtest::PalettePicture;

// The pixel (200, 100, 50) is used. Mono kinds repeat the component as grey, Full kinds keep it in
// its own channel, and CMY takes 255 minus each component: 55, 155 and 205.
TEST(Split, ComponentsOfOnePixelPerKind) {
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(1, 1, 3);
  g->SetPixelColor(0, 0, RGB(200, 100, 50));
  struct Case {
    TSplitKind kind;
    TRGB a, b, c;
  } cases[] = {
      {TSplitKind::skRGBMono, RGB(200, 200, 200), RGB(100, 100, 100), RGB(50, 50, 50)},
      {TSplitKind::skRGBFull, RGB(200, 0, 0), RGB(0, 100, 0), RGB(0, 0, 50)},
      {TSplitKind::skCMYMono, RGB(55, 55, 55), RGB(155, 155, 155), RGB(205, 205, 205)},
      {TSplitKind::skCMYFull, RGB(0, 55, 55), RGB(155, 0, 155), RGB(205, 205, 0)},
      // H = (100 - 50) * 60 / 150 = 20 -> 20 * 255 / 359 = 14.2 -> 14; S = 150 * 255 / 200 = 191.
      {TSplitKind::skHSV, RGB(14, 14, 14), RGB(191, 191, 191), RGB(200, 200, 200)},
  };
  for (const Case& c : cases) {
    auto parts = SplitImage(*g, c.kind);
    EXPECT_EQ(parts[0]->GetPixelColor(0, 0), c.a) << int(c.kind);
    EXPECT_EQ(parts[1]->GetPixelColor(0, 0), c.b) << int(c.kind);
    EXPECT_EQ(parts[2]->GetPixelColor(0, 0), c.c) << int(c.kind);
  }
}

// H is in degrees from 0 to 359, and S and V run from 0 to 255, with integer division truncating.
// For (10, 20, 15) green is largest and the difference is 10, so H = 120 + (15-10)*60/10 = 150, S
// = 10*255/20 = 127, and V = 20. For (255, 0, 128), H = (0-128)*60/255 = -30, plus 360 gives 330.
// Grey, black and white have H and S of 0.
TEST(Split, HueFollowsTheStrongestComponent) {
  struct Case {
    int r, g, b, h, s, v;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 255}, {255, 0, 0, 0, 255, 255},
      {0, 255, 0, 120, 255, 255}, {0, 0, 255, 240, 255, 255}, {255, 0, 128, 330, 255, 255},
      {10, 20, 15, 150, 127, 20},
  };
  for (const Case& c : cases) {
    THSV hsv = HSVOf(c.r, c.g, c.b);
    EXPECT_EQ(hsv.H, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsv.S, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(hsv.V, c.v) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(Split, PalettePicturesAreSplitAsTheColoursTheyShow) {
  // A 1-, 4- or 8-bit picture has a third of the bytes a 24-bit reading would walk over.
  for (int bits : {0, 1, 2}) {
    auto g = PalettePicture(37, 11, bits);
    auto parts = SplitImage(*g, TSplitKind::skRGBFull);
    // Whatever the source depth, each part comes out as a 24-bit picture.
    for (auto& p : parts) ASSERT_EQ(p->BitCountNum(), 3);
    for (int y = 0; y < g->Height(); ++y)
      for (int x = 0; x < g->Width(); ++x) {
        TRGB c = g->GetPixelColor(x, y);
        ASSERT_EQ(parts[0]->GetPixelColor(x, y), RGB(GetRValue(c), 0, 0)) << bits;
        ASSERT_EQ(parts[1]->GetPixelColor(x, y), RGB(0, GetGValue(c), 0)) << bits;
        ASSERT_EQ(parts[2]->GetPixelColor(x, y), RGB(0, 0, GetBValue(c))) << bits;
      }
  }
}

TEST(Split, StoppingRaisesAndCaptionsNameTheComponents) {
  auto g = Gradient(8, 8);
  // The progress callback receives the row number. Returning true at row 3 stops the split by
  // throwing std::runtime_error.
  EXPECT_THROW(SplitImage(*g, TSplitKind::skHSV, [](int row, int) { return row == 3; }),
               std::runtime_error);
  EXPECT_STREQ(SplitCaptions(TSplitKind::skCMYMono)[1], "MValues");
  EXPECT_STREQ(SplitCaptions(TSplitKind::skHSV)[0], "HValues");
  EXPECT_STREQ(SplitCaptions(TSplitKind::skRGBFull)[2], "BValues");
}

TEST(FloodFill, FillsTheConnectedSurfaceOnly) {
  // A white picture with a black wall at column 4: the fill stops at it.
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(9, 5, 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) g->SetPixelColor(x, y, x == 4 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  // The call returns true only when some pixel changed.
  EXPECT_TRUE(FloodFillSurface(*g, 1, 1, RGB(255, 0, 0)));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      TRGB want = x < 4 ? RGB(255, 0, 0) : x == 4 ? RGB(0, 0, 0) : RGB(255, 255, 255);
      ASSERT_EQ(g->GetPixelColor(x, y), want) << x << "," << y;
    }
  // The same colour again, or a point off the picture, changes nothing.
  EXPECT_FALSE(FloodFillSurface(*g, 0, 0, RGB(255, 0, 0)));
  EXPECT_FALSE(FloodFillSurface(*g, 9, 0, RGB(0, 255, 0)));
  EXPECT_FALSE(FloodFillSurface(*g, -1, 2, RGB(0, 255, 0)));
}

// Each odd row is a wall with one gap, alternating between column 11 (rows 1, 5, 9) and column 0
// (rows 3, 7, 11). The path therefore zigzags through every even row.
TEST(FloodFill, WindingRegionAndPalettePicture) {
  // A spiral-ish maze in a 4-bit picture: value 1 walls, value 0 paths, all paths connected.
  auto g = PalettePicture(12, 12, 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x)
      g->SetPixel(x, y, (y % 2 == 1 && x != (y % 4 == 1 ? 11 : 0)) ? 1 : 0);
  // The fill colour is palette entry 5's colour, so the filled pixels are expected to hold the
  // stored value 5.
  TRGB fill = g->PaletteEntry(5);
  EXPECT_TRUE(FloodFillSurface(*g, 0, 0, fill));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      bool wall = y % 2 == 1 && x != (y % 4 == 1 ? 11 : 0);
      ASSERT_EQ(g->GetPixel(x, y), wall ? 1u : 5u) << x << "," << y;
    }
}

// A 1500x1000 picture of one colour is one surface of 1.5 million pixels. Filling it must reach
// both far corners from the centre.
TEST(FloodFill, WholeLargePictureWithoutRecursion) {
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(1500, 1000, 3);
  EXPECT_TRUE(FloodFillSurface(*g, 700, 500, RGB(1, 2, 3)));
  EXPECT_EQ(g->GetPixelColor(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(g->GetPixelColor(1499, 999), RGB(1, 2, 3));
}

// An area is {Left, Top, Width, Height}. {-2, -3, 4, 5} keeps only the part from (0, 0), that is
// 2x2. Empty results are compared only through Empty(), since their coordinates are not fixed.
TEST(PictureArea, ClipsToThePicture) {
  struct Case {
    TArea in, out;
  } cases[] = {
      {{2, 3, 4, 5}, {2, 3, 4, 5}},   {{-2, -3, 4, 5}, {0, 0, 2, 2}},
      {{8, 8, 10, 10}, {8, 8, 2, 2}}, {{10, 0, 3, 3}, {0, 0, 0, 0}},
      {{0, 0, 0, 5}, {0, 0, 0, 0}},   {{-5, -5, 30, 30}, {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    TArea a = ClipArea(c.in, 10, 10);
    if (c.out.Empty()) {
      EXPECT_TRUE(a.Empty());
      continue;
    }
    EXPECT_EQ(a.Left, c.out.Left);
    EXPECT_EQ(a.Top, c.out.Top);
    EXPECT_EQ(a.Width, c.out.Width);
    EXPECT_EQ(a.Height, c.out.Height);
  }
}

TEST(PictureArea, CopiesKeepFormatAndValuesAtEveryDepth) {
  for (int bits : {0, 1, 2, 3}) {
    auto g = bits == 3 ? Gradient(21, 13) : PalettePicture(21, 13, bits);
    // The area {3, 2, 9, 7} is copied. Both the stored values and the colours they show are
    // checked, so a copy that changed the palette or the depth would fail.
    auto piece = CopyArea(*g, {3, 2, 9, 7});
    ASSERT_EQ(piece->BitCountNum(), bits);
    ASSERT_EQ(piece->Width(), 9);
    ASSERT_EQ(piece->Height(), 7);
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 9; ++x) {
        ASSERT_EQ(piece->GetPixel(x, y), g->GetPixel(x + 3, y + 2)) << bits;
        ASSERT_EQ(piece->GetPixelColor(x, y), g->GetPixelColor(x + 3, y + 2)) << bits;
      }
  }
}

TEST(PictureArea, FlippedSelectionChangesOnlyTheArea) {
  // Depth 0 is included because a 1-bit area starting at x = 5 begins partway through a byte.
  for (int bits : {0, 2, 3}) {
    auto g = bits == 3 ? Gradient(16, 10) : PalettePicture(16, 10, bits);
    auto before = qvtest::Copy(*g);
    TArea area{5, 2, 6, 4};
    auto piece = CopyArea(*g, area);
    piece->FlipHorizontal();
    PasteArea(*g, area.Left, area.Top, *piece);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 16; ++x) {
        bool inside = x >= 5 && x < 11 && y >= 2 && y < 6;
        // Inside the area, column x takes the pixel from 5 + (10 - x): x = 5 takes 10, and x = 10
        // takes 5.
        int sx = inside ? 5 + (10 - x) : x;
        ASSERT_EQ(g->GetPixel(x, y), before->GetPixel(sx, y)) << bits << " " << x << "," << y;
      }
  }
}

TEST(PictureArea, PasteDropsWhatFallsOff) {
  auto g = Gradient(10, 10);
  auto before = qvtest::Copy(*g);
  auto piece = std::make_unique<TPixelGraphic>();
  piece->SetSize(4, 4, 3);  // black
  // A 4x4 piece placed at (8, -2) covers only x 8–9 and y 0–1. The rest falls off and is dropped.
  PasteArea(*g, 8, -2, *piece);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      bool covered = x >= 8 && y < 2;
      ASSERT_EQ(g->GetPixelColor(x, y), covered ? RGB(0, 0, 0) : before->GetPixelColor(x, y));
    }
}

class Encrypt : public ::testing::Test {
 protected:
  // One derivation per password for the whole suite: Argon2id is slow on purpose.
  static const TPixelKey& Key(const std::string& password) {
    // The cache is a std::map, so the references handed out stay valid as later passwords are
    // inserted.
    static std::map<std::string, TPixelKey> keys;
    auto it = keys.find(password);
    if (it == keys.end()) it = keys.emplace(password, DerivePixelKey(password)).first;
    return it->second;
  }
};

TEST_F(Encrypt, SamePasswordTwiceRestoresExactly) {
  auto g = Gradient(33, 17);  // 99-byte rows: padding follows every row
  auto original = qvtest::Copy(*g);
  // The first scramble must change the picture and the second, with the same key, must undo it
  // exactly.
  ScramblePixels(*g, Key("Secret1"));
  EXPECT_FALSE(Difference(*g, *original).empty());
  ScramblePixels(*g, Key("Secret1"));
  EXPECT_EQ(Difference(*g, *original), "");
  // The raw buffer is compared including the bytes after each 99-byte row.
  EXPECT_EQ(std::vector<uint8_t>(g->Bits(), g->Bits() + g->ImageSize()),
            std::vector<uint8_t>(original->Bits(), original->Bits() + original->ImageSize()))
      << "row padding must stay as it was";
}

TEST_F(Encrypt, AnotherPasswordOrCaseDoesNotRestore) {
  auto g = Gradient(32, 8);
  auto original = qvtest::Copy(*g);
  ScramblePixels(*g, Key("Secret1"));
  // Passwords are case-sensitive, and the empty password gives a key of its own.
  for (const char* other : {"secret1", "Secret2", ""}) {
    auto attempt = qvtest::Copy(*g);
    ScramblePixels(*attempt, Key(other));
    EXPECT_FALSE(Difference(*attempt, *original).empty()) << other;
  }
}

TEST_F(Encrypt, KeyIsArgon2idOfThePasswordAndTheFixedSalt) {
  EXPECT_EQ(Key("Secret1"), DerivePixelKey("Secret1"));
  EXPECT_NE(Key("Secret1"), Key("Secret2"));
  EXPECT_EQ(std::string(kPixelKeySalt), "QvViewer pixels!");
  // A one-pixel black picture shows the first three keystream bytes: they are not the key's
  // own bytes (the stream is XChaCha20 output, not the key repeated).
  auto g = std::make_unique<TPixelGraphic>();
  g->SetSize(1, 1, 3);
  ScramblePixels(*g, Key("Secret1"));
  const uint8_t* p = g->ScanLine(0);
  EXPECT_FALSE(p[0] == Key("Secret1")[0] && p[1] == Key("Secret1")[1] && p[2] == Key("Secret1")[2]);
  // A black pixel scrambled to all zeros would mean no keystream was applied.
  EXPECT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0);
}

TEST_F(Encrypt, PartialBytesOfOneBitRowsKeepTheirPadding) {
  auto g = PalettePicture(13, 5, 0);  // 13 pixels: the second byte holds 5 pixel bits
  auto original = qvtest::Copy(*g);
  ScramblePixels(*g, Key("Secret1"));
  // 13 one-bit pixels fill 8 bits of byte 0 and the top 5 bits of byte 1. The low 3 bits of byte 1
  // are padding and must survive.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(g->ScanLine(y)[1] & 0x07, original->ScanLine(y)[1] & 0x07);
  ScramblePixels(*g, Key("Secret1"));
  EXPECT_EQ(Difference(*g, *original), "");
}

TEST_F(Encrypt, StoppingRaises) {
  auto g = Gradient(8, 8);
  // The callback returning true at row 2 aborts with std::runtime_error, as Split does.
  EXPECT_THROW(ScramblePixels(*g, Key("x"), [](int row, int) { return row == 2; }),
               std::runtime_error);
}

}  // namespace
}  // namespace qv
