/*
 * Implements the convolution filter dialogs: a shared base sets up two sliders for each filter
 * kind and holds the distribution shape and distance flag. Every setter stores its value and then
 * calls Reconfigure, which pushes the current values into the dialog's own filter. Each leaf
 * (sharpen, detail, smooth, contour, blur) sets its captions from messages, calls Init to build
 * the filter, and in ConfigureFilter casts it to TConvFilter and passes its properties. Slider 0
 * holds a standard deviation or radius in hundredths, and slider 1 holds a percentage. SaveValues
 * and RestoreValues copy slider positions so that a cancelled run can revert; contour also saves
 * its background radio.
 */
#include "image/filters/dialogs/conv_filter_dialogs.h"

#include <algorithm>
#include <cmath>

#include "image/core/messages.h"
#include "image/filters/dialogs/filter_value_texts.h"

namespace qv {

namespace {

QString Message(int index) {
  return QString::fromStdString(GetMessage(index));
}

// Marks the slider shown, sets its range and tick spacing, and starts Position at the mark, so the
// default is also the first value. Only the end labels are set; the middle label (index 1) is left
// as it was.
void Configure(TFilterSlider& s, int min, int max, int frequency, int mark, int captionWidth,
               const QString& left, const QString& right) {
  s.Shown = true;
  s.Min = min;
  s.Max = max;
  s.Frequency = frequency;
  s.Mark = mark;
  s.Position = mark;
  s.CaptionWidth = captionWidth;
  s.Labels[0] = left;
  s.Labels[2] = right;
}

// A position from x in hundredths, x first limited to lo..hi (NaN counts as lo).
int HundredthsPosition(double x, double lo, double hi) {
  // For example, x = 7.0 with lo 0.5 and hi 5.0 clamps to 5.0 and gives 500; x = 0.756 gives 75.6,
  // which rounds to 76.
  double v = std::isnan(x) ? lo : std::clamp(x, lo, hi);
  return static_cast<int>(std::nearbyint(v * 100));
}

}  // namespace

TConvFilterDialog::TConvFilterDialog(QObject* parent, Kind kind)
    : TFilterDialog(parent), kind_(kind), shape_(kind == Kind::Contour ? dsRect : dsGaussian) {
  if (kind == Kind::Blur) {
    // Blur radius runs from 0.50 to 5.00 with ticks every 0.50 and a default of 2.50. Strength
    // runs from 10 to 100% with a default of 100. The return skips the standard-deviation setup
    // below.
    Configure(Slider[0], 50, 500, 50, 250, 50, HundredthsText(50), HundredthsText(500));
    Configure(Slider[1], 10, 100, 10, 100, 50, PlainPercentText(10), PlainPercentText(100));
    return;
  }
  // Default standard deviation in hundredths: Smooth 1.30, Contour 1.00, and Sharpen or Detail
  // 0.75.
  int sd = kind == Kind::Smooth ? 130 : kind == Kind::Contour ? 100 : 75;
  Configure(Slider[0], 40, 130, 10, sd, 75, HundredthsText(40), HundredthsText(130));
  if (kind == Kind::Contour) {
    // Contour strength runs from 100 to 1000% with its default at the minimum.
    Configure(Slider[1], 100, 1000, 100, 100, 75, PlainPercentText(100), PlainPercentText(1000));
  } else {
    // Only Sharpen, Detail and Smooth reach this branch: Detail defaults to 75, Smooth to 100 and
    // Sharpen to 50.
    int percent = kind == Kind::Detail ? 75 : kind == Kind::Smooth ? 100 : 50;
    Configure(Slider[1], 10, 100, 10, percent, 75, PlainPercentText(10), PlainPercentText(100));
  }
}

std::unique_ptr<TPGFilter> TConvFilterDialog::CreateFilter() const {
  // Every leaf's ConfigureFilter static_casts to TConvFilter, which relies on this always
  // returning a TConvFilter.
  return std::make_unique<TConvFilter>();
}

QString TConvFilterDialog::ValueText1() const {
  // Formats values the same way as the range labels, so 250 shows like the label for 2.50.
  return HundredthsText(Slider[0].Position);
}
QString TConvFilterDialog::ValueText2() const {
  return PlainPercentText(Slider[1].Position);
}

void TConvFilterDialog::SaveValues() {
  // Only the two slider positions go into the snapshot; the shape and the distance flag are
  // outside it.
  saved_[0] = Slider[0].Position;
  saved_[1] = Slider[1].Position;
}

void TConvFilterDialog::RestoreValues() {
  Slider[0].Position = saved_[0];
  Slider[1].Position = saved_[1];
}

void TConvFilterDialog::SetPercent(int v) {
  // SetPosition clamps to the slider range, so 150 on a 10..100 slider stores 100; Reconfigure
  // then updates the filter.
  Slider[1].SetPosition(v);
  Reconfigure();
}

void TConvFilterDialog::SetDistributionShape(TDistributionShape v) {
  shape_ = v;
  Reconfigure();
}

void TConvFilterDialog::SetUseDistance(bool v) {
  useDistance_ = v;
  Reconfigure();
}

void TConvFilterDialog::SetStdDeviationValue(double v) {
  // Values outside 0.4..1.3 are clamped first, so 2.0 stores 130 and 0.1 stores 40.
  Slider[0].SetPosition(HundredthsPosition(v, 0.4, 1.3));
  Reconfigure();
}

// ---- sharpen, detail, smooth

TSharpenFilterDialog::TSharpenFilterDialog(QObject* parent)
    : TConvFilterDialog(parent, Kind::Sharpen) {
  // Init runs in the leaf constructor, so its virtual CreateFilter and ConfigureFilter calls reach
  // this class's overrides. Captions are set again by RunForm before each form is shown.
  SetCaptions();
  Init();
}

void TSharpenFilterDialog::SetCaptions() {
  FormCaption = Message(74);
  Slider[0].Caption = Message(72);
  Slider[1].Caption = Message(73);
}

void TSharpenFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  // Uses the current shape, distance flag, standard deviation in units and strength percent.
  static_cast<TConvFilter&>(filter).SetSharpen(DistributionShape(), UseDistance(), StdDeviation(),
                                               Percent());
}

