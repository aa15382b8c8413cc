/*
 * Sets up the brightness/contrast/gamma, grayscale and negative preview dialogs and maps their
 * controls to filter fields. Each constructor fills in its controls, sets the captions and then
 * calls Init. Property setters change one control and call Reconfigure. The contrast and gamma
 * sliders hold positions from -100 to 100, which become 5^(p/100) only when the filter is
 * configured or the property is read.
 */
#include "image/filters/dialogs/tone_filter_dialogs.h"

#include "image/core/messages.h"
#include "image/filters/bcg_filter.h"
#include "image/filters/dialogs/filter_value_texts.h"
#include "image/filters/filter_tables.h"
#include "image/filters/grayscale_filter.h"
#include "image/filters/negative_filter.h"

namespace qv {

namespace {

QString Message(int index) {
  return QString::fromStdString(GetMessage(index));
}

// Every BCG slider spans -100..100 with its mark and start at 0; only the tick frequency differs
// between sliders.
void BCGSlider(TFilterSlider& s, int frequency) {
  s.Shown = true;
  s.Min = -100;
  s.Max = 100;
  s.Frequency = frequency;
  s.Mark = 0;
  s.Position = 0;
  s.CaptionWidth = 55;
}

}  // namespace

// ---- brightness, contrast, gamma

TBCGFilterDialog::TBCGFilterDialog(QObject* parent) : TPreviewFilterDialog(parent) {
  BCGSlider(Slider[0], 10);
  Slider[0].Labels[0] = QStringLiteral("-100%");
  Slider[0].Labels[1] = Message(82) + QStringLiteral("0%");
  Slider[0].Labels[2] = QStringLiteral("+100%");
  // Contrast and gamma share one layout, labelled 0.20, 1.00 and 5.00 at positions -100, 0 and
  // 100.
  for (int k = 1; k < 3; ++k) {
    BCGSlider(Slider[k], 100);
    Slider[k].Labels[0] = PowerOfFiveText(-100);
    Slider[k].Labels[1] = PowerOfFiveText(0);
    Slider[k].Labels[2] = PowerOfFiveText(100);
  }
  RadioShown = true;
  Radio1Selected = true;
  Radio2Selected = false;
  SetCaptions();
  // Init runs last, once sliders, radios and captions hold their starting values.
  Init();
}

void TBCGFilterDialog::SetCaptions() {
  FormCaption = Message(69);
  Slider[0].Caption = Message(66);
  Slider[1].Caption = Message(67);
  Slider[2].Caption = Message(63);
  ExtraLabel = Message(68);
  Radio1Caption = Message(64);
  Radio2Caption = Message(65);
}

std::unique_ptr<TPGFilter> TBCGFilterDialog::CreateFilter() const {
  return std::make_unique<TBCGFilter>();
}

void TBCGFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  auto& f = static_cast<TBCGFilter&>(filter);
  f.Brightness = Slider[0].Position;
  // The filter gets the unrounded power, while Contrast() reads back two decimals: position 50
  // sends 2.2360… but reads 2.24.
  f.Contrast = PowerOfFive(Slider[1].Position);
  f.Gamma = PowerOfFive(Slider[2].Position);
  f.UseY = Radio2Selected;
}

QString TBCGFilterDialog::ValueText1() const {
  return PercentText(Slider[0].Position);
}
QString TBCGFilterDialog::ValueText2() const {
  return PowerOfFiveText(Slider[1].Position);
}
QString TBCGFilterDialog::ValueText3() const {
  return PowerOfFiveText(Slider[2].Position);
}

void TBCGFilterDialog::SaveValues() {
  for (int k = 0; k < 3; ++k) saved_[k] = Slider[k].Position;
  savedUseY_ = UseY();
}

void TBCGFilterDialog::RestoreValues() {
  for (int k = 0; k < 3; ++k) Slider[k].Position = saved_[k];
  Radio2Selected = savedUseY_;
  // Both radios are written so that exactly one stays selected.
  Radio1Selected = !savedUseY_;
}

void TBCGFilterDialog::SetBrightness(int v) {
  Slider[0].SetPosition(v);
  Reconfigure();
}

double TBCGFilterDialog::Contrast() const {
  return RoundedPowerOfFive(Slider[1].Position);
}

void TBCGFilterDialog::SetContrast(double v) {
  // Example: SetContrast(3.0) stores position 68, and Contrast() then reads 2.99, since 5^0.68 ≈
  // 2.987.
  Slider[1].SetPosition(PowerOfFivePosition(v));
  Reconfigure();
}

double TBCGFilterDialog::Gamma() const {
  return RoundedPowerOfFive(Slider[2].Position);
}

void TBCGFilterDialog::SetGamma(double v) {
  Slider[2].SetPosition(PowerOfFivePosition(v));
  Reconfigure();
}

void TBCGFilterDialog::SetUseY(bool v) {
  Radio2Selected = v;
  Radio1Selected = !v;
  Reconfigure();
}

// ---- grayscale

TGrayScaleFilterDialog::TGrayScaleFilterDialog(QObject* parent) : TPreviewFilterDialog(parent) {
  CheckShown = true;
  // Ticked from the start, which matches the initial true of saved_.
  CheckTicked = true;
  SetCaptions();
  Init();
}

void TGrayScaleFilterDialog::SetCaptions() {
  FormCaption = Message(70);
  CheckCaption = Message(71);
}

std::unique_ptr<TPGFilter> TGrayScaleFilterDialog::CreateFilter() const {
  return std::make_unique<TGrayScaleFilter>();
}

void TGrayScaleFilterDialog::ConfigureFilter(TPGFilter& filter) const {
  static_cast<TGrayScaleFilter&>(filter).RGBWeighting = CheckTicked;
}

void TGrayScaleFilterDialog::SetRGBWeighting(bool v) {
  CheckTicked = v;
  Reconfigure();
}

// ---- negative

TNegativeFilterDialog::TNegativeFilterDialog(QObject* parent) : TPreviewFilterDialog(parent) {
  SetCaptions();
  Init();
}

void TNegativeFilterDialog::SetCaptions() {
  FormCaption = Message(62);
}

std::unique_ptr<TPGFilter> TNegativeFilterDialog::CreateFilter() const {
  return std::make_unique<TNegativeFilter>();
}

}  // namespace qv
