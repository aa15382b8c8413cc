// The brightness/contrast/gamma, grayscale and negative filter dialogs, with a preview.
#pragma once

#include "image/filters/dialogs/filter_dialog.h"

namespace qv {

// Brightness is a percent position. Contrast and gamma are positions whose values are 5^(p/100).
// UseY is the second radio button.
class TBCGFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int Brightness READ Brightness WRITE SetBrightness)
  Q_PROPERTY(double Contrast READ Contrast WRITE SetContrast)
  Q_PROPERTY(double Gamma READ Gamma WRITE SetGamma)
  Q_PROPERTY(bool UseY READ UseY WRITE SetUseY)

 public:
  explicit TBCGFilterDialog(QObject* parent = nullptr);

  void SetCaptions() override;
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void ConfigureFilter(TPGFilter& filter) const override;
  QString ValueText1() const override;
  QString ValueText2() const override;
  QString ValueText3() const override;
  // These copy the three positions and the radio choice to and from saved_ and savedUseY_ without
  // calling Reconfigure.
  void SaveValues() override;
  void RestoreValues() override;

  int Brightness() const { return Slider[0].Position; }
  void SetBrightness(int v);
  // Stored as a slider position; reads back 5^(p/100) rounded to two decimals.
  double Contrast() const;
  void SetContrast(double v);
  double Gamma() const;
  void SetGamma(double v);
  bool UseY() const { return Radio2Selected; }
  void SetUseY(bool v);

 private:
  // Slider positions at the last SaveValues, in slider order.
  int saved_[3] = {};
  bool savedUseY_ = false;
};

// One check box, ticked by default, whose state becomes the filter's RGBWeighting.
class TGrayScaleFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT
  Q_PROPERTY(bool RGBWeighting READ RGBWeighting WRITE SetRGBWeighting)

 public:
  explicit TGrayScaleFilterDialog(QObject* parent = nullptr);

  void SetCaptions() override;
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void ConfigureFilter(TPGFilter& filter) const override;
  void SaveValues() override { saved_ = CheckTicked; }
  void RestoreValues() override { CheckTicked = saved_; }

  bool RGBWeighting() const { return CheckTicked; }
  void SetRGBWeighting(bool v);

 private:
  // True matches the box the constructor ticks, so a restore before any save keeps it ticked.
  bool saved_ = true;
};

// Has no controls, so configuring, saving and restoring do nothing.
class TNegativeFilterDialog : public TPreviewFilterDialog {
  Q_OBJECT

 public:
  explicit TNegativeFilterDialog(QObject* parent = nullptr);

  void SetCaptions() override;
  std::unique_ptr<TPGFilter> CreateFilter() const override;
  void ConfigureFilter(TPGFilter&) const override {}
  void SaveValues() override {}
  void RestoreValues() override {}
};

}  // namespace qv