TDetailFilterDialog::TDetailFilterDialog(QObject* parent)
    : TConvFilterDialog(parent, Kind::Detail) {
  SetCaptions();
  Init();
}

void TDetailFilterDialog::SetCaptions() {
  FormCaption = Message(75);
  Slider[0].Caption = Message(72);
  Slider[1].Caption = Message(73);
}

void TDetailFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  static_cast<TConvFilter&>(filter).SetDetail(DistributionShape(), UseDistance(), StdDeviation(),
                                              Percent());
}

TSmoothFilterDialog::TSmoothFilterDialog(QObject* parent)
    : TConvFilterDialog(parent, Kind::Smooth) {
  SetCaptions();
  Init();
}

void TSmoothFilterDialog::SetCaptions() {
  FormCaption = Message(76);
  Slider[0].Caption = Message(72);
  Slider[1].Caption = Message(73);
}

void TSmoothFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  static_cast<TConvFilter&>(filter).SetSmooth(DistributionShape(), UseDistance(), StdDeviation(),
                                              Percent());
}

// ---- contour

TContourFilterDialog::TContourFilterDialog(QObject* parent)
    : TConvFilterDialog(parent, Kind::Contour) {
  // Contour shows the radio pair, with radio 1 (not a black background) selected at first.
  RadioShown = true;
  Radio1Selected = true;
  Radio2Selected = false;
  SetCaptions();
  Init();
}

void TContourFilterDialog::SetCaptions() {
  FormCaption = Message(79);
  Slider[0].Caption = Message(72);
  Slider[1].Caption = Message(73);
  Radio1Caption = Message(80);
  Radio2Caption = Message(81);
}

void TContourFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  // The last argument is the inverse of BlackBk, that is, true when radio 1 is selected.
  static_cast<TConvFilter&>(filter).SetContour(DistributionShape(), UseDistance(), StdDeviation(),
                                               Percent(), !BlackBk());
}

void TContourFilterDialog::SaveValues() {
  TConvFilterDialog::SaveValues();
  // Adds the radio state to the base snapshot of the slider positions.
  savedBlack_ = BlackBk();
}

void TContourFilterDialog::RestoreValues() {
  TConvFilterDialog::RestoreValues();
  // Both radios are set from one flag, so exactly one of them ends up selected.
  Radio2Selected = savedBlack_;
  Radio1Selected = !savedBlack_;
}

void TContourFilterDialog::SetBlackBk(bool v) {
  // Keeps the two radio flags opposite before the filter is reconfigured.
  Radio2Selected = v;
  Radio1Selected = !v;
  Reconfigure();
}

// ---- blur

TBlurFilterDialog::TBlurFilterDialog(QObject* parent) : TConvFilterDialog(parent, Kind::Blur) {
  SetCaptions();
  Init();
}

void TBlurFilterDialog::SetCaptions() {
  FormCaption = Message(78);
  Slider[0].Caption = Message(77);
  Slider[1].Caption = Message(73);
}

void TBlurFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  // Blur passes only radius and strength; the shape and distance flag are not used here.
  static_cast<TConvFilter&>(filter).SetBlur(Radius(), Percent());
}

void TBlurFilterDialog::SetRadius(double v) {
  // Clamps to 0.5..5.0 in hundredths, so 0.2 stores 50 and 3.14 stores 314.
  Slider[0].SetPosition(HundredthsPosition(v, 0.5, 5.0));
  Reconfigure();
}

}  // namespace qv
