// The display copy: when one is built, its resolution and size, the worker thread's
// cancel-and-wait, stale results, and the bounded copy of a far zoomed-in view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

#include "test_support.h"

#include "view_test_support.h"

using namespace qv;

namespace {

// Runs the event loop until the condition holds (or a generous limit passes).
bool WaitFor(const std::function<bool()>& condition) {
  QElapsedTimer t;
  t.start();
  while (!condition() && t.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  return condition();
}

class DisplayCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    view = std::make_unique<TPGImage>();
    view->SetBorderStyle(bsNone);
    view->resize(300, 200);
    view->SetDisplayDepth(32);
  }
  std::unique_ptr<TPGImage> view;
};

TEST_F(DisplayCopyTest, FastStretchOnTrueColourNeedsNoCopy) {
  view->AdoptPixelGraphic(qvtest::Gradient(50, 50));
  view->SetStretch(sZoomKAR);
  view->SetZoomFactor(3);
  EXPECT_FALSE(view->UpdatePaintPixelGraphic());
  EXPECT_EQ(view->PaintPixelGraphic(), nullptr);
}

TEST_F(DisplayCopyTest, SynchronousCopyIsBuiltInTheFirstPaintAtThePicBoxSize) {
  view->SetUseThread(false);
  view->SetStretchMode(smMedium);
  view->SetStretch(sZoomKAR);
  view->SetZoomFactor(2);
  view->AdoptPixelGraphic(qvtest::Gradient(50, 40));
  QImage img = qvtest::Grab(*view);
  TPixelGraphic* copy = view->PaintPixelGraphic();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Width(), 100);
  EXPECT_EQ(copy->Height(), 80);
  EXPECT_EQ(copy->BitCountNum(), 3);
  // Resizing the control changes nothing here (zoom is fixed); a new zoom needs a new copy.
  view->SetZoomFactor(3);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_EQ(view->PaintPixelGraphic()->Width(), 150);
}

TEST_F(DisplayCopyTest, LowColourDisplaysGetReducedCopies) {
  view->SetUseThread(false);
  view->AdoptPixelGraphic(qvtest::Gradient(30, 20));
  view->SetDisplayDepth(8);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_EQ(view->PaintPixelGraphic()->BitCountNum(), 2);
  EXPECT_LE(view->PaintPixelGraphic()->PaletteCount(), 252);
  EXPECT_EQ(view->PaintPixelGraphic()->Width(), 30);  // fast stretch: the image's own size
  view->SetDisplayDepth(4);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_EQ(view->PaintPixelGraphic()->BitCountNum(), 1);
  EXPECT_EQ(view->PaintPixelGraphic()->PaletteIdent(), pSys16);
}

TEST_F(DisplayCopyTest, WorkerDeliversOnTheGuiThread) {
  view->SetStretchMode(smPrecise);
  view->SetStretch(sAlwaysKAR);
  view->AdoptPixelGraphic(qvtest::Gradient(600, 400));
  EXPECT_TRUE(view->UpdatePaintPixelGraphic());  // starts the worker
  ASSERT_TRUE(WaitFor([&] { return view->PaintPixelGraphic() != nullptr; }));
  EXPECT_EQ(view->PaintPixelGraphic()->Width(), view->PicBox().Width());
  EXPECT_FALSE(view->PaintPixelGraphicDirty());
}

TEST_F(DisplayCopyTest, CancelAndWaitDropsTheResultAndANewImageGetsItsOwn) {
  view->SetStretchMode(smPrecise);
  view->SetStretch(sAlwaysKAR);
  view->AdoptPixelGraphic(qvtest::Gradient(2000, 1500));
  view->UpdatePaintPixelGraphic();
  // Reading the image for a caller cancels the worker and waits for it.
  TPixelGraphic* shown = view->PixelGraphic();
  ASSERT_NE(shown, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->PaintPixelGraphic(), nullptr);
  // A result already queued for an old image never lands on the new one.
  view->UpdatePaintPixelGraphic();
  view->AdoptPixelGraphic(qvtest::Gradient(100, 300));
  view->UpdatePaintPixelGraphic();
  ASSERT_TRUE(WaitFor([&] { return view->PaintPixelGraphic() != nullptr; }));
  EXPECT_EQ(view->PaintPixelGraphic()->Height(), view->PicBox().Height());
  EXPECT_EQ(view->PicBox().Height(), 200);
  EXPECT_EQ(view->PicBox().Width(), 66);
}

