// JPEG files whose EXIF orientation is 2..8 load turned and mirrored to look as the camera
// meant; a library-wide setting turns that off; saving writes the pixels as shown.
#include <gtest/gtest.h>

#include "image/core/stream.h"
#include "image/formats/exif_orientation.h"
#include "image/formats/jpeg_format.h"
#include "jpeg_png_fixtures.h"

namespace {

// These colours lie far apart, so QuarterColor can snap each JPEG-softened sample to exactly one
// of them.
const qv::TRGB kRed = qv::RGB(255, 0, 0), kGreen = qv::RGB(0, 255, 0), kBlue = qv::RGB(0, 0, 255),
               kWhite = qv::RGB(255, 255, 255);

// Saves the orientation setting when made and restores it when the test ends, even after a failed
// ASSERT.
struct SettingGuard {
  bool saved = qv::JPEGExifOrientation;
  ~SettingGuard() { qv::JPEGExifOrientation = saved; }
};

// The nearest of the four quarter colours at the centre of a quarter.
qv::TRGB QuarterColor(qv::TPixelGraphic& g, bool right, bool bottom) {
  // Samples the middle of a quarter, away from the borders where JPEG blurs neighbouring colours
  // together; for 64 x 32 that is x 16 or 48 and y 8 or 24.
  qv::TRGB c = g.GetPixelColor(right ? g.Width() * 3 / 4 : g.Width() / 4,
                               bottom ? g.Height() * 3 / 4 : g.Height() / 4);
  qv::TRGB best = 0;
  int bestDistance = 1 << 30;
  for (qv::TRGB q : {kRed, kGreen, kBlue, kWhite}) {
    int d = 0;
    // The sum of absolute differences over the three 8-bit channels; the nearest reference colour
    // wins.
    for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>((c >> s) & 0xFF) - static_cast<int>((q >> s) & 0xFF));
    if (d < bestDistance) bestDistance = d, best = q;
  }
  return best;
}

// A 64 x 32 JPEG stored as red, green over blue, white, tagged with an orientation.
std::vector<uint8_t> TaggedQuarters(int orientation, bool bigEndian) {
  qv::TPixelGraphic g;
  qvtest::FillQuarters(g, 64, 32);
  // The picture is saved as JPEG first, and the EXIF marker is then put in right after its
  // start-of-image marker.
  return qvtest::WithMarker(qvtest::SaveBytes(g, "jpg"), qvtest::ExifMarker(orientation, bigEndian));
}

// The colour expected in each quarter of the picture as it loads.
struct Shown {
  int orientation;
  qv::TRGB topLeft, topRight, bottomLeft, bottomRight;
};

TEST(JpegOrientation, EveryOrientationLoadsUpright) {
  SettingGuard guard;
  qv::JPEGExifOrientation = true;
  // Example, orientation 6, a quarter turn clockwise: the stored red green over blue white shows
  // as blue red over white green.
  const Shown cases[] = {
      {1, kRed, kGreen, kBlue, kWhite}, {2, kGreen, kRed, kWhite, kBlue},
      {3, kWhite, kBlue, kGreen, kRed}, {4, kBlue, kWhite, kRed, kGreen},
      {5, kRed, kBlue, kGreen, kWhite}, {6, kBlue, kRed, kWhite, kGreen},
      {7, kWhite, kGreen, kBlue, kRed}, {8, kGreen, kWhite, kRed, kBlue},
  };
  // Both TIFF byte orders, "II" and "MM", must give the same result.
  for (bool bigEndian : {false, true})
    for (const Shown& c : cases) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
      auto bytes = TaggedQuarters(c.orientation, bigEndian);
      qv::TPixelGraphic g;
      qvtest::LoadBytes(g, bytes);
      bool quarterTurn = qv::OrientationSwapsAxes(c.orientation);
      // For orientations that swap the axes, the 64 x 32 picture loads as 32 x 64.
      EXPECT_EQ(g.Width(), quarterTurn ? 32 : 64);
      EXPECT_EQ(g.Height(), quarterTurn ? 64 : 32);
      EXPECT_EQ(QuarterColor(g, false, false), c.topLeft);
      EXPECT_EQ(QuarterColor(g, true, false), c.topRight);
      EXPECT_EQ(QuarterColor(g, false, true), c.bottomLeft);
      EXPECT_EQ(QuarterColor(g, true, true), c.bottomRight);
      // Information describes the picture as it loads.
      qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
      qv::TImageInfo info;
      // GetInfo must report the turned size too, not the stored one.
      qv::TJPGFileFormatReader().GetInfo(s, 0, info);
      EXPECT_EQ(info.Width, g.Width());
      EXPECT_EQ(info.Height, g.Height());
    }
}

TEST(JpegOrientation, TheSettingTurnsItOff) {
  SettingGuard guard;
  qv::JPEGExifOrientation = false;
  qv::TPixelGraphic g;
  // With the setting off, orientation 6 is ignored and the stored layout loads as it is.
  qvtest::LoadBytes(g, TaggedQuarters(6, false));
  EXPECT_EQ(g.Width(), 64);
  EXPECT_EQ(QuarterColor(g, false, false), kRed);
  EXPECT_EQ(QuarterColor(g, true, true), kWhite);
}

