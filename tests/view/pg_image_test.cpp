// The view control on the offscreen platform: layout and scrolling, drawn pixels at several
// zooms, tiling flips, image ownership, loading and saving.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>

#include "image/core/exceptions.h"
#include "test_support.h"
#include "view_test_support.h"

using namespace qv;
using qvtest::At;
using qvtest::Grab;

namespace {

// Each test gets a fresh 200 x 200 view with no border and no worker thread, so grabbed pixels can
// be checked against image pixels, and every layout number is taken from 200 minus whatever scroll
// bar appears.
class PGImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    view = std::make_unique<TPGImage>();
    view->SetBorderStyle(bsNone);
    view->resize(200, 200);
    view->SetUseThread(false);  // display copies are built inside the paint
  }
  // The scroll bar width comes from the running style rather than a fixed number, so expectations
  // that subtract a bar stay right on any platform style.
  int Extent() const { return view->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
  std::unique_ptr<TPGImage> view;
};

// With no image the PicBox has width 0, and centring puts it at x 100, half of 200. Every grabbed
// pixel, checked here at two spots, is therefore margin painted in Color.
TEST_F(PGImageTest, WithoutImageOnlyMarginsArePainted) {
  view->Color = Qt::green;
  view->SetCenter(true);
  QImage img = Grab(*view);
  EXPECT_EQ(view->PicBox().Width(), 0);
  EXPECT_EQ(view->PicBox().Left(), 100);
  EXPECT_EQ(At(img, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(At(img, 150, 190), RGB(0, 255, 0));
}

// At zooms 1, 3 and 10 each image pixel becomes a scale x scale block and is sampled at the
// block's centre. For example, at zoom 3 pixel (2, 1) is read at (7, 4) and must be RGB(80, 40,
// 200). At zoom 0.5 the 4-pixel-wide image shrinks to 2, and only the top-left pixel is checked.
TEST_F(PGImageTest, DrawsPixelsAtSeveralZooms) {
  view->AdoptPixelGraphic(qvtest::Gradient(4, 2));
  view->SetStretch(sZoomKAR);
  for (double zoom : {1.0, 3.0, 10.0, 0.5}) {
    view->SetZoomFactor(zoom);
    QImage img = Grab(*view);
    // For zooms below 1 the scale is set to 1, but that branch leaves the loop before the scale is
    // used.
    int scale = zoom < 1 ? 1 : static_cast<int>(zoom);
    if (zoom < 1) {
      EXPECT_EQ(view->PicBox().Width(), 2);
      EXPECT_EQ(At(img, 0, 0), RGB(0, 0, 200));  // every other column and row dropped
      continue;
    }
    ASSERT_EQ(view->PicBox().Width(), 4 * scale);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(img, x * scale + scale / 2, y * scale + scale / 2), RGB(x * 40, y * 40, 200))
            << zoom << " " << x << "," << y;
  }
}

// Gradient(2, 1) has two pixels, so a horizontal flip swaps them. At zoom 10 each copy is 20 x 10.
// With mirror tiling, x 20..29 of the second copy shows pixel 1 and x 30..39 shows pixel 0. With
// repeat tiling, x 25 is pixel 0 again, and x 195 lies in the right half of the tenth copy, so it
// shows pixel 1.
TEST_F(PGImageTest, FlipsAndMirroredTiles) {
  view->AdoptPixelGraphic(qvtest::Gradient(2, 1));  // (0,0,200) then (40,0,200)
  view->SetFlipHorizontal(true);
  QImage img = Grab(*view);
  EXPECT_EQ(At(img, 0, 0), RGB(40, 0, 200));
  EXPECT_EQ(At(img, 1, 0), RGB(0, 0, 200));
  view->SetFlipHorizontal(false);
  view->SetStretch(sZoomKAR);
  view->SetZoomFactor(10);  // 20 x 10 tiles
  view->SetTiling(tMirror);
  img = Grab(*view);
  // Column 0 plain, column 1 mirrored left to right.
  EXPECT_EQ(At(img, 5, 5), RGB(0, 0, 200));
  EXPECT_EQ(At(img, 15, 5), RGB(40, 0, 200));
  EXPECT_EQ(At(img, 25, 5), RGB(40, 0, 200));
  EXPECT_EQ(At(img, 35, 5), RGB(0, 0, 200));
  view->SetTiling(tRepeat);
  img = Grab(*view);
  EXPECT_EQ(At(img, 25, 5), RGB(0, 0, 200));
  EXPECT_EQ(At(img, 195, 195), RGB(40, 0, 200));
}

TEST_F(PGImageTest, TinyImageTiledAcrossTheViewUsesOnePattern) {
  auto g = qvtest::Gradient(1, 2);
  view->AdoptPixelGraphic(std::move(g));
  view->SetTiling(tMirrorVertical);
  QImage img = Grab(*view);
  // Rows go 0,1 | 1,0 | 0,1 ... from the top.
  const TRGB row0 = RGB(0, 0, 200), row1 = RGB(0, 40, 200);
  const TRGB expect[6] = {row0, row1, row1, row0, row0, row1};
  // The image is one pixel wide, so any column gives the same answer; x 7 is the eighth copy
  // across.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(At(img, 7, y), expect[y]) << y;
  EXPECT_EQ(At(img, 199, 199), row0);  // row 199: block 49, odd, second row mirrored
}

// A 400 x 50 image in the 200 x 200 view needs only the horizontal bar. That bar takes Extent off
// the client height, and centring scrolls to (400 - 200) / 2 = 100. The vertical offset uses the
// reduced height: with a 16-pixel bar the top would be (200 - 16 - 50) / 2 = 67.
TEST_F(PGImageTest, CentredWideImageScrollsToItsMiddle) {
  view->SetCenter(true);
  view->AdoptPixelGraphic(qvtest::Gradient(400, 50));
  EXPECT_TRUE(view->HorzScrollBar().Shown());
  EXPECT_FALSE(view->VertScrollBar().Shown());
  EXPECT_EQ(view->ClientHeight(), 200 - Extent());
  EXPECT_EQ(view->HorzScrollBar().Position(), (400 - 200) / 2);
  EXPECT_EQ(view->PicBox().Top(), (200 - Extent() - 50) / 2);
  // Scrolling moves the PicBox; a forced rearrange scrolls back to the middle.
  view->HorzScrollBar().SetPosition(0);
  EXPECT_EQ(view->PicBoxClientRect().left(), 0);
  // A position past the end is clamped to the maximum rather than rejected.
  view->HorzScrollBar().SetPosition(100000);
  EXPECT_EQ(view->HorzScrollBar().Position(), view->HorzScrollBar().MaximumPosition());
  view->Rearrange(true);
  EXPECT_EQ(view->HorzScrollBar().Position(), (400 - view->ClientWidth()) / 2);
}

// OnZoomFactorChange counts only real changes. Setting zoom 2 counts once. Repeating zoom 2 or
// sZoomKAR counts nothing. Switching to shrink-KAR with a 10 x 10 image that already fits returns
// the effective zoom to 1, which is the second change.
TEST_F(PGImageTest, ZoomEventsOnlyOnChange) {
  int changes = 0;
  view->OnZoomFactorChange = [&](TPGImage*) { ++changes; };
  view->AdoptPixelGraphic(qvtest::Gradient(10, 10));
  view->SetStretch(sZoomKAR);
  view->SetZoomFactor(2);
  EXPECT_EQ(changes, 1);
  view->SetZoomFactor(2);
  view->SetStretch(sZoomKAR);
  EXPECT_EQ(changes, 1);
  view->SetStretch(sShrinkKAR);  // fits: zoom back to 1
  EXPECT_EQ(changes, 2);
  EXPECT_DOUBLE_EQ(view->EffectiveZoom(), 1.0);
}

// At zoom 7 the 20000-pixel row becomes 140000 wide. Image pixel 19999 starts at 19999 * 7 =
// 139993, and the last PicBox column, 139993 + 6, maps back to 19999.
TEST_F(PGImageTest, CoordinateMapsDoNotOverflow) {
  view->AdoptPixelGraphic(qvtest::Gradient(20000, 1));
  view->SetStretch(sZoomKAR);
  view->SetZoomFactor(7);
  EXPECT_EQ(view->PicBox().Width(), 140000);
  EXPECT_EQ(view->ImageToPicBoxX(19999), 139993);
  EXPECT_EQ(view->PicBoxToImageX(139999), 19999);
}

TEST_F(PGImageTest, SameImageAssignedOrAdoptedIsANoOp) {
  view->AdoptPixelGraphic(qvtest::Gradient(5, 5));
  TPixelGraphic* shown = view->CurrentPixelGraphic();
  view->SetPixelGraphic(shown);
  EXPECT_EQ(view->CurrentPixelGraphic(), shown);
  // The unique_ptr wraps the pointer the view already owns. The test depends on the view spotting
  // its own image and changing nothing.
  view->AdoptPixelGraphic(std::unique_ptr<TPixelGraphic>(shown));
  EXPECT_EQ(view->CurrentPixelGraphic(), shown);
  EXPECT_EQ(view->GraphicWidth(), 5);
  // Assigning copies; the caller keeps its image.
  auto other = qvtest::Gradient(3, 2);
  view->SetPixelGraphic(other.get());
  EXPECT_NE(view->CurrentPixelGraphic(), other.get());
  EXPECT_EQ(view->GraphicWidth(), 3);
  // A null pointer clears the image, and the graphic width drops to 0.
  view->SetPixelGraphic(nullptr);
  EXPECT_EQ(view->CurrentPixelGraphic(), nullptr);
  EXPECT_EQ(view->GraphicWidth(), 0);
}

// Resizing the shown image directly through PixelGraphic() fires OnPixelGraphicChange once, and
// the PicBox follows the new 30-pixel width without any call on the view.
TEST_F(PGImageTest, ChangesOfTheShownImageRelayout) {
  view->AdoptPixelGraphic(qvtest::Gradient(5, 5));
  int changes = 0;
  view->OnPixelGraphicChange = [&](TPGImage*) { ++changes; };
  view->PixelGraphic()->SetSize(30, 20, 3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(view->PicBox().Width(), 30);
}

// A three-byte file fails in the BMP reader, and the failed load also drops the image and file
// name that were there before.
TEST_F(PGImageTest, LoadFailureLeavesNoImageAndSaveNeedsOne) {
  std::string dir = qvtest::TempDir();
  qvtest::WriteFileBytes(dir + "/bad.bmp", {'B', 'M', 1});
  view->AdoptPixelGraphic(qvtest::Gradient(5, 5));
  EXPECT_THROW(view->LoadFromFile(dir + "/bad.bmp"), EPGBMPFileFormatReader);
  EXPECT_EQ(view->CurrentPixelGraphic(), nullptr);
  EXPECT_EQ(view->FileName(), "");
  try {
    view->SaveToFile(dir + "/out.bmp");
    // FAIL() catches the case where no exception is thrown at all.
    FAIL();
  } catch (const EPGEmpty& e) {
    EXPECT_STREQ(e.what(), "PixelGraphic is empty");
  }
  // SetFileName only stores the name, even one ending in a slash, and loads nothing.
  view->SetFileName(dir + "/");
  EXPECT_EQ(view->FileName(), dir + "/");
  EXPECT_EQ(view->CurrentPixelGraphic(), nullptr);
  // A good file loads, and saving keeps the name.
  TPixelGraphic g;
  g.SetSize(4, 3, 3);
  g.SaveToFile(dir + "/ok.bmp");
  view->LoadFromFile(dir + "/ok.bmp");
  EXPECT_EQ(view->GraphicWidth(), 4);
  view->SaveToFile(dir + "/copy.bmp");
  EXPECT_EQ(view->FileName(), dir + "/copy.bmp");
}

// Limits are 300 wide by 100 high. The 150 x 150 image is clamped to height 100, which then needs
// a vertical bar, so the reported width is 150 + Extent. Turning AutoSize on resizes the widget to
// exactly that.
TEST_F(PGImageTest, AutoSizeReportsAndAppliesTheClampedSize) {
  int w = 0, h = 0;
  view->OnNewAutoSize = [&](TPGImage*, int aw, int ah) { w = aw, h = ah; };
  view->SetAutoSizeLimits(0, 0, 300, 100);
  view->AdoptPixelGraphic(qvtest::Gradient(150, 150));
  EXPECT_EQ(w, 150 + Extent());  // the height overflows, so a vertical bar is counted
  EXPECT_EQ(h, 100);
  view->SetAutoSize(true);
  EXPECT_EQ(view->height(), 100);
  EXPECT_EQ(view->width(), w);
}

}  // namespace