TEST_F(DisplayCopyTest, DestroyingTheViewWhileTheWorkerRunsIsSafe) {
  view->SetStretchMode(smPrecise);
  view->SetStretch(sAlwaysKAR);
  view->AdoptPixelGraphic(qvtest::Gradient(3000, 2000));
  view->UpdatePaintPixelGraphic();
  view.reset();
  QCoreApplication::processEvents();  // any queued result finds no view and is freed
  SUCCEED();
}

TEST_F(DisplayCopyTest, FarZoomedCopyCoversOnlyTheVisibleArea) {
  view->SetUseThread(false);
  view->SetStretchMode(smMedium);
  view->SetStretch(sZoomKAR);
  view->AdoptPixelGraphic(qvtest::Gradient(1000, 800));
  view->SetZoomFactor(8);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  QRect part = view->PaintCopyRect();
  EXPECT_LE(part.width(), view->ClientWidth() + 512);
  EXPECT_LE(part.height(), view->ClientHeight() + 512);
  EXPECT_EQ(view->PaintPixelGraphic()->Width(), part.width());
  // Scrolling beyond it builds a copy for the new place.
  view->HorzScrollBar().SetPosition(4000);
  qvtest::Grab(*view);
  EXPECT_GE(view->PaintCopyRect().right(), 4000 + view->ClientWidth() - 1);
  EXPECT_LE(view->PaintCopyRect().left(), 4000);
}

}  // namespace

namespace {

double MeanDifference(TPixelGraphic& a, TPixelGraphic& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      TRGB p = a.GetPixel(x, y), q = b.GetPixel(x, y);
      sum += std::abs(int(GetRValue(p)) - int(GetRValue(q))) + std::abs(int(GetGValue(p)) - int(GetGValue(q))) +
             std::abs(int(GetBValue(p)) - int(GetBValue(q)));
    }
  return sum / (3.0 * a.Width() * a.Height());
}

TEST_F(DisplayCopyTest, FittedPhotoCopyComesFromAReducedDecodeOfTheUnchangedFile) {
  std::string dir = qvtest::TempDir(), file = dir + "/photo.jpg";
  auto photo = qvtest::Gradient(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) photo->SetPixel(x, y, RGB(x / 4, y / 3, (x + y) / 6));
  photo->SaveToFile(file);
  view->SetUseThread(false);
  view->SetStretchMode(smMedium);
  view->SetStretch(sAlwaysKAR);
  view->LoadFromFile(file);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  TPixelGraphic& copy = *view->PaintPixelGraphic();
  ASSERT_EQ(copy.Width(), view->PicBox().Width());
  TPixelGraphic direct;
  direct.SetSize(copy.Width(), copy.Height(), 3);
  direct.StretchMode = smMedium;
  direct.StretchFrom(*view->PixelGraphic());
  EXPECT_LT(MeanDifference(copy, direct), 3.0);  // the same picture, decoded smaller

  // Proof that the copy is decoded from the file: swap in a white picture of the same size,
  // keeping the time stamp, and the next copy is white although the shown image is not.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  TPixelGraphic white;
  white.BackgroundPixel = 0xFFFFFF;
  white.SetSize(800, 600, 3);
  white.SaveToFile(dir + "/white.jpg");
  auto whiteBytes = qvtest::ReadFileBytes(dir + "/white.jpg");
  whiteBytes.resize(static_cast<size_t>(before.st_size), 0);  // same size: JPEG ignores the tail
  qvtest::WriteFileBytes(file, whiteBytes);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  view->SetRGBWeighting(false);  // a display setting changed: a new copy is built
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_GT(GetRValue(view->PaintPixelGraphic()->GetPixel(5, 5)), 240u);

  // A file whose time stamp changed is not trusted: the copy comes from the image.
  qvtest::WriteFileBytes(file, whiteBytes);
  view->SetRGBWeighting(true);
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_LT(GetRValue(view->PaintPixelGraphic()->GetPixel(5, 5)), 20u);

  // Once the image is edited, the file no longer stands for it either.
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
  view->PixelGraphic()->BackgroundPixel = RGB(0, 0, 255);
  view->PixelGraphic()->Clear();
  qvtest::Grab(*view);
  ASSERT_NE(view->PaintPixelGraphic(), nullptr);
  EXPECT_EQ(view->PaintPixelGraphic()->GetPixel(10, 10), RGB(0, 0, 255));
}

}  // namespace

