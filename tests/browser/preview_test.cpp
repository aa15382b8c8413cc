// The preview pane: decoded on a worker at the size it is shown, the whole picture only when the
// zoom needs it, and the dimensions text of the file.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "animated_gif.h"
#include "browser/preview/preview_pane.h"
#include "browser_test_env.h"
#include "image/core/pixel_graphic.h"
#include "image/view/pg_image.h"

namespace {

// Colours only every seventh pixel in both directions. The value has x scaled to 0..255 in its low
// byte and y scaled in the next byte. Warnings about colour resolution are ignored so that the
// save goes ahead.
QString Jpeg(const QString& path, int w, int h) {
  qv::TPixelGraphic g;
  g.SetSize(w, h, 3);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7)
      g.SetPixelColor(x, y, qv::TRGB((x * 255 / w) | ((y * 255 / h) << 8)));
  g.SaveColorResWarningAction = qv::pgwaIgnore;
  g.SaveToFile(QFile::encodeName(path).toStdString());
  return path;
}

class PreviewTest : public ::testing::Test {
 protected:
  // The pictures live in a folder under the temporary XDG root, which is removed together with
  // xdg.
  void SetUp() override {
    qvtest::TestApp();
    folder = xdg.root + "/pictures";
    QDir().mkpath(folder);
  }
  qvtest::ScopedXdgHome xdg;
  QString folder;
};

TEST_F(PreviewTest, FittedPictureDecodesReducedAndActualViewDecodesWhole) {
  const QString file = Jpeg(folder + "/big.jpg", 2400, 1600);
  qv::TPreviewPane pane;
  pane.resize(400, 300);
  pane.show();
  pane.SetFitToWindow(true);
  pane.ShowFile(file);
  // ShowFile returns before the worker has decoded anything. ShownFile only changes once the
  // result comes back, so the test has to wait.
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.ShownFile() == file; }));
  EXPECT_EQ(pane.FullSize(), QSize(2400, 1600));
  EXPECT_TRUE(pane.DimensionsText().startsWith(QStringLiteral("2400x1600x")));
  EXPECT_TRUE(pane.DimensionsText().contains(QStringLiteral("JPEG")));
  qv::TPixelGraphic* shown = pane.Image1().CurrentPixelGraphic();
  ASSERT_NE(shown, nullptr);
  EXPECT_LT(shown->Width(), 2400);  // a reduced decode serves a small pane
  EXPECT_FALSE(pane.HasWholePicture());
  // Pixel for pixel needs every pixel: the whole picture is decoded.
  pane.SetFitToWindow(false);
  pane.ZoomPercent(100);
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.HasWholePicture(); }));
  EXPECT_EQ(pane.Image1().CurrentPixelGraphic()->Width(), 2400);
  EXPECT_EQ(pane.Image1().ZoomFactor(), 1.0);
  // The 2400-pixel width is above 1000, which matches ZoomStretchMode giving smMedium in the
  // layout test.
  EXPECT_EQ(pane.Image1().StretchMode(), qv::smMedium);  // wider than 1000 pixels
  EXPECT_EQ(pane.CurrentImage(), file);
}

TEST_F(PreviewTest, SmallZoomOfALargePictureShowsAReducedDecodeAtTheRightScale) {
  const QString file = Jpeg(folder + "/big.jpg", 2400, 1600);
  qv::TPreviewPane pane;
  pane.resize(400, 300);
  pane.show();
  // The zoom is set before the file is shown, so the first decode already uses a quarter of 2400,
  // which is 600.
  pane.ZoomPercent(25);
  pane.ShowFile(file);
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.ShownFile() == file; }));
  qv::TPixelGraphic* shown = pane.Image1().CurrentPixelGraphic();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Width(), 600);  // a quarter-scale decode
  // It shows at the size the whole picture would at 25 %.
  EXPECT_EQ(pane.Image1().PicBox().Width(), 600);
}