// Every pixel of a turned photograph, against the stored pixels turned by this test's own rule.
TEST(JpegOrientation, ACameraPhotographWithOrientationSixOpensUpright) {
  auto bytes = qvtest::ReadFileBytes(qvtest::CorpusPath("pillow/jpeg/hopper_orientation_6.jpg"));
  if (bytes.empty()) GTEST_SKIP() << "no corpus";
  SettingGuard guard;
  qv::TPixelGraphic stored, shown;
  // The same bytes are loaded twice, with the setting off and then on, so stored holds the
  // untouched layout.
  qv::JPEGExifOrientation = false;
  qvtest::LoadBytes(stored, bytes);
  qv::JPEGExifOrientation = true;
  qvtest::LoadBytes(shown, bytes);
  ASSERT_EQ(shown.Width(), stored.Height());
  ASSERT_EQ(shown.Height(), stored.Width());
  int mismatches = 0;
  // A quarter turn clockwise: the shown pixel (x, y) comes from the stored pixel (y, H - 1 - x).
  // Example: shown (0, 0) is the stored bottom-left pixel (0, H - 1).
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x)  // a quarter turn clockwise
      mismatches += shown.GetPixel(x, y) != stored.GetPixel(y, stored.Height() - 1 - x);
  EXPECT_EQ(mismatches, 0);
}

// This test does not set the orientation setting, so it expects it to be on, as the other tests
// leave it. Orientation 8 loads as a 32-wide picture with green at the top left.
TEST(JpegOrientation, SavingWritesThePixelsAsShownAndNoOrientation) {
  qv::TPixelGraphic g, back;
  qvtest::LoadBytes(g, TaggedQuarters(8, false));
  auto saved = qvtest::SaveBytes(g, "jpg");
  // std::end("Exif") - 1 leaves out the terminating zero, so the search matches the four letters
  // only.
  EXPECT_EQ(std::search(saved.begin(), saved.end(), std::begin("Exif"), std::end("Exif") - 1),
            saved.end());
  // Reloading gives the same turned picture, because the pixels were saved as shown and no
  // orientation went with them.
  qvtest::LoadBytes(back, saved);
  EXPECT_EQ(back.Width(), 32);
  EXPECT_EQ(QuarterColor(back, false, false), kGreen);
  EXPECT_EQ(QuarterColor(back, true, true), kBlue);
}

TEST(JpegOrientation, GreyPicturesTurnToo) {
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_grey.jpg")));
  qv::TPixelGraphic turned;
  auto tagged = qvtest::WithMarker(qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_grey.jpg")),
                                   qvtest::ExifMarker(5, true));
  qvtest::LoadBytes(turned, tagged);
  ASSERT_EQ(turned.BitCount(), 8);
  ASSERT_EQ(turned.Width(), g.Height());
  int mismatches = 0;
  for (int y = 0; y < turned.Height(); ++y)
    for (int x = 0; x < turned.Width(); ++x) mismatches += turned.GetPixel(x, y) != g.GetPixel(y, x);
  EXPECT_EQ(mismatches, 0);
}

// Damaged or unusual EXIF data never turns a picture and never fails a load.
TEST(JpegOrientation, DamagedExifDataIsIgnored) {
  std::vector<uint8_t> good = qvtest::ExifMarker(6, false);
  // The payload skips the marker and its length, four bytes, and starts at "Exif" and two zeros.
  // The TIFF data follows at 6: byte order at 6..7, magic 42 at 8..9, directory offset at 10..13,
  // entry count at 14..15. The orientation entry fills 28..39: its type at 30 and its value at 36.
  std::vector<uint8_t> payload(good.begin() + 4, good.end());
  EXPECT_EQ(qv::ExifOrientation(payload.data(), payload.size()), 6);
  struct Damage {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const Damage cases[] = {
      {"no Exif name", 0, 'e'},         {"mixed byte order", 7, 'M'},
      {"wrong TIFF magic", 8, 43},      {"directory far outside", 13, 0x7F},
      {"orientation as LONG", 30, 4},   {"orientation of zero", 36, 0},
      {"orientation nine", 36, 9},      {"directory inside header", 10, 2},
  };
  for (const Damage& d : cases) {
    auto bad = payload;
    bad[d.at] = d.value;
    EXPECT_EQ(qv::ExifOrientation(bad.data(), bad.size()), 0) << d.what;
  }
  // The payload is 44 bytes, so every prefix shorter than 40 loses part of the orientation entry
  // and must give 0.
  for (size_t cut = 0; cut < payload.size() - 4; ++cut)
    EXPECT_EQ(qv::ExifOrientation(payload.data(), cut), 0) << cut;

  auto jpeg = qvtest::ReadFileBytes(qvtest::JpegFixture("cjpeg_444.jpg"));
  std::vector<uint8_t> marker = qvtest::ExifMarker(6, false);
  // Byte 4 + 13 of the marker is payload byte 13, the high byte of the little-endian directory
  // offset. The load still succeeds and the picture stays 61 wide, not turned.
  marker[4 + 13] = 0x7F;  // directory offset beyond the marker
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, qvtest::WithMarker(jpeg, marker));
  EXPECT_EQ(g.Width(), 61);
}

}  // namespace
