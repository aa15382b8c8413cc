// The effect dialogs: ranges that follow the picture's size, settings read (and moved into
// range) when a dialog shows and written only on OK, the parameter rules (Twist never 0),
// and the preview: exact for small pictures (OK then takes it as it is), a 1:1 crop or a
// reduced copy for large ones, computed on a worker for the latest settings only.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include "effects/bitmap_effects.h"
#include "effects/dialogs/effect_catalog.h"
#include "effects/dialogs/effect_filters.h"
#include "effects/dialogs/effect_preview.h"
#include "filter_test_support.h"
#include "image/view/pg_image.h"
#include "platform/settings_store.h"

namespace qv {
namespace {

using qvtest::CopyOf;
using qvtest::Difference;
using qvtest::Pattern;

// Looks up an effect's catalog entry by id; an id the catalog lacks is reported as a failure that
// names it.
const TEffectSpec& Spec(const char* id) {
  const TEffectSpec* s = FindEffectSpec(id);
  EXPECT_NE(s, nullptr) << id;
  return *s;
}

// Opens the current user's stored settings for one effect. The suffix is the effect's subkey with
// its trailing backslash and is appended to the effect root; create makes the key when it is
// absent.
std::optional<SettingsKey> Key(const char* suffix, bool create = false) {
  return SettingsStore(hkCurrentUser)
      .OpenKey(QString::fromLatin1(EffectKeyRoot()) + suffix, create);
}

class EffectDialogs : public ::testing::Test {
 protected:
  // A dialog for `id` over `picture` (its `region`, all when empty), shown and previewed.
  template <class T = TFilterForm>
  std::unique_ptr<T> Open(const char* id, TPixelGraphic& picture, QRect region = QRect()) {
    if (region.isEmpty()) region = QRect(0, 0, picture.Width(), picture.Height());
    TEffectSize size{region.width(), region.height(), picture.Width(), picture.Height()};
    std::unique_ptr<TEffectPreviewForm> form = MakeEffectForm(Spec(id), size, nullptr);
    // The source is set before the dialog shows, and the wait after showing lets the first preview
    // finish, so each test starts with nothing pending on the worker.
    form->SetSource(&picture, region);
    form->show();
    form->Previewer().WaitIdle();
    auto* typed = dynamic_cast<T*>(form.get());
    EXPECT_NE(typed, nullptr) << id;
    // Ownership passes from the base pointer to the typed one: release gives up the object without
    // deleting it, and the returned pointer deletes it instead.
    form.release();
    return std::unique_ptr<T>(typed);
  }
  qvtest::ScopedXdgHome home_;
};

TEST_F(EffectDialogs, RangesFollowTheSizeOfTheSelectionOrImage) {
  auto picture = Pattern(120, 90);
  // Each case is the expected range for an effect over a region of the 120×90 picture, or over the
  // whole picture where the region is empty. Mosaic's maximum is the region's smaller side (90,
  // then 40), while HeightMap keeps 90 over a 50×50 region.
  struct Case {
    const char* id;
    QRect region;
    int min, max;
  } cases[] = {
      {"EffectMosaic", {}, 1, 90},
      {"EffectMosaic", {0, 0, 40, 70}, 1, 40},
      {"EffectButtonize", {}, 0, 22},
      {"EffectAddNoise", {0, 0, 60, 55}, 0, 55},
      {"EffectTile", {0, 0, 10, 10}, 2, 40},
      {"EffectTexturizeOverlap", {}, 2, 40},
      {"EffectHeightMap", {0, 0, 50, 50}, 1, 90},
      {"EffectTriangles", {}, 1, 210},
      {"EffectTwist", {}, -100, 100},
      {"EffectSolarize", {}, 1, 254},
      {"EffectPosterize", {}, 2, 255},
      {"EffectMakeSeamless", {}, 0, 100},
      {"EffectShake", {}, 1, 50},
      {"EffectGaussianBlur", {}, 0, 50},
  };
  // Slider, spin box and maximum label must agree, and ticks fall every range/15, at least 1:
  // Mosaic 1 to 90 gives 89/15 = 5, Solarize 1 to 254 gives 16, and Tile 2 to 40 gives 2.
  for (const Case& c : cases) {
    auto form = Open(c.id, *picture, c.region);
    EXPECT_EQ(form->F1Bar->minimum(), c.min) << c.id;
    EXPECT_EQ(form->F1Bar->maximum(), c.max) << c.id;
    EXPECT_EQ(form->F1Spin->maximum(), c.max) << c.id;
    EXPECT_EQ(form->F1Max->text(), QString::number(c.max)) << c.id;
    EXPECT_EQ(form->F1Bar->tickInterval(), std::max(1, (c.max - c.min) / 15)) << c.id;
  }
  // A picture too small for a range gives the minimum alone.
  auto tiny = Pattern(4, 4);
  // Tile kept 40 over a 10×10 region of the 120×90 picture but falls to its minimum 2 on a 4×4
  // picture, so its maximum follows the picture, not the region.
  EXPECT_EQ(Open("EffectTile", *tiny)->F1Bar->maximum(), 2);
}

TEST_F(EffectDialogs, StoredValuesAreMovedIntoTheRangeAndWrittenOnlyOnOk) {
  Key("Mosaic\\", true)->WriteInteger("Factor1", 999);
  Key("Mosaic\\")->WriteInteger("Factor2", 7);
  Key("Mosaic\\")->WriteString("Strecth", "1");
  auto picture = Pattern(40, 30);
  auto form = Open("EffectMosaic", *picture);
  // The stored 999 is moved into Mosaic's range 1 to 30, the smaller side of 40×30.
  EXPECT_EQ(form->F1Bar->value(), 30);
  EXPECT_EQ(form->F1Spin->value(), 30);
  EXPECT_TRUE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->F2Bar->isVisible());
  EXPECT_EQ(form->F1Bar->toolTip(), "Increase/Decrease the Size");
  form->F1Bar->setValue(5);
  // Cancel writes nothing: Factor1 keeps the stored 999, neither the 5 set on the slider nor the
  // 30 it was moved to.
  form->reject();
  EXPECT_EQ(Key("Mosaic\\")->ReadInteger("Factor1"), 999);
  form = Open("EffectMosaic", *picture);
  form->F1Spin->setValue(6);
  form->CheckBox1->setChecked(false);
  // OK writes the dialog's values: Factor1 becomes the 6 set on the spin box, the hidden Factor2
  // keeps its 7, and the cleared box is stored as 0.
  form->accept();
  EXPECT_EQ(Key("Mosaic\\")->ReadInteger("Factor1"), 6);
  EXPECT_EQ(Key("Mosaic\\")->ReadInteger("Factor2"), 7);
  EXPECT_EQ(Key("Mosaic\\")->ReadInteger("Strecth"), 0);
}

// A missing value ends the reading: what follows keeps the dialog's own values.
TEST_F(EffectDialogs, ReadingStopsAtTheFirstMissingValue) {
  Key("Ripple\\", true)->WriteInteger("Factor1", 40);  // no RippleType: nothing is read
  Key("Wave\\", true)->WriteInteger("Factor1", 12);    // no WaveType: read on
  Key("Wave\\")->WriteInteger("Factor2", 3);
  auto picture = Pattern(64, 64);
  EXPECT_EQ(Open("EffectRipple", *picture)->F1Bar->value(), 1);
  auto wave = Open<TWaveFilter>("EffectWave", *picture);
  EXPECT_EQ(wave->F1Bar->value(), 12);
  EXPECT_EQ(wave->F2Bar->value(), 3);
  EXPECT_EQ(wave->ComboBox1->currentIndex(), 0);
  wave->ComboBox1->setCurrentIndex(2);
  wave->accept();
  EXPECT_EQ(Key("Wave\\")->ReadInteger("WaveType"), 2);
}

// Solarize's range is 1 to 254 and Posterize's is 2 to 255, so the 1 stored through Solarize is
// read by Posterize and moved up to its minimum 2.
TEST_F(EffectDialogs, SolarizeAndPosterizeShareTheirValue) {
  auto picture = Pattern(30, 30);
  auto solarize = Open("EffectSolarize", *picture);
  solarize->F1Bar->setValue(1);
  solarize->accept();
  EXPECT_EQ(Open("EffectPosterize", *picture)->F1Bar->value(), 2);
}

TEST_F(EffectDialogs, MonochromeIsKeptOnlyForAddNoise) {
  auto picture = Pattern(80, 80);
  // Opened as TCommonFilter to reach CheckBox2, which is null for effects that do not have it.
  auto noise = Open<TCommonFilter>("EffectAddNoise", *picture);
  ASSERT_NE(noise->CheckBox2, nullptr);
  EXPECT_EQ(noise->CheckBox2->text(), "Monochrome");
  noise->CheckBox2->setChecked(true);
  noise->accept();
  EXPECT_EQ(Key("AddNoise\\")->ReadInteger("Monocrome"), 1);
  auto dark = Open<TCommonFilter>("EffectDarkness", *picture);
  EXPECT_EQ(dark->CheckBox2, nullptr);
  dark->accept();
  EXPECT_FALSE(Key("Darkness\\")->ValueExists("Monocrome"));
}

TEST_F(EffectDialogs, TwistIsNeverZero) {
  auto picture = Pattern(50, 50);
  auto twist = Open("EffectTwist", *picture);
  // Twist's range of -100 to 100 passes through 0, so a 0 set on the slider is moved to 1; the
  // wait lets that change reach the spin box and the settings.
  twist->F1Bar->setValue(0);
  twist->Previewer().WaitIdle();
  EXPECT_EQ(twist->F1Bar->value(), 1);
  EXPECT_EQ(twist->F1Spin->value(), 1);
  EXPECT_EQ(twist->Settings().F1, 1);
}

// A small picture's preview is the exact result, which OK takes as it is; "Stretch" only
// fits it anew.
TEST_F(EffectDialogs, SmallPicturesPreviewTheExactResult) {
  auto picture = Pattern(90, 70);
  auto form = Open("EffectMosaic", *picture);
  form->F1Bar->setValue(6);
  form->Previewer().WaitIdle();
  // The count is taken once the value 6 has settled, so only the Stretch change below is measured.
  int computations = form->Previewer().Computations();
  form->CheckBox1->setChecked(true);
  form->Previewer().WaitIdle();
  EXPECT_EQ(form->Previewer().Computations(), computations);
  EXPECT_EQ(form->Preview1->Stretch(), sAlwaysKAR);
  auto expected = CopyOf(*picture);
  Mosaic(TBitmapView(*expected), 6);
  EXPECT_EQ(Difference(*form->Preview1->CurrentPixelGraphic(), *expected), "");
  std::unique_ptr<TPixelGraphic> result = form->TakeResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(Difference(*result, *expected), "");
  // The preview started from a copy: the picture itself is untouched.
  EXPECT_EQ(Difference(*picture, *Pattern(90, 70)), "");
}

TEST_F(EffectDialogs, ABurstOfMovesComputesTheLastOnly) {
  auto picture = Pattern(300, 200);
  auto form = Open("EffectDarkness", *picture);
  int before = form->Previewer().Computations();
  for (int v = 10; v <= 200; v += 10) form->F1Bar->setValue(v);
  form->Previewer().WaitIdle();
  // The first move starts at once; the rest wait and are replaced by the last.
  EXPECT_LE(form->Previewer().Computations() - before, 2);
  // The shown preview must be Darkness at 200, the last move, over the whole 300×200 picture, so
  // no earlier move's result is left showing.
  auto expected = CopyOf(*picture);
  Darkness(TBitmapView(*expected), 200);
  EXPECT_EQ(Difference(*form->Preview1->CurrentPixelGraphic(), *expected), "");
}

TEST(EffectPreviewPlan, ChoosesExactCropOrReduced) {
  QSize area(250, 190);
  // The arguments are the picture size, the preview area, whether to fit, the effect's reach and a
  // limit of 1 << 20 = 1,048,576; an 800×600 picture stays Exact at full size.
  auto plan = PlanEffectPreview({800, 600}, area, false, TEffectReach::Local, 1 << 20);
  EXPECT_EQ(plan.Kind, TEffectPreviewPlan::Exact);
  EXPECT_EQ(plan.Size, QSize(800, 600));
  // A 4000×3000 picture is not Exact, so a 1:1 crop the size of the area is centred: (4000 - 250)
  // / 2 = 1875 and (3000 - 190) / 2 = 1405.
  plan = PlanEffectPreview({4000, 3000}, area, false, TEffectReach::Local, 1 << 20);
  EXPECT_EQ(plan.Kind, TEffectPreviewPlan::Crop);
  EXPECT_EQ(plan.Source, QRect(1875, 1405, 250, 190));
  // Fitting reduces the whole picture into the area and keeps its shape: 250/4000 = 0.0625, and
  // 3000 × 0.0625 = 187.5 comes out as 188.
  plan = PlanEffectPreview({4000, 3000}, area, true, TEffectReach::Local, 1 << 20);
  EXPECT_EQ(plan.Kind, TEffectPreviewPlan::Reduced);
  EXPECT_EQ(plan.Size, QSize(250, 188));
  // An effect that reaches over the whole picture is reduced even without fitting, at the width's
  // scale of 250/4000.
  plan = PlanEffectPreview({4000, 3000}, area, false, TEffectReach::Whole, 1 << 20);
  EXPECT_EQ(plan.Kind, TEffectPreviewPlan::Reduced);
  EXPECT_DOUBLE_EQ(plan.Scale, 250.0 / 4000);
}

TEST(EffectPreviewPlan, ReducedPreviewsScaleLengthsInPixels) {
  TEffectPreviewPlan reduced;
  reduced.Kind = TEffectPreviewPlan::Reduced;
  reduced.Scale = 0.1;
  TEffectSettings s;
  s.F1 = 25;
  s.F2 = 120;
  s.Spot = TRect{100, 200, 300, 400};
  TEffectSettings b = PreviewSettings(Spec("EffectButtonize"), s, reduced);
  EXPECT_EQ(b.F1, 3);    // depth is a length
  EXPECT_EQ(b.F2, 120);  // weight is not
  EXPECT_EQ(b.Spot.Left, 10);
  EXPECT_EQ(b.Spot.Bottom, 40);
  s.F1 = -3;
  // -3 × 0.1 = -0.3 would round to 0, which Twist never takes, so the sign is kept and the result
  // is -1.
  EXPECT_EQ(PreviewSettings(Spec("EffectTwist"), s, reduced).F1, -1);  // never 0
  TEffectPreviewPlan crop;
  crop.Kind = TEffectPreviewPlan::Crop;
  // A crop shifts the spot by the crop's origin instead of scaling it: 100 - 50 = 50 and 200 - 60
  // = 140.
  crop.Source = QRect(50, 60, 100, 100);
  TEffectSettings c = PreviewSettings(Spec("EffectSpotLight"), s, crop);
  EXPECT_EQ(c.Spot.Left, 50);
  EXPECT_EQ(c.Spot.Top, 140);
}

// A large picture, previewed 1:1: the preview shows the effect on the middle of it.
TEST_F(EffectDialogs, LargePicturesPreviewTheMiddleAtFullScale) {
  auto picture = Pattern(1400, 800);
  auto form = Open("EffectDarkness", *picture);
  form->F1Bar->setValue(100);
  form->Previewer().WaitIdle();
  // The plan is read after the wait, so it is the one the shown preview used; 1400×800 is large
  // enough to be cropped.
  const TEffectPreviewPlan& plan = form->Previewer().Plan();
  ASSERT_EQ(plan.Kind, TEffectPreviewPlan::Crop);
  // The expected preview is the plan's source rectangle copied into a 24-bit picture of the plan's
  // size, then darkened by 100.
  TPixelGraphic crop;
  crop.SetSize(plan.Size.width(), plan.Size.height(), 3);
  crop.CopyRect(0, 0, plan.Size.width(), plan.Size.height(), *picture, plan.Source.left(),
                plan.Source.top());
  Darkness(TBitmapView(crop), 100);
  EXPECT_EQ(Difference(*form->Preview1->CurrentPixelGraphic(), crop), "");
  EXPECT_EQ(form->TakeResult(), nullptr);  // nothing exact to take
  // Fitting it changes the preview to the whole picture, reduced.
  form->CheckBox1->setChecked(true);
  form->Previewer().WaitIdle();
  EXPECT_EQ(form->Previewer().Plan().Kind, TEffectPreviewPlan::Reduced);
  EXPECT_EQ(form->Preview1->CurrentPixelGraphic()->Width(), form->Previewer().Plan().Size.width());
}

TEST_F(EffectDialogs, SpotLightFollowsTheRectangleOnThePreview) {
  auto picture = Pattern(120, 100);
  auto form = Open<TSpotLF>("EffectSpotLight", *picture);
  form->SetColor(RGB(255, 0, 0));
  ASSERT_TRUE(form->Preview1->Selection());
  EXPECT_EQ(form->Preview1->SelectionRect(), QRect(30, 30, 30, 30));
  // The bounds read as left, top, width, height, so 10, 20, 50, 40 give Left 10 and Bottom 20 + 40
  // = 60.
  form->Preview1->SetSelectionBounds(10, 20, 50, 40);
  form->Previewer().WaitIdle();
  TEffectSettings s = form->Settings();
  EXPECT_EQ(s.Spot.Left, 10);
  EXPECT_EQ(s.Spot.Bottom, 60);
  auto expected = CopyOf(*picture);
  SpotLight(TBitmapView(*expected), s.F1, s.Spot, RGB(255, 0, 0));
  // 120×100 is small enough for an exact preview, so the whole picture is compared with SpotLight
  // applied to a copy using the dialog's settings.
  EXPECT_EQ(Difference(*form->Preview1->CurrentPixelGraphic(), *expected), "");
}

}  // namespace
}  // namespace qv
