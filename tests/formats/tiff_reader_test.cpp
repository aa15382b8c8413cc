// The TIFF reader against the public corpus: reference pixels, page walks, information and
// the refusals of what it does not read.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "image/core/exceptions.h"
#include "image/core/stream.h"
#include "image/formats/file_format.h"
#include "image/formats/tiff_format.h"
#include "test_support.h"

namespace {

// A portable anymap (P4, P5 or P6 with maxval 255) as rows of bytes.
struct Pnm {
  // The digit after the "P" of the magic number.
  char kind = 0;
  int width = 0, height = 0;
  size_t rowBytes = 0;
  std::vector<uint8_t> pixels;
};

Pnm ReadPnm(const std::string& path) {
  auto bytes = qvtest::ReadFileBytes(path);
  Pnm p;
  // at(1) throws on files shorter than two bytes.
  p.kind = static_cast<char>(bytes.at(1));
  size_t pos = 2;
  // Skips white space and "#" comments up to the line end, then reads decimal digits; the result
  // is 0 when no digit follows.
  auto number = [&] {
    while (pos < bytes.size() && (std::isspace(bytes[pos]) || bytes[pos] == '#')) {
      if (bytes[pos] == '#')
        while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
      else
        ++pos;
    }
    int v = 0;
    while (pos < bytes.size() && std::isdigit(bytes[pos])) v = v * 10 + (bytes[pos++] - '0');
    return v;
  };
  p.width = number();
  p.height = number();
  if (p.kind != '4') {
    // P4 has no maxval field; for the others only 255 is accepted.
    EXPECT_EQ(number(), 255);
  }
  ++pos;  // the single white-space byte before the raster
  // A width of 157 gives (157+7)/8 = 20 bytes for P4, 157 for P5 and 471 for P6.
  p.rowBytes = p.kind == '4' ? (p.width + 7) / 8 : p.kind == '5' ? p.width : 3 * p.width;
  p.pixels.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
  // The raster must fill the rest of the file exactly.
  EXPECT_EQ(p.pixels.size(), p.rowBytes * p.height);
  return p;
}

void LoadFile(qv::TPixelGraphic& g, const std::string& relative) {
  qvtest::LoadBytes(g, qvtest::ReadFileBytes(qvtest::CorpusPath(relative)), "tif");
}

// Warnings are ignored, so the only failures returned are EPGTIFFileFormatReader texts; "" means
// the page loaded, and other exceptions propagate.
std::string LoadError(const std::vector<uint8_t>& bytes, int index = 0) {
  qv::TPixelGraphic g;
  g.ReadWarningAction = qv::pgwaIgnore;
  qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
  try {
    g.LoadFromStream(s, "tif", index);
  } catch (const qv::EPGTIFFileFormatReader& e) {
    return e.what();
  }
  return "";
}

class TIFFCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::CorpusAvailable()) GTEST_SKIP() << "no corpus";
  }
  // Some tests turn the page walk on; resetting it keeps single-page reading the default for the
  // rest.
  void TearDown() override { qv::TIFFReadAllPages = false; }
};

// Every pixel of the graphic equals the reference anymap's (PBM: 1 is black).
void ExpectSameAsPnm(qv::TPixelGraphic& g, const Pnm& p) {
  ASSERT_EQ(g.Width(), p.width);
  ASSERT_EQ(g.Height(), p.height);
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* ref = p.pixels.data() + y * p.rowBytes;
    for (int x = 0; x < p.width; ++x) {
      qv::TRGB c = g.GetPixelColor(x, y);
      // PBM packs pixels most significant bit first: x = 10 is bit 5 of byte 1.
      qv::TRGB want = p.kind == '6'   ? qv::RGB(ref[3 * x], ref[3 * x + 1], ref[3 * x + 2])
                      : p.kind == '5' ? qv::RGB(ref[x], ref[x], ref[x])
                      : ((ref[x / 8] >> (7 - x % 8)) & 1) ? qv::RGB(0, 0, 0)
                                                          : qv::RGB(255, 255, 255);
      ASSERT_EQ(c, want) << "pixel " << x << "," << y;
    }
  }
}

