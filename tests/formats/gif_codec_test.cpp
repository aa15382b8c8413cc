// TGIFImage: loading (signature, truncation, warnings, extents, limits), the image's bitmap
// and making and saving a GIF from a bitmap.
#include <gtest/gtest.h>

#include "gif_builder.h"
#include "image/core/pixel_graphic.h"
#include "image/core/stream.h"
#include "image/formats/gif_bitmap.h"
#include "image/formats/gif_image.h"

namespace {

using gifbuild::GifBuilder;

// TLoaded holds the image together with every warning its OnWarning reports.
struct TLoaded {
  qv::TGIFImage Image;
  std::vector<std::string> Warnings;
};

// maxImages 0 reads every image, as the tests that pass no limit expect; 1 stops after the first.
void Load(TLoaded& out, const std::vector<uint8_t>& bytes, size_t maxImages = 0) {
  // The lambda captures out by reference, so out must outlive any later load through Image.
  out.Image.OnWarning = [&out](const std::string& w) { out.Warnings.push_back(w); };
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  out.Image.LoadFromStream(s, maxImages);
}

// LoadError returns the EGIFError text, or "" on success. Other exception types pass through.
std::string LoadError(const std::vector<uint8_t>& bytes, size_t maxImages = 0) {
  TLoaded l;
  try {
    Load(l, bytes, maxImages);
  } catch (const qv::EGIFError& e) {
    return e.what();
  }
  return "";
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Each value is (i * 7 + i / 5) % colors, so Ramp(6, 4) is 0, 3, 2, 1, 0, 0.
std::vector<uint8_t> Ramp(size_t n, int colors) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + i / 5) % colors);
  return v;
}

// A 4-byte prefix before the signature and a lower-case "gif" must both load the same single 3 x 2
// image.
TEST(GifLoad, FourBytePrefixAndLowerCaseSignature) {
  auto plain = GifBuilder(3, 2, 2).Image(0, 0, 3, 2, Ramp(6, 4)).Done();
  std::vector<uint8_t> prefixed{0x10, 0x20, 0x30, 0x40};
  prefixed.insert(prefixed.end(), plain.begin(), plain.end());
  auto lower = plain;
  lower[0] = 'g', lower[1] = 'i', lower[2] = 'f';
  for (const auto& bytes : {plain, prefixed, lower}) {
    TLoaded l;
    Load(l, bytes);
    ASSERT_EQ(l.Image.Images.size(), 1u);
    EXPECT_EQ(l.Image.Images[0]->Data, Ramp(6, 4));
    EXPECT_EQ(l.Image.Width(), 3);
  }
}

// Cutting at 11 bytes ends inside the 13-byte signature and screen descriptor. Cutting at 20 ends
// inside the 2-bit global table, which fills bytes 13 to 24.
TEST(GifLoad, BrokenHeadersAreRefusedWithTheirTexts) {
  auto good = GifBuilder(3, 2, 2).Image(0, 0, 3, 2, Ramp(6, 4)).Done();
  struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{'F', 'I', 'G', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "Invalid GIF signature"},
      {{}, "Invalid GIF signature"},
      {{'G', 'I', 'F', '8'}, "Premature end of data"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 11), "Premature end of data"},
      // the global colour table is cut
      {std::vector<uint8_t>(good.begin(), good.begin() + 20), "Premature end of data"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError(c.bytes), c.text);
}

