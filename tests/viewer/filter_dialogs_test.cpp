// The filter dialogs: their value texts, properties (limited, wrapped, read back rounded),
// the filter they keep configured, Cancel and OK, the form they build, and the preview that
// follows the sliders on a worker with only the latest settings computed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

#include "filter_test_support.h"
#include "image/filters/apply_filter.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/conv_filter.h"
#include "image/filters/dialogs/conv_filter_dialogs.h"
#include "image/filters/dialogs/filter_dialog_form.h"
#include "image/filters/dialogs/filter_preview.h"
#include "image/filters/dialogs/filter_value_texts.h"
#include "image/filters/dialogs/tone_filter_dialogs.h"
#include "image/filters/dialogs/xxx_filter_dialogs.h"
#include "image/filters/filter_tables.h"
#include "image/filters/xxx_filter.h"
#include "image/view/pg_image.h"

namespace qv {
namespace {

using qvtest::Difference;
using qvtest::Pattern;
using qvtest::ProcessUntil;
using qvtest::WhenModal;

// PowerOfFiveText shows 5 to the power position/100. Position 50 gives √5 ≈ 2.236, shown as
// "2.24", and -100 gives 0.20. Zero takes "±" where the other texts take a sign.
TEST(FilterValueTexts, EveryKindOfText) {
  struct Case {
    QString (*text)(int);
    int position;
    const char* want;
  } cases[] = {{PercentText, 25, "+25%"},       {PercentText, 0, "±0%"},
               {PercentText, -40, "-40%"},      {DegreesText, 15, "+15°"},
               {DegreesText, 0, "±0°"},         {DegreesText, -30, "-30°"},
               {PowerOfFiveText, -100, "0.20"}, {PowerOfFiveText, 0, "1.00"},
               {PowerOfFiveText, 100, "5.00"},  {PowerOfFiveText, 50, "2.24"},
               {HundredthsText, 75, "0.75"},    {HundredthsText, 250, "2.50"},
               {PlainPercentText, 50, "50%"},   {PlainPercentText, 1000, "1000%"}};
  for (const Case& c : cases) EXPECT_EQ(c.text(c.position), QString::fromUtf8(c.want)) << c.want;
}

// Hue wraps by 360: 270 becomes -90 and -200 becomes 160. Lightness and the RGB percents are
// limited to -100 to 100 instead.
TEST(FilterDialogProperties, HueIsWrappedAndPercentsLimited) {
  THLSFilterDialog hls;
  hls.SetH(270);
  EXPECT_EQ(hls.H(), -90);
  hls.SetH(-200);
  EXPECT_EQ(hls.H(), 160);
  hls.SetL(250);
  EXPECT_EQ(hls.L(), 100);
  TRGBFilterDialog rgb;
  rgb.SetGreen(-1000);
  EXPECT_EQ(rgb.Green(), -100);
}

// A contrast of 10 lies past 5¹, so the slider stops at position 100 and reads back 5. For gamma
// 2, 100·log₅2 ≈ 43.07 gives position 43; 5^0.43 ≈ 1.997 reads back as 2 because it is rounded.
TEST(FilterDialogProperties, ContrastAndGammaAreSliderPositionsOfPowersOfFive) {
  TBCGFilterDialog bcg;
  bcg.SetContrast(10);
  EXPECT_EQ(bcg.Slider[1].Position, 100);
  EXPECT_DOUBLE_EQ(bcg.Contrast(), 5);
  bcg.SetContrast(0.1);
  EXPECT_DOUBLE_EQ(bcg.Contrast(), 0.2);
  bcg.SetGamma(2);
  EXPECT_EQ(bcg.Slider[2].Position, 43);
  EXPECT_DOUBLE_EQ(bcg.Gamma(), 2);
  // The filter receives the unrounded power of the position.
  bcg.Slider[1].Position = 50;
  EXPECT_EQ(bcg.ValueText2(), "2.24");
  bcg.ConfigureFilter(bcg.Filter());
  EXPECT_NEAR(static_cast<TBCGFilter&>(bcg.Filter()).Contrast, std::sqrt(5.0), 1e-12);
}

// The deviation is limited to 1.3 at the top, and the radius to 0.5 at the bottom. The written
// 0.745 must read back as 0.74, and a percent of 500 is held at 100.
TEST(FilterDialogProperties, ConvolutionValuesAreHundredthsWithinTheirRanges) {
  TSharpenFilterDialog sharpen;
  sharpen.SetStdDeviation(2);
  EXPECT_DOUBLE_EQ(sharpen.StdDeviation(), 1.3);
  sharpen.SetStdDeviation(0.745);
  EXPECT_DOUBLE_EQ(sharpen.StdDeviation(), 0.74);
  sharpen.SetPercent(500);
  EXPECT_EQ(sharpen.Percent(), 100);
  TBlurFilterDialog blur;
  blur.SetRadius(0.1);
  EXPECT_DOUBLE_EQ(blur.Radius(), 0.5);
  TContourFilterDialog contour;
  EXPECT_EQ(contour.DistributionShape(), dsRect);
  // The black-background setting maps to the second radio button and clears the first.
  contour.SetBlackBk(true);
  EXPECT_TRUE(contour.Radio2Selected);
  EXPECT_FALSE(contour.Radio1Selected);
}

// A property write reaches the filter without the dialog ever opening.
TEST(FilterDialogProperties, WrittenValuesConfigureTheFilterAtOnce) {
  TBCGFilterDialog bcg;
  bcg.SetBrightness(40);
  auto image = Pattern(8, 6), expected = qvtest::CopyOf(*image);
  ApplyFilter(*image, bcg.Filter(), *image);
  TBCGFilter reference;
  reference.Brightness = 40;
  ApplyFilter(*expected, reference, *expected);
  EXPECT_EQ(Difference(*image, *expected), "");

  // The expected filter uses 0.75 as the deviation, which is the Detail dialog's default, as
  // ConvolutionDialogsOpenWithTheirDefaults shows.
  TDetailFilterDialog detail;
  detail.SetPercent(30);
  auto a = Pattern(9, 7);
  TPixelGraphic got, want;
  ApplyFilter(got, detail.Filter(), *a);
  TConvFilter conv;
  conv.SetDetail(dsGaussian, true, 0.75, 30);
  ApplyFilter(want, conv, *a);
  EXPECT_EQ(Difference(got, want), "");
}

// Opens `dialog` over `image`, runs `step` on its form, and gives Execute's answer.
template <class D>
bool OpenDialog(D& dialog, TPixelGraphic* image, std::function<void(TFilterDialogForm&)> step) {
  // The handler is queued before Execute because Execute blocks until the form closes. Convolution
  // dialogs are executed without an image.
  WhenModal<TFilterDialogForm>(step);
  if constexpr (std::is_base_of_v<TConvFilterDialog, D>)
    return dialog.Execute();
  else
    return dialog.Execute(*image);
}

TEST(FilterDialogForm, ConvolutionDialogsOpenWithTheirDefaults) {
  struct Case {
    std::unique_ptr<TConvFilterDialog> dialog;
    const char *caption, *v1, *v2;
    bool radios;
  };
  // Every case is rejected, so ok must be false. The convolution forms have no preview, and only
  // Contour has the radio buttons, with the first one checked.
  Case cases[] = {{std::make_unique<TSharpenFilterDialog>(), "Sharpen", "0.75", "50%", false},
                  {std::make_unique<TDetailFilterDialog>(), "Detail", "0.75", "75%", false},
                  {std::make_unique<TSmoothFilterDialog>(), "Smooth", "1.30", "100%", false},
                  {std::make_unique<TContourFilterDialog>(), "Contour", "1.00", "100%", true},
                  {std::make_unique<TBlurFilterDialog>(), "Blur", "2.50", "100%", false}};
  for (Case& c : cases) {
    QString v1, v2, title;
    bool white = false, preview = true;
    bool ok = OpenDialog(*c.dialog, nullptr, [&](TFilterDialogForm& f) {
      title = f.windowTitle();
      v1 = f.ValueLabel(0)->text();
      v2 = f.ValueLabel(1)->text();
      preview = f.PreviewControl() != nullptr;
      // Radio(0) is tested for null before Radio(1) is used, because dialogs without radios give
      // none.
      white = f.Radio(0) && f.Radio(0)->isChecked() && !f.Radio(1)->isChecked();
      f.reject();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(title, c.caption);
    EXPECT_EQ(v1, c.v1) << c.caption;
    EXPECT_EQ(v2, c.v2) << c.caption;
    EXPECT_FALSE(preview) << c.caption;
    EXPECT_EQ(white, c.radios) << c.caption;
  }
}

// The sliders are moved and then rejected. Red returns to its written 10 and Blue to 0, and the
// filter's tables match those values again.
TEST(FilterDialogForm, CancelRestoresTheValuesAndTheFilter) {
  TRGBFilterDialog rgb;
  rgb.SetRed(10);
  auto image = Pattern(40, 30);
  bool ok = OpenDialog(rgb, image.get(), [](TFilterDialogForm& f) {
    f.SliderControl(0)->setValue(60);
    f.SliderControl(2)->setValue(-35);
    f.reject();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(rgb.Red(), 10);
  EXPECT_EQ(rgb.Blue(), 0);
  auto& filter = static_cast<TRGBFilter&>(rgb.Filter());
  EXPECT_EQ(filter.Table1, PercentOffsetTable(10));
  EXPECT_EQ(filter.Table3, PercentOffsetTable(0));
}

// Slider 1 at 50 shows "2.24", and Contrast reads back that rounded value. Radio 1 turns on the Y
// option, both in the dialog and in its filter.
TEST(FilterDialogForm, OkKeepsWhatTheControlsShowed) {
  TBCGFilterDialog bcg;
  auto image = Pattern(40, 30);
  QString text;
  bool ok = OpenDialog(bcg, image.get(), [&](TFilterDialogForm& f) {
    f.SliderControl(1)->setValue(50);
    f.Radio(1)->setChecked(true);
    text = f.ValueLabel(1)->text();
    f.accept();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, "2.24");
  EXPECT_TRUE(bcg.UseY());
  EXPECT_DOUBLE_EQ(bcg.Contrast(), 2.24);
  EXPECT_TRUE(static_cast<TBCGFilter&>(bcg.Filter()).UseY);

  TGrayScaleFilterDialog gray;
  ok = OpenDialog(gray, image.get(), [](TFilterDialogForm& f) {
    f.CheckControl()->setChecked(false);
    f.accept();
  });
  EXPECT_TRUE(ok);
  EXPECT_FALSE(gray.RGBWeighting());
}

// The scale comes from the Negative form and is applied to both forms. Sizes may differ by 2
// pixels from the reference formulas.
TEST(FilterDialogForm, LayoutFollowsTheReferenceSizes) {
  TNegativeFilterDialog negative;
  TBCGFilterDialog bcg;
  auto image = Pattern(20, 20);
  QSize negativeSize, bcgSize;
  double scale = 0;
  QRect preview;
  OpenDialog(negative, image.get(), [&](TFilterDialogForm& f) {
    negativeSize = f.size();
    scale = f.Scale();
    f.reject();
  });
  OpenDialog(bcg, image.get(), [&](TFilterDialogForm& f) {
    bcgSize = f.size();
    preview = f.PreviewControl()->geometry();
    f.reject();
  });
  // Negative: no sliders, M = 40: 2M + 140 wide; the line at 160, the buttons below it.
  EXPECT_NEAR(negativeSize.width(), 220 * scale, 2);
  EXPECT_NEAR(negativeSize.height(), (160 + 46) * scale, 2);
  // BCG: caption width 55, preview at the right edge less the margin.
  EXPECT_NEAR(bcgSize.width(), (10 + 55 + 32 + 10 + 390) * scale, 2);
  EXPECT_NEAR(preview.right() + 1, (10 + 55 + 32 + 10 + 390 - 10) * scale, 2);
  EXPECT_NEAR(bcgSize.height(), (160 + 17 + 10 + 46) * scale, 2);
}

// 1000 x 500 into 140 x 140 scales by 0.14 to give 140 x 70. A smaller picture such as 100 x 50 is
// not enlarged. A zero side gives 0 x 0. For 3000 x 10, the height of about 0.47 is kept at 1.
TEST(FilterPreview, SourceSizeFitsThePreviewArea) {
  struct Case {
    int w, h, cw, ch;
    QSize want;
  } cases[] = {{1000, 500, 140, 140, {140, 70}}, {100, 50, 140, 140, {100, 50}},
               {500, 1000, 140, 140, {70, 140}}, {0, 50, 140, 140, {0, 0}},
               {3000, 10, 140, 140, {140, 1}},   {140, 140, 140, 140, {140, 140}}};
  for (const Case& c : cases)
    EXPECT_EQ(TFilterPreview::SourceSize(c.w, c.h, c.cw, c.ch), c.want) << c.w << "x" << c.h;
}

// The preview shows the filter applied to a reduced copy of the selected part; a burst of
// slider moves starts one computation, with the last value.
TEST(FilterPreview, FollowsTheSlidersWithOnlyTheLatestValue) {
  TRGBFilterDialog rgb;
  auto image = Pattern(600, 400);
  QRect part(100, 50, 300, 150);
  int before = -1, after = -1;
  std::string shown, initial;
  QSize sourceSize;
  // Setting the slider ten times, from 5 to 50, must start exactly one computation, made with the
  // last value of 50.
  WhenModal<TFilterDialogForm>([&](TFilterDialogForm& f) {
    TFilterPreview* p = f.Preview();
    ASSERT_TRUE(ProcessUntil(
        [&] { return p->SourceReady() && f.PreviewControl()->CurrentPixelGraphic(); }));
    p->WaitIdle();
    sourceSize = QSize(p->Source()->Width(), p->Source()->Height());
    // The first picture is the unfiltered source.
    initial = Difference(*f.PreviewControl()->CurrentPixelGraphic(),
                         *qvtest::CopyOf(const_cast<TPixelGraphic&>(*p->Source())));
    before = p->Computations();
    for (int v = 5; v <= 50; v += 5) f.SliderControl(0)->setValue(v);
    p->WaitIdle();
    after = p->Computations();
    TRGBFilter expected;
    expected.Table1 = PercentOffsetTable(50);
    TPixelGraphic want;
    ApplyFilter(want, expected, const_cast<TPixelGraphic&>(*p->Source()));
    shown = Difference(*f.PreviewControl()->CurrentPixelGraphic(), want);
    f.reject();
  });
  // A 300 x 150 part of a 600 x 400 picture. The source keeps the part's 2:1 shape and is no wider
  // than 280.
  rgb.Execute(*image, part);
  EXPECT_EQ(initial, "");
  EXPECT_EQ(after - before, 1);
  EXPECT_EQ(shown, "");
  // 300 x 150 into the preview's client area: as wide as it, half as high.
  EXPECT_EQ(sourceSize.width(), 2 * sourceSize.height());
  EXPECT_LE(sourceSize.width(), 140 * 2);
}

}  // namespace
}  // namespace qv
