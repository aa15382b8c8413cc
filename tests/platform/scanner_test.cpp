/*
 * Runs TScanner, TSaneDevice and ReadScan against SANE's test backend, configured through a
 * private SANE_CONFIG_DIR. SetUp rewrites dll.conf and test.conf before each test, and Configure
 * replaces single settings. Scan builds a fresh TScanner for each acquisition so the files written
 * last take effect, and the pixel helpers compare results. ApplyViewerLayout, source selection,
 * status messages and the image size limit are covered as well.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/core/pixel_graphic.h"
#include "platform/sane_device.h"
#include "platform/scan_reader.h"
#include "platform/scanner.h"
#include "platform_test_env.h"

using namespace qv;

namespace {

// SANE reads its configuration from a private folder naming only its "test" backend, so
// no real scanner, network scanner or system setting takes part. SANE looks the folder up
// once per process, so every test rewrites the files of the same folder.
class ScannerTest : public ::testing::Test {
 protected:
  // Rewrites the default files so settings from an earlier test do not carry over.
  void SetUp() override { Configure({}); }

  // The static lambda runs once per process and sets SANE_CONFIG_DIR before any SANE call; the
  // variable is never restored.
  static const QString& ConfigFolder() {
    static const QString dir = [] {
      QString d = QString::fromStdString(qvtest::TempDir());
      ::setenv("SANE_CONFIG_DIR", d.toLocal8Bit().constData(), 1);
      return d;
    }();
    return dir;
  }

  // Later settings of the same name replace the defaults.
  void Configure(const QStringList& testSettings, bool withBackend = true) {
    const QString& dir = ConfigFolder();
    Write(dir + "/dll.conf", withBackend ? "test\n" : "# no backends\n");
    // number_of_devices 2 gives the sources test:0 and test:1, and br_x and br_y set an 80 by 100
    // mm area. The tests expect images at 25 dpi, not at this resolution.
    QStringList settings{"number_of_devices 2", "mode Color", "depth 8", "resolution 50",
                         "test-picture \"Solid white\"", "br_x 80.0", "br_y 100.0"};
    for (const QString& setting : testSettings) {
      QString name = setting.section(' ', 0, 0);
      settings.erase(std::remove_if(settings.begin(), settings.end(),
                                    [&](const QString& s) { return s.section(' ', 0, 0) == name; }),
                     settings.end());
      settings << setting;
    }
    Write(dir + "/test.conf", settings.join('\n').toUtf8() + '\n');
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Scans with a fresh SANE session, so the configuration written last applies.
  TScanStatus Scan(TPixelGraphic& g, const std::function<void(TScanFrame&)>& layout = {}) {
    TScanner scanner;
    scanner.OnLayout = layout;
    return scanner.Acquire(g);
  }
  static bool AllPixels(TPixelGraphic& g, TRGB colour) {
    for (int y = 0; y < g.Height(); ++y)
      for (int x = 0; x < g.Width(); ++x)
        if (g.GetPixelColor(x, y) != colour) return false;
    return true;
  }
  // Compares Width()*3 bytes per row, so both images must be 24-bit.
  static bool SamePixels(TPixelGraphic& a, TPixelGraphic& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      if (std::memcmp(a.ScanLine(y), b.ScanLine(y), size_t(a.Width()) * 3) != 0) return false;
    return true;
  }

  qvtest::ScopedXdgHome home;
};

// Left and top are kept, right loses its fraction, and bottom becomes a third cut to a whole
// number: 100.5 gives 33, 297.0 gives 99 and 2.9 gives 0.
TEST(ScanLayoutTest, RightLosesItsFractionAndBottomBecomesAThird) {
  struct Case {
    TScanFrame in, out;
  } cases[] = {{{0, 0, 80.75, 100.5}, {0, 0, 80, 33}},
               {{1.5, 2.25, 215.9, 297.0}, {1.5, 2.25, 215, 99}},
               {{0, 0, 2, 2.9}, {0, 0, 2, 0}}};
  for (Case& c : cases) {
    ApplyViewerLayout(c.in);
    EXPECT_EQ(c.in.left, c.out.left);
    EXPECT_EQ(c.in.top, c.out.top);
    EXPECT_EQ(c.in.right, c.out.right);
    EXPECT_EQ(c.in.bottom, c.out.bottom);
  }
}

// An unknown name is refused and leaves the current source as it was.
TEST_F(ScannerTest, ListsAndSelectsSources) {
  TScanner scanner;
  ASSERT_TRUE(scanner.SourceManagerAvailable());
  QList<TScanSource> sources = scanner.Sources();
  ASSERT_EQ(sources.size(), 2);
  EXPECT_EQ(sources[0].name, "test:0");
  EXPECT_EQ(sources[1].name, "test:1");
  EXPECT_FALSE(sources[0].vendor.isEmpty());
  EXPECT_EQ(scanner.CurrentSource(), "test:0");
  EXPECT_TRUE(scanner.SelectSource("test:1"));
  EXPECT_EQ(scanner.CurrentSource(), "test:1");
  EXPECT_FALSE(scanner.SelectSource("epson:libusb:001"));
  EXPECT_EQ(scanner.CurrentSource(), "test:1");
}

// 80 mm at 25 dpi is int(78.7) = 78 pixels and 100 mm is int(98.4) = 98 rows. Progress starts and
// ends once and steps from 0 by one per row, with max equal to the height.
TEST_F(ScannerTest, AcquiresAnRgbImageAtTwentyFiveDotsPerInchWithProgress) {
  TPixelGraphic g;
  int starts = 0, ends = 0, steps = 0, lastStep = -1, max = -1;
  g.OnProgressStart = [&](void*) { ++starts; };
  g.OnProgressEnd = [&](void*) { ++ends; };
  g.OnProgress = [&](void*, int32_t step, int32_t m, bool&) {
    EXPECT_EQ(step, lastStep + 1);
    lastStep = step;
    max = m;
    ++steps;
  };
  ASSERT_EQ(Scan(g), TScanStatus::ssAcquired);
  // 80 x 100 mm at 25 dpi.
  EXPECT_EQ(g.Width(), int(80 / 25.4 * 25));
  EXPECT_EQ(g.Height(), int(100 / 25.4 * 25));
  EXPECT_EQ(g.BitCount(), 24);
  EXPECT_TRUE(AllPixels(g, 0xFFFFFF));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(steps, g.Height());
  EXPECT_EQ(max, g.Height());
}

// The layout callback sees the configured 80 by 100 area. After ApplyViewerLayout the height is
// int(33/25.4*25) = 32 rows.
TEST_F(ScannerTest, TheLayoutRequestChangesTheScanArea) {
  TPixelGraphic g;
  TScanFrame seen;
  ASSERT_EQ(Scan(g, [&](TScanFrame& f) {
              seen = f;
              ApplyViewerLayout(f);
            }),
            TScanStatus::ssAcquired);
  EXPECT_EQ(seen.right, 80.0);
  EXPECT_EQ(seen.bottom, 100.0);
  EXPECT_EQ(g.Width(), int(80 / 25.4 * 25));
  EXPECT_EQ(g.Height(), int(33 / 25.4 * 25));
}

// One picture through the single-frame and the three-pass layout comes out the same.
TEST_F(ScannerTest, ThreePassScansGiveTheSamePictureAsOnePass) {
  Configure({"test-picture \"Color pattern\""});
  TPixelGraphic reference, threePass;
  ASSERT_EQ(Scan(reference), TScanStatus::ssAcquired);
  // The pattern must not be uniform, or the comparison below would prove nothing.
  EXPECT_FALSE(AllPixels(reference, reference.GetPixelColor(0, 0)));
  Configure({"test-picture \"Color pattern\"", "three-pass true"});
  ASSERT_EQ(Scan(threePass), TScanStatus::ssAcquired);
  EXPECT_TRUE(SamePixels(threePass, reference));
}

// Covers 16-bit samples, a driver that gives no row count (hand-scanner) and 1-bit line art, each
// in a known solid colour.
TEST_F(ScannerTest, SixteenBitAndUnknownLengthScansArrive) {
  struct Case {
    QStringList settings;
    TRGB colour;
  } cases[] = {{{"depth 16"}, 0xFFFFFF},
               {{"depth 16", "test-picture \"Solid black\""}, 0x000000},
               {{"hand-scanner true"}, 0xFFFFFF},  // the driver does not say how many rows come
               {{"depth 1", "test-picture \"Solid black\""}, 0x000000}};
  for (const Case& c : cases) {
    Configure(c.settings);
    TPixelGraphic g;
    ASSERT_EQ(Scan(g), TScanStatus::ssAcquired) << c.settings.join(", ").toStdString();
    EXPECT_GT(g.Height(), 0);
    EXPECT_TRUE(AllPixels(g, c.colour)) << c.settings.join(", ").toStdString();
  }
}

// Drives the device directly: it accepts Gray mode and 25 dpi but refuses an unknown mode and an
// unknown option, and grey or line-art frames still read back as black RGB.
TEST_F(ScannerTest, GreyAndLineArtFramesBecomeRgb) {
  for (int depth : {8, 1}) {
    Configure({"test-picture \"Solid black\"", depth == 1 ? "depth 1" : "depth 8"});
    TScanner scanner;
    SANE_Status status;
    std::unique_ptr<TSaneDevice> device = TSaneDevice::Open("test:0", &status);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->SetString("mode", "Gray"));
    ASSERT_TRUE(device->SetNumber("resolution", 25));
    EXPECT_EQ(device->Number("resolution"), 25.0);
    EXPECT_FALSE(device->SetString("mode", "Infrared"));
    EXPECT_FALSE(device->SetNumber("no-such-option", 1));
    TPixelGraphic g;
    TScanImage image;
    ASSERT_EQ(ReadScan(TSaneCalls::Of(device->Handle()), g, image), TScanStatus::ssAcquired) << depth;
    image.CopyTo(g);
    EXPECT_EQ(g.Width(), int(80 / 25.4 * 25));
    EXPECT_TRUE(AllPixels(g, 0x000000)) << depth;
  }
}

// The image is set to 3x2 beforehand, so the check after the cancel shows a canceled scan keeps
// the old image.
TEST_F(ScannerTest, AnAbortCancelsTheScanAndLeavesTheImage) {
  // A picture larger than a pipe holds, so the driver's reader is waiting to write when
  // the scan is cancelled, as with a real scanner.
  Configure({"br_x 200.0", "br_y 200.0"});
  TPixelGraphic g;
  g.SetSize(3, 2, 3);
  int ends = 0;
  g.OnProgress = [](void*, int32_t step, int32_t, bool& abort) { abort = step == 5; };
  g.OnProgressEnd = [&](void*) { ++ends; };
  TScanStatus status = Scan(g);
  EXPECT_EQ(status, TScanStatus::ssCanceled);
  EXPECT_EQ(TScanner::MessageOf(status), "Capture canceled by the user");
  EXPECT_EQ(TScanner::MessageOf(TScanStatus::ssFailed), "Error reading from TWAIN device");
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(g.Width(), 3);
  EXPECT_EQ(g.Height(), 2);
}

// Destroying a second TScanner must not end the session the first one still uses.
TEST_F(ScannerTest, ASecondScannerObjectLeavesTheSessionRunning) {
  TScanner scanner;
  { TScanner menuCheck; EXPECT_TRUE(menuCheck.SourceManagerAvailable()); }
  TPixelGraphic g;
  EXPECT_EQ(scanner.Acquire(g), TScanStatus::ssAcquired);
  EXPECT_TRUE(AllPixels(g, 0xFFFFFF));
}

// With no backend listed, there are no sources and Acquire reports ssNoSourceManager.
TEST_F(ScannerTest, NoSourceManagerWhenSaneFindsNothing) {
  Configure({}, false);
  TScanner scanner;
  EXPECT_FALSE(scanner.SourceManagerAvailable());
  EXPECT_TRUE(scanner.Sources().isEmpty());
  TPixelGraphic g;
  TScanStatus status = scanner.Acquire(g);
  EXPECT_EQ(status, TScanStatus::ssNoSourceManager);
  EXPECT_EQ(TScanner::MessageOf(status), "No scanner source manager is available");
}

// The default scan of 78 by 98 pixels is far above 1000 bytes, so it fails while g stays empty.
// The limit is restored before the emptiness check.
TEST_F(ScannerTest, AnImageAboveTheSizeLimitFailsBeforeItIsAllocated) {
  uint64_t limit = MaxImageBytes;
  MaxImageBytes = 1000;
  TPixelGraphic g;
  EXPECT_EQ(Scan(g), TScanStatus::ssFailed);
  MaxImageBytes = limit;
  EXPECT_TRUE(g.Empty());
}

}  // namespace
