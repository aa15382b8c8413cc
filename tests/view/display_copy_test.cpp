// The display copy: when one is built, its resolution and size, the worker thread's
// cancel-and-wait, stale results, and the bounded copy of a far zoomed-in view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollBar>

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