// Five requests arrive back to back. Shown is emitted only for the last, so every earlier decode
// is superseded without ever reaching the pane.
TEST_F(PreviewTest, QuickSelectionChangesShowOnlyTheLastFile) {
  QStringList files;
  for (int i = 0; i < 5; ++i) files << Jpeg(folder + QStringLiteral("/p%1.jpg").arg(i), 64 + i, 48);
  qv::TPreviewPane pane;
  pane.resize(300, 200);
  pane.show();
  QStringList shown;
  QObject::connect(&pane, &qv::TPreviewPane::Shown,
                   [&shown](const QString& path, const QString&) { shown << path; });
  for (const QString& f : files) pane.ShowFile(f);
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.ShownFile() == files.last(); }));
  EXPECT_EQ(shown, QStringList{files.last()});
  // The last file is 64 + 4 = 68 pixels wide, which shows the reported size belongs to the last
  // request.
  EXPECT_EQ(pane.FullSize(), QSize(68, 48));
}

// An unreadable file and a FIFO both end with Shown carrying an empty path. The shorter wait on
// the FIFO checks that opening it does not block the worker.
TEST_F(PreviewTest, BrokenFileAndFifoLeaveThePreviewEmpty) {
  const QString broken = folder + "/broken.jpg";
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xD8\xFF\xE0 not a jpeg");
  f.close();
  qv::TPreviewPane pane;
  pane.resize(300, 200);
  pane.show();
  int shownEmpty = 0;
  QObject::connect(
      &pane, &qv::TPreviewPane::Shown,
      [&shownEmpty](const QString& path, const QString&) { shownEmpty += path.isEmpty() ? 1 : 0; });
  pane.ShowFile(broken);
  ASSERT_TRUE(qvtest::WaitFor([&] { return shownEmpty == 1; }));
  EXPECT_FALSE(pane.HasImage());
  EXPECT_TRUE(pane.DimensionsText().isEmpty());
  const QString fifo = folder + "/x.jpg";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  pane.ShowFile(fifo);
  ASSERT_TRUE(qvtest::WaitFor([&] { return shownEmpty == 2; }, 5000));
  EXPECT_FALSE(pane.HasImage());
}

// An animated GIF plays in the pane, keeps its zoom, pauses while the pane is hidden, and a
// new selection stops it before its frames can cover the new picture.
TEST_F(PreviewTest, AnimatedGifPlaysUntilAnotherFileIsSelected) {
  const QString gif = folder + "/two.gif";
  qvtest::WriteFileBytes(QFile::encodeName(gif).toStdString(), [] {
    std::string b = qvtest::AnimatedGif({0, 1}, 3, 0);
    return std::vector<uint8_t>(b.begin(), b.end());
  }());
  qv::TPreviewPane pane;
  pane.resize(300, 200);
  pane.show();
  pane.ZoomPercent(400);
  pane.ShowFile(gif);
  auto colour = [&] {
    qv::TPixelGraphic* g = pane.Image1().CurrentPixelGraphic();
    // Samples pixel (0,0) of the frame on show. When there is no picture yet, it returns a fixed
    // value so the waits below keep polling.
    return g ? g->GetPixelColor(0, 0) : qv::TRGB(1);
  };
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.Player().Playing(); }));
  // Seeing pixel (0,0) take both colours in turn shows that the frames really advance.
  ASSERT_TRUE(qvtest::WaitFor([&] { return colour() == qv::RGB(0, 0, 255); }));
  ASSERT_TRUE(qvtest::WaitFor([&] { return colour() == qv::RGB(255, 0, 0); }));
  // The 400 % zoom set before ShowFile also applies to the animated frames.
  EXPECT_EQ(pane.Image1().ZoomFactor(), 4.0);
  EXPECT_EQ(pane.DimensionsText().left(4), QStringLiteral("2x1x"));
  // Hiding pauses the player at once and showing resumes it, with no event processing in between.
  pane.hide();
  EXPECT_FALSE(pane.Player().Playing());
  pane.show();
  EXPECT_TRUE(pane.Player().Playing());

  const QString still = Jpeg(folder + "/still.jpg", 40, 30);
  // The player stops inside ShowFile itself, before the still picture has been decoded.
  pane.ShowFile(still);
  EXPECT_FALSE(pane.Player().Animated());
  ASSERT_TRUE(qvtest::WaitFor([&] { return pane.ShownFile() == still; }));
  // Extra event processing gives any frame timer still pending a chance to fire. The still picture
  // must remain on show afterwards.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(pane.Image1().CurrentPixelGraphic()->Width(), 40);
  EXPECT_FALSE(pane.Player().Animated());
}

}  // namespace
