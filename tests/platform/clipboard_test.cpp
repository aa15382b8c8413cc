/*
 * Tests moving graphics to and from clipboard data. MimeDataFromGraphic offers a PNG and a BMP
 * form. GraphicFromMimeData reads those, or any image Qt can decode, and throws
 * EPGUnknownClipboardFormat when it finds none or cannot read the one offered. The desktop-level
 * copy, paste, clear and has-bitmap calls, and TClipboardWatcher's notices, run against the
 * application's real clipboard. The fixture builds patterned graphics of every depth and compares
 * them colour by colour.
 */
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

#include "image/core/exceptions.h"
#include "image/core/pixel_graphic.h"
#include "platform/clipboard.h"
#include "platform/qimage_bridge.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { qvtest::TestApp(); }

  // A graphic of the given depth with a palette where it needs one and a pattern.
  static void Make(TPixelGraphic& g, int bitCountNum, int w = 21, int h = 9) {
    g.SetSize(w, h, bitCountNum);
    int colours = PaletteCapacity(bitCountNum);
    if (colours > 0) {
      g.SetPaletteCount(colours);
      for (int i = 0; i < colours; ++i)
        g.SetPaletteEntry(i, TRGB((i * 37) & 0xFF) | TRGB((i * 91) & 0xFF) << 8 | TRGB(i & 0xFF) << 16);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.SetPixel(x, y, uint32_t((x * 7 + y * 3) % colours));
    } else {
      qvtest::FillPattern(g, 3);
    }
  }

  // Compares resolved colours, not indices, so two graphics with differently ordered palettes
  // still match. An ASSERT failure here returns from this helper only.
  static void ExpectSame(TPixelGraphic& a, TPixelGraphic& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << x << "," << y;
  }

  static QByteArray Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
  }

  // Reads a little-endian 32-bit value at a byte offset; bytes 36 00 00 00 give 54. The top byte
  // is widened to uint32_t before the 24-bit shift, so a high bit does not go through a signed
  // int.
  static uint32_t U32At(const QByteArray& b, int at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
  }
};

TEST_F(ClipboardTest, EveryDepthRoundTripsExactlyThroughTheBmpForm) {
  for (int depth = 0; depth <= 3; ++depth) {
    SCOPED_TRACE(depth);
    TPixelGraphic source, back;
    Make(source, depth);
    std::unique_ptr<QMimeData> data(MimeDataFromGraphic(source));
    EXPECT_TRUE(data->hasFormat("image/png"));
    EXPECT_TRUE(data->hasFormat("image/bmp"));
    EXPECT_TRUE(data->hasImage());
    EXPECT_TRUE(MimeDataHasBitmap(data.get()));
    GraphicFromMimeData(data.get(), back);
    // An equal bit count shows the reader kept the depth instead of widening it.
    EXPECT_EQ(back.BitCount(), source.BitCount());
    ExpectSame(source, back);
  }
}

TEST_F(ClipboardTest, TheBmpFormIsAFileHeaderBeforeThePackedBitmap) {
  TPixelGraphic g;
  Make(g, 2, 5, 3);
  std::unique_ptr<QMimeData> data(MimeDataFromGraphic(g));
  QByteArray bmp = data->data("image/bmp");
  uint32_t format = 0;
  std::vector<uint8_t> dib = g.SaveToClipboardFormat(format);
  ASSERT_TRUE(bmp.startsWith("BM"));
  // Offset 2 of a BMP file holds the whole file's size.
  EXPECT_EQ(U32At(bmp, 2), uint32_t(bmp.size()));
  // Offset 10 holds where the pixels start: a 14-byte file header, a 40-byte info header and 256
  // four-byte palette entries give 1078.
  EXPECT_EQ(U32At(bmp, 10), 14u + 40u + 4u * 256u);
  // Everything after the 14-byte file header must equal the packed bitmap the graphic writes
  // itself.
  EXPECT_EQ(bmp.mid(14), QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
  // Other programs read the same picture from it and from the PNG.
  for (const char* type : {"image/bmp", "image/png"}) {
    QImage other = QImage::fromData(data->data(type));
    ASSERT_FALSE(other.isNull()) << type;
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x) {
        TRGB c = g.GetPixelColor(x, y);
        // TRGB's low byte is red and its third byte blue, so the channels swap when building a Qt
        // colour.
        ASSERT_EQ(other.pixel(x, y), qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) << type;
      }
  }
}

