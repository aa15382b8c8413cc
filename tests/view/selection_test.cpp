// The selection and mouse modes, driven by synthetic mouse events on the offscreen platform.
#include <gtest/gtest.h>

#include <vector>

#include "view_test_support.h"

using namespace qv;
using qvtest::Mouse;

namespace {

// Each view is 300 x 300 and shows a 100 x 100 image at zoom 1, so PicBox points given to Mouse
// equal image pixels. changes counts OnSelectionChange and made counts OnSelectionMade.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::App();
    view = std::make_unique<TPGImage>();
    view->SetBorderStyle(bsNone);
    view->resize(300, 300);
    view->SetUseThread(false);
    view->AdoptPixelGraphic(qvtest::Gradient(100, 100));
    view->OnSelectionChange = [this](TPGImage*) { ++changes; };
    view->OnSelectionMade = [this](TPGImage*) { ++made; };
  }
  void Drag(QPoint from, QPoint to) {
    Mouse(*view, QEvent::MouseButtonPress, from);
    // The move carries no button of its own, only Left among the held buttons, as Qt reports
    // drags; a held-button set of NoButton would end the drag.
    Mouse(*view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(*view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  QRect Sel() const { return view->SelectionRect(); }

  std::unique_ptr<TPGImage> view;
  int changes = 0, made = 0;
};

// The corners are normalised and both end pixels are included. From (10, 10) to (5, 20), left is 5
// and width is 10 - 5 + 1 = 6; top is 10 and height is 20 - 10 + 1 = 11.
TEST_F(SelectionTest, CreatingSpansBothCornerPixels) {
  view->SetActionMode(amCreateSelection);
  Drag({10, 10}, {5, 20});
  EXPECT_TRUE(view->Selection());
  EXPECT_EQ(Sel(), QRect(5, 10, 6, 11));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(view->DragState(), dsIdle);
}

TEST_F(SelectionTest, ClickWithoutMovingMakesOnePixel) {
  view->SetActionMode(amCreateSelection);
  Mouse(*view, QEvent::MouseButtonPress, {40, 30});
  Mouse(*view, QEvent::MouseButtonRelease, {40, 30}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Sel(), QRect(40, 30, 1, 1));
  EXPECT_EQ(made, 1);
}

// In create mode a press inside the old selection still starts a new one, giving 6 x 3 from (30,
// 30) to (35, 32). In move-resize-create mode the same drag moves the restored 30 x 30 selection
// by (5, 2) instead.
TEST_F(SelectionTest, InsideTheSelectionModesDiffer) {
  view->SetSelectionBounds(20, 20, 30, 30);
  view->SetSelection(true);
  view->SetActionMode(amCreateSelection);  // starts a new one
  Drag({30, 30}, {35, 32});
  EXPECT_EQ(Sel(), QRect(30, 30, 6, 3));
  view->SetSelectionBounds(20, 20, 30, 30);
  view->SetActionMode(amMoveResizeCreateSelection);  // moves the existing one
  Drag({30, 30}, {35, 32});
  EXPECT_EQ(Sel(), QRect(25, 22, 30, 30));
}

// Moving is clamped so that at least one column and one row stay on the 100 x 100 image. Far right
// stops the left edge at 99. Far up-left stops it at 1 - 30 = -29, so the selection's last column
// stays at image column 0.
TEST_F(SelectionTest, MovingKeepsOneColumnAndRowOnTheImage) {
  view->SetSelectionBounds(20, 20, 30, 30);
  view->SetSelection(true);
  view->SetActionMode(amMoveSelection);
  Mouse(*view, QEvent::MouseButtonPress, {25, 25});
  Mouse(*view, QEvent::MouseMove, {290, 25}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(view->SelectionLeft(), 99);
  Mouse(*view, QEvent::MouseMove, {-200, -200}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(view->SelectionLeft(), 1 - 30);
  EXPECT_EQ(view->SelectionTop(), 1 - 30);
  Mouse(*view, QEvent::MouseButtonRelease, {0, 0}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(made, 1);
}

TEST_F(SelectionTest, HandlesResizeAndNeverBelowOnePixel) {
  view->SetSelectionBounds(20, 20, 30, 30);
  view->SetSelection(true);
  view->SetActionMode(amMoveResizeCreateSelection);
  // Middle-right handle sits at x = R + 3 .. R + 8, y = my - 2 .. my + 3.
  Drag({55, 35}, {0, 35});
  EXPECT_EQ(Sel(), QRect(20, 20, 1, 30));
  // Top-left handle: the bottom-right corner stays.
  view->SetSelectionBounds(20, 20, 30, 30);
  Drag({15, 15}, {10, 5});
  // The top-left handle moves by (-5, -10) while the bottom-right corner stays at (49, 49), giving
  // 35 x 40.
  EXPECT_EQ(Sel(), QRect(15, 10, 35, 40));
  // Bottom-middle handle.
  view->SetSelectionBounds(20, 20, 30, 30);
  Drag({35, 55}, {35, 70});
  EXPECT_EQ(Sel(), QRect(20, 20, 30, 45));
}

// Image dragging needs something to scroll. The 100 x 100 image fits, so a press stays idle and
// the cursor over it is the PicBox's own. With 1000 x 1000, a move from (100, 100) to (60, 70)
// scrolls by the 40 and 30 pixels moved.
TEST_F(SelectionTest, MoveImageOnlyWhenScrollable) {
  view->SetActionMode(amMoveImage);
  Mouse(*view, QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(view->DragState(), dsIdle);  // the image fits: nothing happens
  Mouse(*view, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view->CursorAt(view->PicBoxClientRect().topLeft() + QPoint(5, 5)).shape(),
            view->PicBox().Cursor.shape());

  view->AdoptPixelGraphic(qvtest::Gradient(1000, 1000));
  Mouse(*view, QEvent::MouseButtonPress, {100, 100});
  EXPECT_EQ(view->DragState(), dsMoveImage);
  Mouse(*view, QEvent::MouseMove, {60, 70}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(view->HorzScrollBar().Position(), 40);
  EXPECT_EQ(view->VertScrollBar().Position(), 30);
  Mouse(*view, QEvent::MouseButtonRelease, {60, 70}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(view->DragState(), dsIdle);
  EXPECT_EQ(made, 0);
}

// A right-button press starts no drag. For the left drag, the user's PicBox OnMouseUp runs before
// the view ends its own drag.
TEST_F(SelectionTest, OtherButtonsStartNothingAndUserUpRunsFirst) {
  view->SetActionMode(amCreateSelection);
  Mouse(*view, QEvent::MouseButtonPress, {10, 10}, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(view->DragState(), dsIdle);
  EXPECT_FALSE(view->Selection());
  std::vector<int> seen;
  view->PicBox().OnMouseUp = [&](TPGImage* v, const TPicBoxMouseEvent&) {
    seen.push_back(v->DragState());
  };
  Drag({10, 10}, {12, 12});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], dsCreateSelection);  // still dragging when the user's handler ran
}

// A move during a drag with no button held is treated as a missed release. The drag ends, and the
// selection keeps the single pixel from the press.
TEST_F(SelectionTest, LostCaptureEndsTheDrag) {
  view->SetActionMode(amCreateSelection);
  Mouse(*view, QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(view->DragState(), dsCreateSelection);
  // The button went up while a modal box had the mouse: the next move has no button.
  Mouse(*view, QEvent::MouseMove, {20, 20}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(view->DragState(), dsIdle);
  EXPECT_EQ(Sel(), QRect(10, 10, 1, 1));
}

TEST_F(SelectionTest, EventsOnlyForRealChanges) {
  // The baseline is read after SetSelectionBounds, so only the later calls are counted.
  view->SetSelectionBounds(1, 2, 3, 4);
  int before = changes;
  view->SetSelectionLeft(1);
  EXPECT_EQ(changes, before);
  view->SetSelectionLeft(5);
  EXPECT_EQ(changes, before + 1);
  view->SetSelection(true);
  view->SetSelection(true);
  EXPECT_EQ(changes, before + 2);
}

TEST_F(SelectionTest, FrameIsDrawnInTheSelectionColours) {
  view->SetSelectionColor1(Qt::blue);
  view->SetSelectionColor2(Qt::yellow);
  view->SetSelectionBounds(10, 10, 20, 20);
  view->SetSelection(true);
  QImage img = qvtest::Grab(*view);
  // The frame runs one pixel outside the rectangle; its pixels take one of the two colours.
  for (int x = 9; x < 31; ++x) {
    TRGB c = qvtest::At(img, x, 9);
    EXPECT_TRUE(c == RGB(0, 0, 255) || c == RGB(255, 255, 0)) << x;
  }
  // Inside the frame the image shows through: pixel (15, 15) is 600 % 256 = 88 in red and green,
  // with 200 in blue.
  EXPECT_EQ(qvtest::At(img, 15, 15), RGB(15 * 40 % 256, 15 * 40 % 256, 200));
}

}  // namespace