TEST_F(TIFFCorpus, PixelsEqualTheirAnymapReferences) {
  struct Case {
    const char* tiff;
    const char* pnm;
    int bitCount;
  } cases[] = {
      {"libtiff/rgb-3c-8b.tiff", "libtiff/rgb-3c-8b.ppm", 24},
      {"libtiff/minisblack-1c-8b.tiff", "libtiff/minisblack-1c-8b.pgm", 8},
      {"libtiff/miniswhite-1c-1b.tiff", "libtiff/miniswhite-1c-1b.pbm", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tiff);
    qv::TPixelGraphic g;
    LoadFile(g, c.tiff);
    // The bit count must match the reference's depth, not just the colours.
    EXPECT_EQ(g.BitCount(), c.bitCount);
    ExpectSameAsPnm(g, ReadPnm(qvtest::CorpusPath(c.pnm)));
  }
}

TEST_F(TIFFCorpus, GreyAndPaletteGetTheirPalettes) {
  // One graphic is reused, so each load must set the palette kind afresh.
  qv::TPixelGraphic g;
  LoadFile(g, "libtiff/minisblack-1c-8b.tiff");
  EXPECT_EQ(g.PaletteIdent(), qv::pGray256);
  LoadFile(g, "libtiffpic/depth/flower-minisblack-04.tif");
  EXPECT_EQ(g.PaletteIdent(), qv::pGray16);
  LoadFile(g, "libtiff/miniswhite-1c-1b.tiff");
  EXPECT_EQ(g.PaletteIdent(), qv::pBlackWhite);
  // The ColorMap's 16-bit values divided by 256: entry 1 of jello's map is 65279, 0, 0.
  LoadFile(g, "libtiffpic/jello.tif");
  ASSERT_EQ(g.PaletteCount(), 256);
  // 65279 / 256 is 254.996, which truncates to 254.
  EXPECT_EQ(g.PaletteEntry(1), qv::RGB(254, 0, 0));
}

