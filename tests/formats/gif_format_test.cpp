// The GIF reader and writer in the format framework: recognition, reading the first image,
// information, progress, writing 256-colour graphics, and the limits of what Read decodes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <typeinfo>

#include "gif_builder.h"
#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/gif_format.h"
#include "test_support.h"

namespace {

using gifbuild::GifBuilder;

// SmallGif is a 3 x 2 screen with a 4-entry global table whose pixels use every index from 0 to 3.
std::vector<uint8_t> SmallGif() {
  return GifBuilder(3, 2, 2).Image(0, 0, 3, 2, {0, 1, 2, 3, 2, 1}).Done();
}

qv::TRGB Color(int i) {
  qv::TGIFColor c = gifbuild::ColorOf(i);
  return qv::RGB(c.Red, c.Green, c.Blue);
}

// Any std::exception text is returned, so framework errors and GIF errors can be compared alike.
std::string LoadError(const std::vector<uint8_t>& bytes, const std::string& ext = "",
                      int index = 0) {
  qv::TPixelGraphic g;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, ext, index);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The three accepted headers use the same three letters and "GIE" is refused. The writer is
// unlisted and takes only cr256Colors. FindReader finds the GIF reader by signature without any
// extension.
TEST(GifFormat, RegisteredUnlistedAfterTheSignatureSum) {
  qv::THeader h{};
  qv::TGIFFileFormatReader reader;
  for (const char* sig : {"GIF", "FIG", "IGF"}) {
    std::copy(sig, sig + 3, h.begin());
    EXPECT_TRUE(reader.CheckHeader(h)) << sig;
  }
  const char* other = "GIE";
  std::copy(other, other + 3, h.begin());
  EXPECT_FALSE(reader.CheckHeader(h));
  qv::TFileFormatWriter* writer = qv::FindWriter("gif");
  ASSERT_NE(writer, nullptr);
  EXPECT_FALSE(writer->Listed);
  EXPECT_EQ(writer->FormatName, "GIF-Format");
  EXPECT_EQ(writer->CanWriteResolutions, qv::ResolutionBit(qv::cr256Colors));
  auto bytes = SmallGif();
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TFileFormatReader* found = qv::FindReader(s, "");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->FormatName, "GIF-Format");
  EXPECT_FALSE(found->Listed);
}

// Index 0 and index 1 both give the first image, as 8-bit pixels that map to the file's global
// colours.
TEST(GifFormat, ReadsTheFirstImageAsAnEightBitGraphic) {
  auto bytes = SmallGif();
  for (int index : {0, 1}) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    g.LoadFromStream(s, "", index);
    ASSERT_EQ(g.Width(), 3);
    ASSERT_EQ(g.Height(), 2);
    EXPECT_EQ(g.BitCount(), 8);
    EXPECT_EQ(g.GetPixel(2, 0), 2u);
    EXPECT_EQ(g.GetPixel(0, 1), 3u);
    EXPECT_EQ(g.GetPixelColor(1, 1), Color(2));
  }
}

// typeid must equal EPixelGraphic itself, not a subclass. "FIG" passes CheckHeader but is refused
// while reading with the GIF error. A screen without an image and a 0 x 0 frame both give "Width =
// 0 or Height = 0".
TEST(GifFormat, RefusalsCarryTheirTexts) {
  EXPECT_EQ(LoadError(SmallGif(), "", 2), "Index > 1");
  try {
    qv::TPixelGraphic g;
    auto bytes = SmallGif();
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    g.LoadFromStream(s, "", 2);
  } catch (const qv::EPixelGraphic& e) {
    EXPECT_EQ(typeid(e), typeid(qv::EPixelGraphic));
  }
  auto fig = SmallGif();
  fig[0] = 'F', fig[2] = 'G';
  EXPECT_EQ(LoadError(fig), "Invalid GIF signature");
  // A screen without an image, and a frame of zero size.
  EXPECT_EQ(LoadError(GifBuilder(2, 2, 1).Done()), "Width = 0 or Height = 0");
  EXPECT_EQ(LoadError(GifBuilder(0, 0, 1).Image(0, 0, 0, 0, {}).Done()), "Width = 0 or Height = 0");
}

// Width and height come from the logical screen. ImageCount counts all six descriptors, including
// the broken one, and index 2 throws. Reading still shows image 0, whose first pixel is index 1.
TEST(GifFormat, InfoGivesTheScreenAndCountsImagesWithoutDecoding) {
  GifBuilder b(40, 30, 2);
  b.Loop(0);
  for (int i = 0; i < 5; ++i) b.Gce(1, false, 0, 10).Image(i, i, 4, 4, std::vector<uint8_t>(16, 1));
  // An image whose data could not be decoded: information never looks at it.
  b.Raw({',', 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 1, 0x3C, 0});
  auto bytes = b.Done();
  qv::TGIFFileFormatReader reader;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  qv::TImageInfo info;
  reader.GetInfo(s, 0, info);
  EXPECT_EQ(info.Width, 40);
  EXPECT_EQ(info.Height, 30);
  EXPECT_EQ(info.BitCount, 8);
  EXPECT_EQ(info.Colors, "256");
  EXPECT_EQ(info.ImageCount, 6);
  EXPECT_EQ(info.SubFormat, "");
  qv::TReadOnlyMemoryStream s2(bytes.data(), bytes.size());
  EXPECT_THROW(reader.GetInfo(s2, 2, info), qv::EPixelGraphic);
  // Reading shows the first image although a later one is broken.
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, bytes);
  EXPECT_EQ(g.Width(), 40);
  EXPECT_EQ(g.GetPixelColor(0, 0), Color(1));
}

