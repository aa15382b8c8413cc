// The "Change Canvas Size" dialog: centring, balanced borders, the nine presets, the
// settings it keeps and the sizes it refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

#include "../platform/platform_test_env.h"
#include "operation_test_support.h"
#include "platform/settings_store.h"
#include "viewer/dialogs/canvas_size_dialog.h"

namespace qv {
namespace {

// Holds the four border spin values in top, bottom, left, right order, so one EXPECT_EQ compares
// all four at once through the defaulted memberwise ==.
struct TBorders {
  int top, bottom, left, right;
  bool operator==(const TBorders&) const = default;
};

// Lets gtest print a TBorders by name in failure messages rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const TBorders& b) {
  return os << "top " << b.top << " bottom " << b.bottom << " left " << b.left << " right "
            << b.right;
}

// Reads the four spin boxes in the same top, bottom, left, right order that TBorders uses, so a
// brace list such as {0, 30, 0, 20} reads the same way in every test.
TBorders Borders(const TCanvasSize& d) {
  return {d.TopField()->value(), d.BottomField()->value(), d.LeftField()->value(),
          d.RightField()->value()};
}

TEST(CanvasDialog, StartsAtTheCurrentSizeWithNothingAdded) {
  // Each test opens one of these first. The settings tests rely on it, because they expect the
  // canvas key to be absent until an accepted dialog writes it.
  qvtest::ScopedXdgHome home;
  TCanvasSize d(100, 50);
  EXPECT_EQ(d.windowTitle(), "Change Canvas Size");
  EXPECT_EQ(d.findChild<QLabel*>("CWidth")->text(), "100");
  EXPECT_EQ(d.findChild<QLabel*>("CHeight")->text(), "50");
  EXPECT_EQ(d.NewWidth(), 100);
  EXPECT_EQ(d.NewHeight(), 50);
  EXPECT_EQ(Borders(d), (TBorders{0, 0, 0, 0}));
  EXPECT_FALSE(d.CenterVBox()->isChecked());
  EXPECT_EQ(d.WidthField()->minimum(), 1);
  EXPECT_EQ(d.WidthField()->maximum(), 999999999);
  EXPECT_LT(d.TopField()->minimum(), 0);  // negative borders crop
  EXPECT_TRUE(d.PresetsPanel()->isHidden());
}

// The change along each axis is halved with truncation towards zero, and the far side takes the
// rest. For 101x53 from 100x50, width +1 gives left 0 and right 1, and height +3 gives top 1 and
// bottom 2. For 99x47, width -1 gives left 0 and right -1, and height -3 gives top -1 and bottom
// -2.
TEST(CanvasDialog, CentringSplitsTheChangeAndTruncatesTowardsZero) {
  qvtest::ScopedXdgHome home;
  struct Case {
    int w, h;
    TBorders want;
  } cases[] = {{120, 80, {15, 15, 10, 10}},
               {90, 40, {-5, -5, -5, -5}},
               {101, 53, {1, 2, 0, 1}},
               {99, 47, {-1, -2, 0, -1}}};
  for (const Case& c : cases) {
    TCanvasSize d(100, 50);
    // Checking both centre boxes disables the border fields of those axes, so only the size fields
    // drive the borders.
    d.CenterVBox()->click();
    d.CenterHBox()->click();
    EXPECT_FALSE(d.TopField()->isEnabled());
    EXPECT_FALSE(d.RightField()->isEnabled());
    d.WidthField()->setValue(c.w);
    d.HeightField()->setValue(c.h);
    EXPECT_EQ(Borders(d), c.want) << c.w << "x" << c.h;
    EXPECT_EQ(d.LeftBorder(), c.want.left);
    EXPECT_EQ(d.TopBorder(), c.want.top);
  }
}

// From 100x50 to 120x80 there are 30 extra rows and 20 extra columns. Setting one side makes the
// opposite side the remainder. Top 7 gives bottom 30-7=23. Bottom -4 gives top 30+4=34. Right 25
// gives left 20-25=-5.
TEST(CanvasDialog, EachBorderBalancesTheOppositeOne) {
  qvtest::ScopedXdgHome home;
  TCanvasSize d(100, 50);
  d.WidthField()->setValue(120);
  d.HeightField()->setValue(80);
  // Without centring the change goes to the bottom and the right first.
  EXPECT_EQ(Borders(d), (TBorders{0, 30, 0, 20}));
  d.TopField()->setValue(7);
  EXPECT_EQ(d.BottomField()->value(), 23);
  d.BottomField()->setValue(-4);
  EXPECT_EQ(d.TopField()->value(), 34);
  d.RightField()->setValue(25);
  EXPECT_EQ(d.LeftField()->value(), -5);
  // A new size keeps the top and left and moves the other side.
  d.HeightField()->setValue(60);
  EXPECT_EQ(Borders(d), (TBorders{34, -24, -5, 25}));
  // Centring afterwards re-splits the axis; clearing it enables the fields again.
  d.CenterVBox()->click();
  EXPECT_EQ(d.TopField()->value(), 5);
  EXPECT_EQ(d.BottomField()->value(), 5);
  d.CenterVBox()->click();
  EXPECT_TRUE(d.TopField()->isEnabled());
}

// Every case grows 100x50 to 120x80, which adds 30 rows and 20 columns. The middle row of presets
// checks vertical centring and the centre column checks horizontal centring. Every other preset
// clears them and puts the whole change on one side.
TEST(CanvasDialog, PresetsPlaceThePicture) {
  qvtest::ScopedXdgHome home;
  struct Case {
    TAlignPreset preset;
    TBorders want;
    bool centerV, centerH;
  } cases[] = {
      {apTopLeft, {0, 30, 0, 20}, false, false},
      {apTopCenter, {0, 30, 10, 10}, false, true},
      {apTopRight, {0, 30, 20, 0}, false, false},
      {apMiddleLeft, {15, 15, 0, 20}, true, false},
      {apMiddleCenter, {15, 15, 10, 10}, true, true},
      {apMiddleRight, {15, 15, 20, 0}, true, false},
      {apBottomLeft, {30, 0, 0, 20}, false, false},
      {apBottomCenter, {30, 0, 10, 10}, false, true},
      {apBottomRight, {30, 0, 20, 0}, false, false},
  };
  for (const Case& c : cases) {
    TCanvasSize d(100, 50);
    // The dialog must be shown, because isVisible is only true for a widget whose window is shown.
    d.show();
    d.WidthField()->setValue(120);
    d.HeightField()->setValue(80);
    // Start from somewhere else, so every preset has to move something.
    d.CenterVBox()->setChecked(!c.centerV);
    d.CenterHBox()->setChecked(!c.centerH);
    d.PresetsButton()->click();
    EXPECT_TRUE(d.PresetsPanel()->isVisible());
    EXPECT_EQ(d.PresetsPanel()->pos(), QPoint(62, 186));
    EXPECT_FALSE(d.PresetsButton()->isEnabled());
    // One preset click sets the borders and the centre boxes, hides the panel and re-enables the
    // Presets button.
    d.PresetButton(c.preset)->click();
    EXPECT_EQ(Borders(d), c.want) << d.PresetButton(c.preset)->accessibleName().toStdString();
    EXPECT_EQ(d.CenterVBox()->isChecked(), c.centerV);
    EXPECT_EQ(d.CenterHBox()->isChecked(), c.centerH);
    EXPECT_FALSE(d.PresetsPanel()->isVisible());
    EXPECT_TRUE(d.PresetsButton()->isEnabled());
  }
  // "Close" only hides the panel.
  TCanvasSize d(100, 50);
  d.show();
  d.PresetsButton()->click();
  QPushButton* close = nullptr;
  // The Close button is found by its text, because the panel offers no accessor for it.
  for (auto* b : d.PresetsPanel()->findChildren<QPushButton*>())
    if (b->text() == "Close") close = b;
  ASSERT_TRUE(close);
  close->click();
  EXPECT_FALSE(d.PresetsPanel()->isVisible());
  EXPECT_TRUE(d.PresetsButton()->isEnabled());
  // Close leaves the borders as they were, which is still all zero on this untouched dialog.
  EXPECT_EQ(Borders(d), (TBorders{0, 0, 0, 0}));
  EXPECT_EQ(d.PresetButton(apBottomRight)->toolTip(), "Align: Bottom Right");
  EXPECT_EQ(d.PresetButton(apTopLeft)->size(), QSize(35, 35));
}

// Reject writes nothing. Accept writes every setting as a string. For 130x70 from 100x50 with
// vertical centring, the 20 extra rows give top and bottom 10 each. The 30 extra columns with left
// 4 give right 26.
TEST(CanvasDialog, KeepsItsSettingsOnOK) {
  qvtest::ScopedXdgHome home;
  {
    TCanvasSize d(100, 50);
    d.WidthField()->setValue(300);
    d.reject();
  }
  EXPECT_FALSE(SettingsStore(hkCurrentUser).KeyExists(TCanvasSize::kCanvasKey));
  {
    TCanvasSize d(100, 50);
    d.WidthField()->setValue(130);
    d.HeightField()->setValue(70);
    d.CenterVBox()->click();
    d.LeftField()->setValue(4);
    d.accept();
  }
  auto key = SettingsStore(hkCurrentUser).OpenKey(TCanvasSize::kCanvasKey, false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString("CenterV").value_or(""), "1");
  EXPECT_EQ(key->ReadString("CenterH").value_or(""), "0");
  EXPECT_EQ(key->ReadString("LastWidth").value_or(""), "130");
  EXPECT_EQ(key->ReadString("LastHeight").value_or(""), "70");
  EXPECT_EQ(key->ReadString("LastTop").value_or(""), "10");
  EXPECT_EQ(key->ReadString("LastBottom").value_or(""), "10");
  EXPECT_EQ(key->ReadString("LastLeft").value_or(""), "4");
  EXPECT_EQ(key->ReadString("LastRigth").value_or(""), "26");
  // Read back against another picture: the sides are balanced for its size.
  TCanvasSize d(110, 60);
  EXPECT_EQ(d.NewWidth(), 130);
  EXPECT_TRUE(d.CenterVBox()->isChecked());
  EXPECT_EQ(Borders(d), (TBorders{5, 5, 4, 16}));
  // Untrusted values: a width outside 1..999999999 is clamped by the field.
  key->WriteString("LastWidth", "-7");
  EXPECT_EQ(TCanvasSize(110, 60).NewWidth(), 1);
}

// 999999999 x 999999999 is far above the size limit. Accept shows a message box instead of
// closing, so accepted is never emitted and no settings are saved.
TEST(CanvasDialog, RefusesACanvasTooLargeToHold) {
  qvtest::ScopedXdgHome home;
  TCanvasSize d(100, 50);
  bool accepted = false;
  QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
  d.WidthField()->setValue(999999999);
  d.HeightField()->setValue(999999999);
  QString text;
  // The handler must be in place before accept, because the message box runs modally inside that
  // call.
  qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
    text = m.text();
    m.accept();
  });
  d.accept();
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(text.contains("999999999 x 999999999 pixels is too large")) << text.toStdString();
  EXPECT_FALSE(SettingsStore(hkCurrentUser).KeyExists(TCanvasSize::kCanvasKey));
}

}  // namespace
}  // namespace qv