// With the walk on, loop files must stop instead of revisiting directories, and loading index
// equal to the count must fail, so the count is exact.
TEST_F(TIFFCorpus, PagesAreCountedAndLoopsEndTheWalk) {
  qv::TIFFReadAllPages = true;
  struct Case {
    const char* file;
    int pages;
  } cases[] = {
      {"pillow/tiff/multipage.tiff", 3},
      {"pillow/tiff/multipage_out_of_order.tiff", 3},
      {"pillow/tiff/multipage_single_frame_loop.tiff", 1},
      {"pillow/tiff/multipage_multiple_frame_loop.tiff", 2},
      {"libtiff/test_two_ifds.tif", 2},
      {"libtiff/broken/test_ifd_loop_to_self.tif", 1},
      {"libtiff/broken/test_ifd_loop_to_first.tif", 2},
      {"libtiff/broken/test_ifd_loop_subifd.tif", 5},
      {"pillow/tiff/multipage-lastframe.tif", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qv::TFileInfo info;
    // Index 0 is passed, yet ImageCount covers the whole file.
    ASSERT_TRUE(qv::GetFileInfo(qvtest::CorpusPath(c.file), 0, info));
    EXPECT_EQ(info.Info.ImageCount, c.pages);
    auto bytes = qvtest::ReadFileBytes(qvtest::CorpusPath(c.file));
    EXPECT_EQ(LoadError(bytes, c.pages), "TIFF: Index invalid");
  }
}

TEST_F(TIFFCorpus, EveryPageLoadsByIndex) {
  qv::TIFFReadAllPages = true;
  auto bytes = qvtest::ReadFileBytes(qvtest::CorpusPath("pillow/tiff/multipage.tiff"));
  int sizes[] = {10, 10, 20};
  for (int i = 0; i < 3; ++i) {
    qv::TPixelGraphic g;
    qv::TReadOnlyMemoryStream s(bytes.data(), bytes.size());
    // The "tiff" extension is accepted as well as "tif".
    g.LoadFromStream(s, "tiff", i);
    EXPECT_EQ(g.Width(), sizes[i]);
    EXPECT_EQ(g.Height(), sizes[i]);
  }
  // Without the walk a file has one page.
  qv::TIFFReadAllPages = false;
  EXPECT_EQ(LoadError(bytes, 1), "TIFF: Index invalid");
  qv::TFileInfo info;
  ASSERT_TRUE(qv::GetFileInfo(qvtest::CorpusPath("pillow/tiff/multipage.tiff"), 0, info));
  EXPECT_EQ(info.Info.ImageCount, 1);
}

// SubFormat is byte order, compression and photometric, and details carry a refusal reason, even
// though the file information still reads.
TEST_F(TIFFCorpus, InformationDescribesTheDirectory) {
  struct Case {
    const char* file;
    const char* subFormat;
    const char* details;
    int width, height, bitCount;
    const char* colors;
  } cases[] = {
      {"libtiff/rgb-3c-8b.tiff", "M, Uncompr., RGB", "", 157, 151, 24, "16.7 M"},
      {"libtiff/miniswhite-1c-1b.tiff", "M, Uncompr., WhiteIsZero", "", 157, 151, 1, "2"},
      {"libtiffpic/jello.tif", "M, PackBits, RGB Palette", "", 256, 192, 8, "256"},
      {"libtiffpic/depth/flower-minisblack-04.tif", "M, Uncompr., BlackIsZero", "", 73, 43, 4,
       "16"},
      {"libtiffpic/depth/flower-separated-contig-08.tif", "M, Uncompr., CMYK", "", 73, 43, 32,
       "16.7 M"},
      {"libtiff/32bpp-None.tiff", "I, Uncompr., RGB", "", 162, 20, 32, "16.7 M"},
      {"pillow/tiff/compression.tif", "I, CCITT 1D, WhiteIsZero", "(Unsupported compression)",
       -1, -1, 1, "2"},
      {"libtiff/unsupported/testfax3_bug_513.tiff", "I, Group 3 F., WhiteIsZero",
       "(Unsupported compression)", 32, 2, 1, "2"},
      {"libtiff/unsupported/deflate-last-strip-extra-data.tiff", "I, Deflate, BlackIsZero", "",
       500, 500, 8, "256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    qv::TFileInfo info;
    ASSERT_TRUE(qv::GetFileInfo(qvtest::CorpusPath(c.file), 0, info));
    EXPECT_EQ(info.FormatName, "Tagged Image File Format");
    EXPECT_EQ(info.Info.SubFormat, c.subFormat);
    EXPECT_EQ(info.Info.Details, c.details);
    // A negative width skips the size check for that file.
    if (c.width >= 0) {
      EXPECT_EQ(info.Info.Width, c.width);
      EXPECT_EQ(info.Info.Height, c.height);
    }
    EXPECT_EQ(info.Info.BitCount, c.bitCount);
    EXPECT_EQ(info.Info.Colors, c.colors);
  }
}

// Each file must be refused with its exact message, which names the tag or compression at fault.
TEST_F(TIFFCorpus, UnreadableFilesAreRefusedWithTheirReason) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"libtiff/minisblack-1c-16b.tiff", "TIFF: Invalid SamplesPerPixel"},
      {"libtiffpic/depth/flower-rgb-planar-08.tif", "TIFF: PlanarConfiguration invalid"},
      {"libtiffpic/depth/flower-palette-02.tif", "TIFF: Invalid SamplesPerPixel"},
      {"pillow/tiff/tiff_wrong_bits_per_sample.tiff", "TIFF: Invalid count of SamplesPerPixel"},
      {"pillow/tiff/compression.tif", "TIFF: Unsupported compression CCITT 1D"},
      {"libtiff/unsupported/testfax3_bug_513.tiff", "TIFF: Unsupported compression Group 3 Fax"},
      {"pillow/tiff/crash-74d2a78403a5a59db1fb0a2b8735ac068a75f6e3.tif",
       "TIFF: Unsupported compression Group 4 Fax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(LoadError(qvtest::ReadFileBytes(qvtest::CorpusPath(c.file))), c.message);
  }
}

TEST_F(TIFFCorpus, DeflateWithTrailingDataReads) {
  qv::TPixelGraphic g;
  // Extra bytes after the last strip's Deflate stream must not stop the load.
  LoadFile(g, "libtiff/unsupported/deflate-last-strip-extra-data.tiff");
  EXPECT_EQ(g.Width(), 500);
  EXPECT_EQ(g.BitCount(), 8);
}

TEST_F(TIFFCorpus, HugeDeclaredSizesAreRefused) {
  auto files = qvtest::FilesBelow(qvtest::CorpusPath("image-tiff/fuzz/oom_crash"));
  // An empty list would pass vacuously, so the directory must hold files.
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    SCOPED_TRACE(f);
    qv::TPixelGraphic g;
    // Any std::runtime_error counts, whichever check refuses the declared size.
    EXPECT_THROW(qvtest::LoadBytes(g, qvtest::ReadFileBytes(f), "tif"), std::runtime_error);
  }
}

}  // namespace