// A TGIFImage that keeps every frame exceeds the 4 MiB limit. Reading into a TPixelGraphic must
// succeed, and the limit is restored before either result is checked.
TEST(GifFormat, ReadKeepsOnlyTheFirstOfManyFrames) {
  // 3000 full-screen frames of 300 x 300: 270 MB if every frame were kept.
  GifBuilder b(300, 300, 1);
  std::vector<uint8_t> frame(300 * 300, 1);
  for (int i = 0; i < 3000; ++i) b.Image(0, 0, 300, 300, frame);
  auto bytes = b.Done();
  uint64_t saved = qv::MaxImageBytes;
  qv::MaxImageBytes = 4u << 20;
  std::string error = LoadError(bytes);
  qv::TGIFImage all;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  EXPECT_THROW(all.LoadFromStream(s), qv::EGIFError);
  qv::MaxImageBytes = saved;
  EXPECT_EQ(error, "");
}

// With the limit at 100, the steps are 10, 90, 100, 100 whether or not the load is stopped.
// Stopping leaves the existing 5 x 5 graphic, and every start has its end.
TEST(GifFormat, ProgressRunsOnAFixedScaleAndAbortLeavesTheGraphic) {
  auto bytes = SmallGif();
  for (bool abort : {false, true}) {
    qv::TPixelGraphic g;
    g.SetSize(5, 5, 3);
    std::vector<int> steps;
    int starts = 0, ends = 0;
    g.OnProgressStart = [&](qv::TPixelGraphic*) { ++starts; };
    g.OnProgressEnd = [&](qv::TPixelGraphic*) { ++ends; };
    g.OnProgress = [&](qv::TPixelGraphic*, int32_t step, int32_t max, bool& stop) {
      if (max == 100) steps.push_back(step);
      stop = abort;
    };
    qv::TGIFFileFormatReader reader;
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    reader.Read(s, g, 0);
    EXPECT_EQ(steps, (std::vector<int>{10, 90, 100, 100}));
    EXPECT_EQ(g.Width(), abort ? 5 : 3);
    EXPECT_GE(starts, 1);
    EXPECT_EQ(starts, ends);
  }
}

// An 8-bit graphic with an arbitrary palette of n colours.
void PaletteGraphic(qv::TPixelGraphic& g, int w, int h, int n) {
  // IdentifyPalette runs after the palette and pixels are set, so the graphic's palette ident
  // reflects the final entries.
  g.SetSize(w, h, 2);
  g.SetPaletteCount(n);
  for (int i = 0; i < n; ++i) g.SetPaletteEntry(i, qv::RGB(i * 3 % 256, 255 - i, (i * 77) % 256));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.SetPixel(x, y, static_cast<uint32_t>((x * 5 + y * 3) % n));
  g.IdentifyPalette();
}

// Every palette size up to 256 must save as GIF87a without a global table and read back with
// identical colours.
TEST(GifFormat, WritesTwoHundredFiftySixColourGraphicsThatReadBack) {
  for (int n : {2, 37, 252, 256}) {
    qv::TPixelGraphic g;
    PaletteGraphic(g, 61, 23, n);
    auto bytes = qvtest::SaveBytes(g, "gif");
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a");
    EXPECT_EQ(bytes[10] & 0x80, 0) << "no global table";
    qv::TPixelGraphic back;
    qvtest::LoadBytes(back, bytes);
    ASSERT_EQ(back.Width(), 61);
    ASSERT_EQ(back.Height(), 23);
    for (int y = 0; y < 23; ++y)
      for (int x = 0; x < 61; ++x) ASSERT_EQ(back.GetPixelColor(x, y), g.GetPixelColor(x, y));
  }
}

// The data is cut to two thirds. The first pixel decodes, and the last falls to index 0, which the
// pixels 1-3 never use.
TEST(GifFormat, TruncatedFileLoadsWithTheRestAtIndexZero) {
  GifBuilder b(50, 40, 2);
  std::vector<uint8_t> px(2000);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(1 + (i * 13 + i / 7) % 3);
  auto bytes = b.Image(0, 0, 50, 40, px).Bytes();
  bytes.resize(bytes.size() * 2 / 3);
  qv::TPixelGraphic g;
  qvtest::LoadBytes(g, bytes);
  EXPECT_EQ(g.GetPixel(0, 0), px[0]);
  EXPECT_EQ(g.GetPixel(49, 39), 0u);
}

}  // namespace

namespace {

// pgwaIgnore skips the colour-resolution prompt, so the 24-bit graphic is reduced to 256 colours
// before writing. The summed channel difference divided by 3600 values must stay under 8.
TEST(GifFormat, TrueColourIsConvertedToTwoHundredFiftySixColoursFirst) {
  // Ten colours: the optimised palette stays close to each of them.
  qv::TPixelGraphic g;
  g.SetSize(40, 30, 3);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      int k = (x / 4 + y / 3) % 10;
      g.SetPixelColor(x, y, qv::RGB(k * 25, 200 - k * 13, (k * 71) % 256));
    }
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  auto bytes = qvtest::SaveBytes(g, "gif");
  qv::TPixelGraphic back;
  qvtest::LoadBytes(back, bytes);
  ASSERT_EQ(back.BitCount(), 8);
  ASSERT_EQ(back.Width(), 40);
  long error = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      qv::TRGB a = back.GetPixelColor(x, y), b = g.GetPixelColor(x, y);
      error += std::abs(int(qv::GetRValue(a)) - int(qv::GetRValue(b))) +
               std::abs(int(qv::GetGValue(a)) - int(qv::GetGValue(b))) +
               std::abs(int(qv::GetBValue(a)) - int(qv::GetBValue(b)));
    }
  EXPECT_LT(error / (40 * 30 * 3), 8) << "mean error per channel";
}

}  // namespace
