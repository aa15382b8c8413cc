// The "Change Color Depth" dialog: the current depth, which palette choices are open for
// which depth, the "Include 16 System Colors" rule, the choice it hands over, and sizes
// that would not fit at the new depth.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>

#include "operation_test_support.h"
#include "viewer/dialogs/color_depth_dialog.h"

namespace qv {
namespace {

TEST(ColorDepthDialog, StartsAtTrueColourWithEveryPaletteOptimised) {
  // The first argument is the current depth index: 0 to 3 stand for 2, 16, 256 colours and True
  // Color, as the label test shows. Width and height follow. Although the picture here is 256
  // colours, the dialog still starts at depth 3.
  TColors d(2, 10, 10);
  EXPECT_EQ(d.windowTitle(), "Change Color Depth");
  EXPECT_TRUE(d.DepthButton(3)->isChecked());
  // There is one palette group for each of depths 0 to 2 and none for true colour, so with depth 3
  // chosen all three are disabled.
  for (int n = 0; n < 3; ++n) {
    EXPECT_FALSE(d.SubGroup(n)->isEnabled()) << n;
    EXPECT_TRUE(d.PaletteButton(n, pNone)->isChecked()) << n;
    EXPECT_EQ(d.PaletteButton(n, pNone)->text(), "Optimized");
  }
  EXPECT_EQ(d.Colors4Field()->value(), 2);
  EXPECT_EQ(d.Colors4Field()->maximum(), 16);
  EXPECT_EQ(d.Colors8Field()->minimum(), 2);
  EXPECT_EQ(d.Colors8Field()->maximum(), 256);
  EXPECT_EQ(d.Colors8Label()->text(), "Colors (2...256)");
  EXPECT_TRUE(d.SystemColorsBox()->isChecked());
  EXPECT_TRUE(d.RGBWeightingBox()->isChecked());
  EXPECT_TRUE(d.DitheringBox()->isChecked());
  // Qt treats a single & as a shortcut marker, so "&&" shows one ampersand on the button.
  EXPECT_EQ(d.PaletteButton(0, pBlackWhite)->text(), "Black && White");
  EXPECT_EQ(d.PaletteButton(2, pSpecial216)->text(), "Web-safe (216 colors)");
  EXPECT_EQ(d.PaletteButton(2, pSpecial216)->toolTip(), "Use web-safe colors");
  EXPECT_EQ(d.DepthButton(1)->text(), "16 Colors (4 bpp)");
}

TEST(ColorDepthDialog, TellsTheCurrentDepth) {
  const char* texts[] = {"Current Color Depth: 2 colors", "Current Color Depth: 16 colors",
                         "Current Color Depth: 256 colors", "Current Color Depth: True Color"};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(TColors(n, 1, 1).CurrentDepthLabel()->text(), texts[n]);
}

// Clicking depth n enables only group n. Depth 3 leaves every group disabled.
TEST(ColorDepthDialog, OnlyTheChosenDepthsPalettesAreOpen) {
  TColors d(3, 10, 10);
  for (int n = 0; n < 4; ++n) {
    d.DepthButton(n)->click();
    for (int g = 0; g < 3; ++g) EXPECT_EQ(d.SubGroup(g)->isEnabled(), g == n) << n << " " << g;
  }
}

// Toggling "Include 16 System Colors" moves the 8-bit choice from a fixed palette back to
// Optimized, keeping the depth. While the box is checked, the Optimized count tops out at
// 256-16=240, so the 250 typed with the box clear is clamped down to 240.
TEST(ColorDepthDialog, SystemColoursChooseOptimisedAndNarrowTheCount) {
  TColors d(3, 10, 10);
  d.DepthButton(2)->click();
  d.PaletteButton(2, pSpecial125)->click();
  EXPECT_EQ(d.Choice().palette, pSpecial125);
  d.SystemColorsBox()->click();  // now cleared
  EXPECT_TRUE(d.PaletteButton(2, pNone)->isChecked());
  EXPECT_TRUE(d.DepthButton(2)->isChecked());
  EXPECT_EQ(d.Colors8Field()->maximum(), 256);
  EXPECT_EQ(d.Colors8Label()->text(), "Colors (2...256)");
  d.Colors8Field()->setValue(250);
  d.SystemColorsBox()->click();  // checked again
  EXPECT_EQ(d.Colors8Field()->maximum(), 240);
  EXPECT_EQ(d.Colors8Field()->value(), 240);
  EXPECT_EQ(d.Colors8Label()->text(), "Colors (2...240)");
}

// The rows show what Choice reports. colors stays 2 unless the palette is Optimized at 16 or 256
// colours. systemColors is true only for 256-colour Optimized with the box checked. Every other
// row reports it false even though the box is checked.
TEST(ColorDepthDialog, HandsOverTheChoice) {
  struct Case {
    int depth;
    TPaletteIdent palette;
    int spin;
    bool system, dither, weighting;
    TColorDepthChoice want;
  } cases[] = {
      {0, pBlackWhite, 0, true, true, true, {0, pBlackWhite, 2, false, true, true}},
      {0, pNone, 0, true, false, true, {0, pNone, 2, false, false, true}},
      {1, pGray4, 0, true, true, false, {1, pGray4, 2, false, true, false}},
      {1, pSysGray4, 0, true, true, true, {1, pSysGray4, 2, false, true, true}},
      {1, pGray16, 0, true, true, true, {1, pGray16, 2, false, true, true}},
      {1, pSys16, 0, true, true, true, {1, pSys16, 2, false, true, true}},
      {1, pNone, 9, true, true, true, {1, pNone, 9, false, true, true}},
      {2, pGray236, 0, true, true, true, {2, pGray236, 2, false, true, true}},
      {2, pGray256, 0, true, true, true, {2, pGray256, 2, false, true, true}},
      {2, pSpecial125, 0, true, true, true, {2, pSpecial125, 2, false, true, true}},
      {2, pSpecial216, 0, true, true, true, {2, pSpecial216, 2, false, true, true}},
      {2, pSpecial252, 0, true, true, true, {2, pSpecial252, 2, false, true, true}},
      {2, pNone, 200, true, true, true, {2, pNone, 200, true, true, true}},
      {2, pNone, 77, false, false, false, {2, pNone, 77, false, false, false}},
      {3, pNone, 0, true, true, true, {3, pNone, 2, false, true, true}},
  };
  for (const Case& c : cases) {
    TColors d(3, 10, 10);
    d.DepthButton(c.depth)->click();
    if (c.depth < 3) d.PaletteButton(c.depth, c.palette)->click();
    // The box is toggled before the palette is clicked again, because toggling it moves the
    // 256-colour choice to Optimized.
    if (d.SystemColorsBox()->isChecked() != c.system) d.SystemColorsBox()->click();
    if (c.depth == 2 && c.palette != pNone) d.PaletteButton(c.depth, c.palette)->click();
    // The count is set only for the two depths with a count field. Rows with a fixed palette then
    // expect the reported count of 2 whatever the spin holds.
    if (c.depth == 1) d.Colors4Field()->setValue(c.spin);
    if (c.depth == 2) d.Colors8Field()->setValue(c.spin);
    d.DitheringBox()->setChecked(c.dither);
    d.RGBWeightingBox()->setChecked(c.weighting);
    TColorDepthChoice got = d.Choice();
    EXPECT_EQ(got.bitCountNum, c.want.bitCountNum);
    EXPECT_EQ(got.palette, c.want.palette) << c.depth << " " << int(c.palette);
    EXPECT_EQ(got.colors, c.want.colors) << c.depth << " " << int(c.palette);
    EXPECT_EQ(got.systemColors, c.want.systemColors) << c.depth << " " << int(c.palette);
    EXPECT_EQ(got.dither, c.want.dither);
    EXPECT_EQ(got.rgbWeighting, c.want.rgbWeighting);
  }
}

TEST(ColorDepthDialog, RefusesADepthThePictureCannotHold) {
  // MaxImageBytes is global. It is saved here and put back before the last expectation, so later
  // tests see the usual limit. 2<<20 is 2,097,152 bytes. 1000x1000 needs 3,000,000 bytes at 24
  // bits but only 1,000,000 at 8 bits.
  uint64_t saved = MaxImageBytes;
  MaxImageBytes = 2 << 20;  // 1000 x 1000 fits at 8 bits, not at 24
  TColors d(2, 1000, 1000);
  bool accepted = false;
  QObject::connect(&d, &QDialog::accepted, [&] { accepted = true; });
  QString text;
  qvtest::WhenModal<QMessageBox>([&](QMessageBox& m) {
    text = m.text();
    m.accept();
  });
  // The dialog opens at true colour, so this first accept is refused with the message. After
  // switching to 256 colours, the second accept goes through.
  d.accept();
  EXPECT_FALSE(accepted);
  EXPECT_TRUE(text.contains("1000 x 1000 pixels is too large")) << text.toStdString();
  d.DepthButton(2)->click();
  d.accept();
  MaxImageBytes = saved;
  EXPECT_TRUE(accepted);
}

}  // namespace
}  // namespace qv