TEST_F(ClipboardTest, ImagesFromOtherProgramsArrive) {
  QImage colour(6, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) colour.setPixel(x, y, qRgb(x * 40, y * 60, 200));
  // Threshold dithering makes the indexed and mono conversions deterministic.
  QImage indexed = colour.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  QImage mono = colour.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  struct Case {
    const char* type;
    QImage image;
    const char* encoding;
    int bitCount;
  } cases[] = {{"image/png", colour, "PNG", 24}, {"image/png", indexed, "PNG", 8},
               {"image/png", mono, "PNG", 1},    {"image/jpeg", colour, "JPEG", 24},
               {"image/bmp", colour, "BMP", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.encoding + " " + std::to_string(c.bitCount));
    QMimeData data;
    data.setData(c.type, Encode(c.image, c.encoding));
    ASSERT_TRUE(MimeDataHasBitmap(&data));
    TPixelGraphic g;
    GraphicFromMimeData(&data, g);
    // The expected pixels come from Qt's own decode of the same bytes, so lossy JPEG is compared
    // with its decoded colours rather than the source's.
    QImage expected = QImage::fromData(data.data(c.type));
    EXPECT_EQ(g.BitCount(), c.bitCount);
    ASSERT_EQ(g.Width(), 6);
    ASSERT_EQ(g.Height(), 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        TRGB t = g.GetPixelColor(x, y);
        ASSERT_EQ(qRgb(t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF), expected.pixel(x, y));
      }
  }
}

TEST_F(ClipboardTest, TransparencyLandsOnWhite) {
  QImage image(2, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(0, 0, 0, 0));
  image.setPixel(1, 0, qRgba(255, 0, 0, 255));
  QMimeData data;
  data.setImageData(image);
  TPixelGraphic g;
  GraphicFromMimeData(&data, g);
  EXPECT_EQ(g.BitCount(), 24);
  // The fully transparent pixel lands on white; the opaque red one stays 0x0000FF.
  EXPECT_EQ(g.GetPixelColor(0, 0), 0xFFFFFFu);
  EXPECT_EQ(g.GetPixelColor(1, 0), 0x0000FFu);
}

TEST_F(ClipboardTest, APackedBitmapWithoutFileHeaderIsReadByTheLibrary) {
  TPixelGraphic source, back;
  Make(source, 1);
  uint32_t format = 0;
  std::vector<uint8_t> dib = source.SaveToClipboardFormat(format);
  QMimeData data;
  data.setData("image/bmp", QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
  GraphicFromMimeData(&data, back);
  // Depth index 1 reads back as a 4-bit graphic.
  EXPECT_EQ(back.BitCount(), 4);
  ExpectSame(source, back);
}

TEST_F(ClipboardTest, NoImageOrABrokenOneIsAClearError) {
  QMimeData text;
  text.setText("just words");
  EXPECT_FALSE(MimeDataHasBitmap(&text));
  // A null pointer counts as no bitmap rather than failing.
  EXPECT_FALSE(MimeDataHasBitmap(nullptr));
  TPixelGraphic g;
  try {
    GraphicFromMimeData(&text, g);
    FAIL() << "no exception";
  } catch (const EPGUnknownClipboardFormat& e) {
    EXPECT_STREQ(e.what(), "Unknown clipboard format");
  }
  // Broken inputs: a bare signature, a signature with an oversized length and filler, all zeros,
  // and four bytes alone.
  for (const QByteArray& junk : {QByteArray("BM"), QByteArray("BM\xff\xff\xff\x7f" + QByteArray(40, '\xff')),
                                 QByteArray(64, '\0'), QByteArray("\x28\0\0\0", 4)}) {
    QMimeData broken;
    broken.setData("image/bmp", junk);
    // Only the offered format is checked here, so broken bytes still count as a bitmap; reading
    // them is what fails.
    EXPECT_TRUE(MimeDataHasBitmap(&broken));
    EXPECT_THROW(GraphicFromMimeData(&broken, g), EPGUnknownClipboardFormat);
  }
}

TEST_F(ClipboardTest, TheDesktopClipboardCarriesImagesAndAnnouncesChanges) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  TClipboardWatcher watcher;
  std::vector<bool> notices;
  QObject::connect(&watcher, &TClipboardWatcher::BitmapAvailable, [&](bool has) { notices.push_back(has); });

  TPixelGraphic source, back;
  Make(source, 3);
  CopyGraphicToClipboard(source);
  EXPECT_TRUE(ClipboardHasBitmap());
  PasteGraphicFromClipboard(back);
  ExpectSame(source, back);

  clipboard->setText("words");  // another program replaces the image
  EXPECT_FALSE(ClipboardHasBitmap());
  EXPECT_THROW(PasteGraphicFromClipboard(back), EPGUnknownClipboardFormat);
  // Clearing only removes an image, so the text set just before stays.
  EXPECT_FALSE(ClearClipboardBitmap());  // text is not ours to clear
  EXPECT_EQ(clipboard->text(), "words");

  CopyGraphicToClipboard(source);
  EXPECT_TRUE(ClearClipboardBitmap());
  EXPECT_FALSE(ClipboardHasBitmap());
  // One notice per change: the copy, the text, the second copy and the clear.
  EXPECT_EQ(notices, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ClipboardTest, HugeImagesAreRefusedBeforeAllocating) {
  uint64_t limit = MaxImageBytes;
  // MaxImageBytes is a global limit; it is lowered far below 100x100 pixels' worth. EXPECT_THROW
  // does not end the test, so the restore below always runs.
  MaxImageBytes = 1000;
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::red);
  TPixelGraphic g;
  EXPECT_THROW(GraphicFromImage(image, g), EPGInvalidSize);
  MaxImageBytes = limit;
}

}  // namespace