// Cutting the end of the data sub-block leaves the first pixel decoded and the last one at the
// fill index. That index is 0, which the pixels 1-3 never use, or the transparent index 2. The
// load gives two warnings instead of an error.
TEST(GifLoad, TruncatedImageDataKeepsTheFillIndex) {
  std::vector<uint8_t> pixels(400, 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(1 + i % 3);
  for (bool transparent : {false, true}) {
    GifBuilder b(20, 20, 2);
    if (transparent) b.Gce(0, true, 2, 0);
    auto bytes = b.Image(0, 0, 20, 20, pixels).Bytes();
    bytes.resize(bytes.size() - 30);  // cuts the data sub-block
    TLoaded l;
    Load(l, bytes);
    ASSERT_EQ(l.Image.Images.size(), 1u);
    const auto& data = l.Image.Images[0]->Data;
    EXPECT_EQ(data.front(), pixels.front());
    EXPECT_EQ(data.back(), transparent ? 2 : 0);
    EXPECT_TRUE(Has(l.Warnings, "Premature end of data"));
    EXPECT_TRUE(Has(l.Warnings, "Decoder bit buffer under-run"));
  }
}

// A width of 0 in the descriptor takes the screen width of 4. The 12 pixels then decode as 4 x 3,
// with a warning.
TEST(GifLoad, ZeroWidthTakesTheLogicalScreenSize) {
  auto bytes = GifBuilder(4, 3, 2).Image(0, 0, 0, 3, Ramp(12, 4)).Done();
  TLoaded l;
  Load(l, bytes);
  ASSERT_EQ(l.Image.Images.size(), 1u);
  EXPECT_EQ(l.Image.Images[0]->Width, 4);
  EXPECT_EQ(l.Image.Images[0]->Height, 3);
  EXPECT_EQ(l.Image.Images[0]->Data, Ramp(12, 4));
  EXPECT_TRUE(Has(l.Warnings, "Image exceeds Logical Screen size"));
}

// A stray 'X' after the image ends the block list with a warning, and the image is kept. Extension
// label 0x2A is refused outright. A 0 where an introducer is expected gives a warning, and the
// comment before it becomes a frame of its own without an image.
TEST(GifLoad, BlockListEndsAtUnknownBlocksAndRefusesUnknownExtensions) {
  auto one = GifBuilder(2, 2, 1).Image(0, 0, 2, 2, {0, 1, 1, 0}).Bytes();
  auto unknownBlock = one;
  unknownBlock.push_back('X');
  TLoaded l;
  Load(l, unknownBlock);
  EXPECT_EQ(l.Image.Images.size(), 1u);
  EXPECT_TRUE(Has(l.Warnings, "Unknown GIF block type"));

  auto unknownExt =
      GifBuilder(2, 2, 1).Raw({0x21, 0x2A, 1, 7, 0}).Image(0, 0, 2, 2, {0, 1, 1, 0}).Done();
  EXPECT_EQ(LoadError(unknownExt), "Unknown extension type");

  auto badIntroducer =
      GifBuilder(2, 2, 1).Comment("x").Raw({0}).Image(0, 0, 2, 2, {1, 1, 1, 1}).Done();
  TLoaded m;
  Load(m, badIntroducer);
  EXPECT_TRUE(Has(m.Warnings, "Invalid extension introducer"));
  ASSERT_EQ(m.Image.Images.size(), 2u);  // the comment alone, then the image
  EXPECT_FALSE(m.Image.Images[0]->HasImage);
  EXPECT_EQ(m.Image.Images[1]->Data, (std::vector<uint8_t>{1, 1, 1, 1}));
}

// With 11 rows every interlace pass has rows, and they must come back in display order.
TEST(GifLoad, InterlacedRowsLandInDisplayOrder) {
  auto pixels = Ramp(7 * 11, 16);
  auto bytes = GifBuilder(7, 11, 4).Image(0, 0, 7, 11, pixels, 0, true).Done();
  TLoaded l;
  Load(l, bytes);
  EXPECT_EQ(l.Image.Images.at(0)->Data, pixels);
  EXPECT_TRUE(l.Image.Images[0]->Interlaced());
}

// The second image holds a code that is not defined yet.
std::vector<uint8_t> SecondImageBroken() {
  GifBuilder b(4, 4, 2);
  b.Image(0, 0, 4, 4, Ramp(16, 4));
  // This is a 4 x 4 descriptor with no local table, code size 2 and one one-byte data sub-block,
  // followed by its terminator.
  b.Raw({',', 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 1, 0x3C, 0});  // clear, then code 7
  return b.Done();
}

// Loading every image fails on the second one. With maxImages 1 the loader never decodes it.
TEST(GifLoad, FirstImageOnlyReadsNoFurther) {
  auto bytes = SecondImageBroken();
  EXPECT_EQ(LoadError(bytes), "Circular decoder table entry");
  TLoaded l;
  Load(l, bytes, 1);
  ASSERT_EQ(l.Image.Images.size(), 1u);
  EXPECT_EQ(l.Image.Images[0]->Data, Ramp(16, 4));
}

// Each frame holds 10000 bytes, so three make 30000 and exceed the limit of 25000. The first alone
// fits, and the limit is restored before any check can fail.
TEST(GifLoad, PixelsKeptTogetherRespectTheLimit) {
  GifBuilder b(100, 100, 2);
  for (int i = 0; i < 3; ++i) b.Image(0, 0, 100, 100, Ramp(10000, 4));
  auto bytes = b.Done();
  uint64_t saved = qv::MaxImageBytes;
  qv::MaxImageBytes = 25000;
  std::string all = LoadError(bytes), first = LoadError(bytes, 1);
  qv::MaxImageBytes = saved;
  EXPECT_EQ(all.rfind("Invalid size of", 0), 0u) << all;
  EXPECT_EQ(first, "");
}

// Each Comment followed by the stray 0 ends a frame without pixels. 20000 such frames pass the 1
// MiB limit, although each one is only a few file bytes.
TEST(GifLoad, CountlessTinyBlocksRespectTheLimit) {
  // Comments that each end their frame: a few bytes in the file, a frame object in memory.
  GifBuilder b(1, 1, 1);
  for (int i = 0; i < 20000; ++i) b.Comment("x").Raw({0});
  auto bytes = b.Image(0, 0, 1, 1, {1}).Done();
  uint64_t saved = qv::MaxImageBytes;
  qv::MaxImageBytes = 1u << 20;
  std::string all = LoadError(bytes);
  TLoaded first;
  Load(first, bytes, 1);
  qv::MaxImageBytes = saved;
  EXPECT_EQ(all, "Invalid size of GIF");
  // Reading the first image keeps no frame without pixels.
  ASSERT_EQ(first.Image.Images.size(), 1u);
  EXPECT_EQ(first.Image.Images[0]->Data, (std::vector<uint8_t>{1}));
}

// The descriptor's 0xFFFF x 0xFFFF frame would take 4294836225 bytes. The size check refuses it
// before any pixel buffer is made.
TEST(GifLoad, HugeFrameIsRefusedBeforeAllocating) {
  // A 65535 x 65535 frame in a file of a few bytes.
  auto bytes = GifBuilder(1, 1, 1).Raw({',', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0}).Done();
  EXPECT_EQ(LoadError(bytes).rfind("Invalid size of", 0), 0u);
}

// Row 0 is all background 3. Rows 1 and 2 hold the frame's pairs (0, 1) and (2, 0) at columns 1-2,
// with background around them.
TEST(GifBitmap, FrameSmallerThanTheScreenIsDrawnAtItsPlace) {
  // 2 x 2 frame at (1, 1) of a 4 x 3 screen; background index 3.
  auto bytes = GifBuilder(4, 3, 2, "89a", 3).Image(1, 1, 2, 2, {0, 1, 2, 0}).Done();
  TLoaded l;
  Load(l, bytes);
  qv::TGIFBitmap bmp = l.Image.Bitmap();
  ASSERT_EQ(bmp.Width(), 4);
  ASSERT_EQ(bmp.Height(), 3);
  EXPECT_EQ(bmp.Pixels(), (std::vector<uint8_t>{3, 3, 3, 3, 3, 0, 1, 3, 3, 2, 0, 3}));
  EXPECT_EQ(bmp.Palette.at(1), gifbuild::ColorOf(1));
}

// Column 0 lies outside the frame, and pixel (1, 0) is index 2. Both come out as 2.
TEST(GifBitmap, TransparentPixelsOfASmallerFrameAreNotDrawn) {
  auto bytes = GifBuilder(3, 1, 2).Gce(0, true, 2, 0).Image(1, 0, 2, 1, {2, 1}).Done();
  TLoaded l;
  Load(l, bytes);
  qv::TGIFBitmap bmp = l.Image.Bitmap();
  // Uncovered and transparent pixels both show the transparent index.
  EXPECT_EQ(bmp.Pixels(), (std::vector<uint8_t>{2, 2, 1}));
}

// Code size 3 lets index 5 stand beside a 2-entry table. The palette grows to 6 entries, and the
// new ones are black. Without any table, 4 grey entries are spread evenly: 0, 85, 170, 255.
TEST(GifBitmap, PaletteCoversEveryIndexAndFilesWithoutTablesGetGreys) {
  auto outside = GifBuilder(2, 1, 1).Image(0, 0, 2, 1, {0, 5}, 0, false, 3).Done();
  TLoaded l;
  Load(l, outside);
  qv::TGIFBitmap bmp = l.Image.Bitmap();
  ASSERT_EQ(bmp.Palette.size(), 6u);
  EXPECT_EQ(bmp.Palette[5], (qv::TGIFColor{0, 0, 0}));

  auto noTable = GifBuilder(2, 1, 0).Image(0, 0, 2, 1, {0, 3}).Done();
  TLoaded m;
  Load(m, noTable);
  bmp = m.Image.Bitmap();
  ASSERT_EQ(bmp.Palette.size(), 4u);
  EXPECT_EQ(bmp.Palette[3], (qv::TGIFColor{255, 255, 255}));
  EXPECT_EQ(bmp.Palette[1], (qv::TGIFColor{85, 85, 85}));
}

// Each pixel is (x + 3y) % colors. At 17 x 5 the largest sum is 16 + 12 = 28, so larger palettes
// use only indices 0-28. The table size is therefore set by the palette and not by the pixels.
qv::TGIFBitmap MakeBitmap(int w, int h, int colors) {
  qv::TGIFBitmap bmp;
  bmp.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bmp.Row(y)[x] = static_cast<uint8_t>((x + 3 * y) % colors);
  for (int i = 0; i < colors; ++i) bmp.Palette.push_back(gifbuild::ColorOf(i));
  return bmp;
}

std::vector<uint8_t> Save(qv::TGIFImage& gif) {
  qv::TMemoryStream s;
  gif.SaveToStream(s);
  return s.Data();
}

// colors is the palette size, tableEntries the power of two expected in the file, and codeSize the
// expected LZW minimum code size.
struct TSaveCase {
  int colors;
  int tableEntries;
  int codeSize;
};

class GifSaveFromBitmap : public ::testing::TestWithParam<TSaveCase> {};

// The 13 header bytes are followed by a 10-byte descriptor, so the packed byte sits at 22 and the
// table at 23. The table holds 2 << (packed & 7) entries, and the code size byte follows it. For 5
// colours, entries 5-7 are zero-filled and the code size is 3.
TEST_P(GifSaveFromBitmap, LocalTablePaddedToAPowerOfTwo) {
  const auto& c = GetParam();
  qv::TGIFImage gif;
  std::vector<std::string> warnings;
  gif.OnWarning = [&](const std::string& w) { warnings.push_back(w); };
  gif.Assign(MakeBitmap(17, 5, c.colors));
  EXPECT_TRUE(Has(warnings, "Image width too small for contained frames"));
  EXPECT_TRUE(Has(warnings, "Image height too small for contained frames"));
  auto out = Save(gif);
  // GIF87a, 17 x 5 screen, no global table; descriptor at 13.
  EXPECT_EQ(std::string(out.begin(), out.begin() + 6), "GIF87a");
  EXPECT_EQ(out[6] | out[7] << 8, 17);
  EXPECT_EQ(out[10] & 0x80, 0);
  ASSERT_EQ(out[13], ',');
  const uint8_t packed = out[22];
  EXPECT_EQ(packed & 0x80, 0x80);
  EXPECT_EQ(2 << (packed & 7), c.tableEntries);
  const size_t table = 23;
  for (int i = c.colors; i < c.tableEntries; ++i)
    EXPECT_EQ(out[table + 3 * i] | out[table + 3 * i + 1] | out[table + 3 * i + 2], 0);
  EXPECT_EQ(out[table + 3 * c.tableEntries], c.codeSize);
  EXPECT_EQ(out.back(), ';');
  TLoaded l;
  Load(l, out);
  ASSERT_EQ(l.Image.Images.size(), 1u);
  EXPECT_EQ(l.Image.Images[0]->Data, MakeBitmap(17, 5, c.colors).Pixels());
  EXPECT_EQ(l.Image.Images[0]->LocalColorMap.Entries[c.colors - 1],
            gifbuild::ColorOf(c.colors - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, GifSaveFromBitmap,
                         ::testing::Values(TSaveCase{2, 2, 2}, TSaveCase{3, 4, 2},
                                           TSaveCase{5, 8, 3}, TSaveCase{16, 16, 4},
                                           TSaveCase{100, 128, 7}, TSaveCase{252, 256, 8},
                                           TSaveCase{256, 256, 8}));

// Index 9 with a 2-entry palette needs 4 bits, so the local table grows to 16 entries.
TEST(GifSave, IndicesBeyondThePaletteWidenTheCodeSize) {
  qv::TGIFBitmap bmp = MakeBitmap(4, 1, 2);
  bmp.Row(0)[3] = 9;
  qv::TGIFImage gif;
  gif.Assign(bmp);
  auto out = Save(gif);
  EXPECT_EQ(2 << (out[22] & 7), 16);
  TLoaded l;
  Load(l, out);
  EXPECT_EQ(l.Image.Images.at(0)->Data, bmp.Pixels());
}

// Both compression settings must save GIF89a and keep the interlace, transparency, delay, local
// table and comment. The first frame's three extensions are the loop, the control block and the
// comment, with the comment at index 2.
TEST(GifSave, LoadedFilesRoundTripWithExtensionsAndInterlace) {
  auto pixels = Ramp(9 * 13, 8);
  auto bytes = GifBuilder(9, 13, 3)
                   .Loop(0)
                   .Gce(2, true, 5, 40)
                   .Comment("hello")
                   .Image(0, 0, 9, 13, pixels, 0, true)
                   .Gce(1, false, 0, 7)
                   .Image(2, 3, 2, 2, {1, 2, 3, 0}, 2)
                   .Done();
  for (uint8_t compression : {0, 1}) {
    TLoaded a;
    Load(a, bytes);
    a.Image.Compression = compression;
    auto saved = Save(a.Image);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 6), "GIF89a");
    TLoaded b;
    Load(b, saved);
    ASSERT_EQ(b.Image.Images.size(), 2u);
    EXPECT_EQ(b.Image.Images[0]->Data, pixels);
    EXPECT_TRUE(b.Image.Images[0]->Interlaced());
    EXPECT_EQ(b.Image.Images[0]->TransparentIndex(), 5);
    EXPECT_EQ(b.Image.Images[0]->GraphicControl()->Delay, 40);
    EXPECT_EQ(b.Image.Images[1]->Data, (std::vector<uint8_t>{1, 2, 3, 0}));
    EXPECT_EQ(b.Image.Images[1]->Left, 2);
    EXPECT_EQ(b.Image.Images[1]->LocalColorMap.Count(), 4);
    ASSERT_EQ(b.Image.Images[0]->Extensions.size(), 3u);
    auto* comment = dynamic_cast<qv::TGIFCommentExtension*>(b.Image.Images[0]->Extensions[2].get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Text(), "hello");
    EXPECT_TRUE(b.Warnings.empty());
  }
}

}  // namespace
