/*
 * Builds the colour-space filter dialogs, which share one three-slider layout and turn each slider
 * into one filter table. Slider 1 is a percent slider, or a hue slider in degrees for HLS and HSV;
 * sliders 2 and 3 are percent sliders. Each concrete constructor lets the base build the sliders,
 * then sets the captions and calls Init. Setters store a position and call Reconfigure.
 */
#include "image/filters/dialogs/xxx_filter_dialogs.h"

#include "image/core/messages.h"
#include "image/filters/color_space_filters.h"
#include "image/filters/dialogs/filter_value_texts.h"
#include "image/filters/filter_tables.h"
#include "image/filters/xxx_filter.h"

namespace qv {

namespace {

QString Message(int index) {
  return QString::fromStdString(GetMessage(index));
}

// A percent slider spans -100..100 with ticks every 10 and its neutral mark at 0, labelled at both
// ends and in the middle.
void PercentSlider(TFilterSlider& s) {
  s.Shown = true;
  s.Min = -100;
  s.Max = 100;
  s.Frequency = 10;
  s.Mark = 0;
  s.Position = 0;
  s.CaptionWidth = 14;
  s.Labels[0] = QStringLiteral("-100%");
  s.Labels[1] = Message(82) + QStringLiteral("0%");
  s.Labels[2] = QStringLiteral("+100%");
}

void HueSlider(TFilterSlider& s) {
  s.Shown = true;
  // The hue slider spans a full turn, -180..180 degrees, with ticks every 15.
  s.Min = -180;
  s.Max = 180;
  s.Frequency = 15;
  s.Mark = 0;
  s.Position = 0;
  s.CaptionWidth = 14;
  s.Labels[0] = QStringLiteral("-180") + Message(83);
  s.Labels[1] = Message(82) + QStringLiteral("0") + Message(83);
  s.Labels[2] = QStringLiteral("+180") + Message(83);
}

}  // namespace

TXXXFilterDialog::TXXXFilterDialog(QObject* parent, bool hueFirst)
    : TPreviewFilterDialog(parent), hueFirst_(hueFirst) {
  if (hueFirst)
    HueSlider(Slider[0]);
  else
    PercentSlider(Slider[0]);
  PercentSlider(Slider[1]);
  PercentSlider(Slider[2]);
}

void TXXXFilterDialog::SetCaptionsFrom(int form, int c1, int c2, int c3) {
  FormCaption = Message(form);
  Slider[0].Caption = Message(c1);
  Slider[1].Caption = Message(c2);
  Slider[2].Caption = Message(c3);
}

void TXXXFilterDialog::Set(int k, int value) {
  if (k == 0 && hueFirst_)
    Slider[0].Position = WrapHueSetting(value);
  else
    Slider[k].SetPosition(value);
  Reconfigure();
}

void TXXXFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  auto& f = static_cast<TXXXFilter&>(filter);
  // Example: percent 50 shifts every entry by 127 (50·255 div 100), clamped to 0..255. Hue 90
  // shifts every entry by 64 (90·256 div 360), wrapped within 0..255.
  f.Table1 = hueFirst_ ? HueOffsetTable(Get(0)) : PercentOffsetTable(Get(0));
  f.Table2 = PercentOffsetTable(Get(1));
  f.Table3 = PercentOffsetTable(Get(2));
}

QString TXXXFilterDialog::ValueText1() const {
  return hueFirst_ ? DegreesText(Get(0)) : PercentText(Get(0));
}
QString TXXXFilterDialog::ValueText2() const {
  return PercentText(Get(1));
}
QString TXXXFilterDialog::ValueText3() const {
  return PercentText(Get(2));
}

void TXXXFilterDialog::SaveValues() {
  for (int k = 0; k < 3; ++k) saved_[k] = Get(k);
}

void TXXXFilterDialog::RestoreValues() {
  // Positions are written directly, skipping the limit or wrap of Set and any Reconfigure.
  for (int k = 0; k < 3; ++k) Slider[k].Position = saved_[k];
}

// false makes all three sliders percent sliders.
TRGBFilterDialog::TRGBFilterDialog(QObject* parent) : TXXXFilterDialog(parent, false) {
  SetCaptions();
  Init();
}
std::unique_ptr<TPGFilter> TRGBFilterDialog::CreateFilter() const {
  return std::make_unique<TRGBFilter>();
}

TCMYFilterDialog::TCMYFilterDialog(QObject* parent) : TXXXFilterDialog(parent, false) {
  SetCaptions();
  Init();
}
std::unique_ptr<TPGFilter> TCMYFilterDialog::CreateFilter() const {
  return std::make_unique<TCMYFilter>();
}

TYCbCrFilterDialog::TYCbCrFilterDialog(QObject* parent) : TXXXFilterDialog(parent, false) {
  SetCaptions();
  Init();
}
std::unique_ptr<TPGFilter> TYCbCrFilterDialog::CreateFilter() const {
  return std::make_unique<TYCbCrFilter>();
}

// true makes slider 1 a hue in degrees.
THLSFilterDialog::THLSFilterDialog(QObject* parent) : TXXXFilterDialog(parent, true) {
  SetCaptions();
  Init();
}
std::unique_ptr<TPGFilter> THLSFilterDialog::CreateFilter() const {
  return std::make_unique<THLSFilter>();
}

THSVFilterDialog::THSVFilterDialog(QObject* parent) : TXXXFilterDialog(parent, true) {
  SetCaptions();
  Init();
}
std::unique_ptr<TPGFilter> THSVFilterDialog::CreateFilter() const {
  return std::make_unique<THSVFilter>();
}

}  // namespace qv