namespace {

TEST_F(DisplayCopyTest, ThreadedOpenUsesTheReducedDecodeStartedDuringTheLoad) {
  std::string file = qvtest::TempDir() + "/photo.jpg";
  auto photo = qvtest::Gradient(900, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 900; ++x) photo->SetPixel(x, y, RGB(x / 4, y / 3, (x + y) / 6));
  photo->SaveToFile(file);
  view->SetStretchMode(smMedium);
  view->SetStretch(sAlwaysKAR);
  view->LoadFromFile(file);  // starts the reduced decode beside the full one
  qvtest::Grab(*view);
  ASSERT_TRUE(WaitFor([&] { return view->PaintPixelGraphic() != nullptr; }));
  TPixelGraphic& copy = *view->PaintPixelGraphic();
  ASSERT_EQ(copy.Width(), view->PicBox().Width());
  ASSERT_EQ(copy.Height(), view->PicBox().Height());
  TPixelGraphic direct;
  direct.SetSize(copy.Width(), copy.Height(), 3);
  direct.StretchMode = smMedium;
  direct.StretchFrom(*view->PixelGraphic());
  EXPECT_LT(MeanDifference(copy, direct), 3.0);
}

}  // namespace

namespace {

// A display copy made ahead for the view's size (a picture decoded ahead of a step through a
// folder) is painted as it is; one made for another size gives way to a copy of the right
// size; a file that is not a JPEG gets none.
TEST_F(DisplayCopyTest, FittedCopyMadeAheadIsPaintedAsItIs) {
  std::string dir = qvtest::TempDir(), file = dir + "/photo.jpg";
  auto photo = qvtest::Gradient(900, 600);
  photo->SaveToFile(file);
  view->SetStretchMode(smMedium);
  view->SetStretch(sAlwaysKAR);
  auto ahead = view->FittedCopyOf(file);
  ASSERT_TRUE(ahead.valid());
  const TReducedPicture& made = ahead.get();
  ASSERT_NE(made.Fitted, nullptr);
  // Marked, so the paint shows whether it came from here or was made again.
  made.Fitted->BackgroundPixel = RGB(0, 255, 0);
  made.Fitted->Clear();
  auto full = std::make_unique<TPixelGraphic>();
  full->LoadFromFile(file);
  view->AdoptLoadedPixelGraphic(std::move(full), file, 0, ahead);
  qvtest::Grab(*view);
  ASSERT_TRUE(WaitFor([&] { return view->PaintPixelGraphic() != nullptr; }));
  EXPECT_EQ(view->PaintPixelGraphic()->Width(), view->PicBox().Width());
  EXPECT_EQ(view->PaintPixelGraphic()->GetPixel(7, 7), RGB(0, 255, 0));

  TPGImage wider;
  wider.SetBorderStyle(bsNone);
  wider.resize(420, 300);
  wider.SetDisplayDepth(32);
  wider.SetStretchMode(smMedium);
  wider.SetStretch(sAlwaysKAR);
  auto again = std::make_unique<TPixelGraphic>();
  again->LoadFromFile(file);
  wider.AdoptLoadedPixelGraphic(std::move(again), file, 0, ahead);
  qvtest::Grab(wider);
  ASSERT_TRUE(WaitFor([&] { return wider.PaintPixelGraphic() != nullptr; }));
  EXPECT_EQ(wider.PaintPixelGraphic()->Width(), wider.PicBox().Width());
  EXPECT_NE(wider.PaintPixelGraphic()->GetPixel(7, 7), RGB(0, 255, 0));

  photo->SaveToFile(dir + "/photo.bmp");
  EXPECT_EQ(view->FittedCopyOf(dir + "/photo.bmp").get().Decoded, nullptr);
}

}  // namespace
