// The convolution filter dialogs: two sliders (standard deviation or radius, and strength)
// and, for Contour, the background colour. They have no preview; the caller sets up the
// convolution from the dialog's filter or its properties.
#pragma once

#include "image/filters/conv_filter.h"
#include "image/filters/dialogs/filter_dialog.h"

namespace qv {

// Its constructor is protected, so only the leaf dialogs create it; Percent and UseDistance are
// exposed as Qt properties with setters that reconfigure the filter.
class TConvFilterDialog : public TFilterDialog {
  Q_OBJECT
  Q_PROPERTY(int Percent READ Percent WRITE SetPercent)
  Q_PROPERTY(bool UseDistance READ UseDistance WRITE SetUseDistance)

 public:
  // Passes no source, so no preview starts. It returns true when the form is confirmed; on cancel,
  // RunForm restores the saved values.
  bool Execute() { return RunForm(nullptr, QRect()); }

  std::unique_ptr<TPGFilter> CreateFilter() const override;
  QString ValueText1() const override;
  QString ValueText2() const override;
  void SaveValues() override;
  void RestoreValues() override;

  // Returns the raw slider 1 position, so 75 means 75% with no scaling.
  int Percent() const { return Slider[1].Position; }
  void SetPercent(int v);
  TDistributionShape DistributionShape() const { return shape_; }
  void SetDistributionShape(TDistributionShape v);
  bool UseDistance() const { return useDistance_; }
  void SetUseDistance(bool v);

 protected:
  // Chooses the slider ranges and defaults in the constructor and the initial distribution shape.
  enum class Kind { Sharpen, Detail, Smooth, Contour, Blur };
  TConvFilterDialog(QObject* parent, Kind kind);
  // Standard deviation (slider 1 in hundredths, 0.4..1.3) of the kernel dialogs.
  double StdDeviationValue() const { return Slider[0].Position / 100.0; }
  void SetStdDeviationValue(double v);
  // Set once by the constructor.
  Kind kind_;

 private:
  // Rectangular for Contour and Gaussian for the other kinds, as set in the constructor
  // initializer.
  TDistributionShape shape_;
  // Starts true for every kind.
  bool useDistance_ = true;
  // Slider 0 and slider 1 positions, copied by SaveValues at the start of each RunForm and written
  // back by RestoreValues on cancel.
  int saved_[2] = {};
};

class TSharpenFilterDialog : public TConvFilterDialog {
  Q_OBJECT
  Q_PROPERTY(double StdDeviation READ StdDeviation WRITE SetStdDeviation)

 public:
  explicit TSharpenFilterDialog(QObject* parent = nullptr);
  void SetCaptions() override;
  void ConfigureFilter(TPGFilter& filter) const override;
  // Slider 0 position divided by 100, so a position of 75 reads as 0.75.
  double StdDeviation() const { return StdDeviationValue(); }
  void SetStdDeviation(double v) { SetStdDeviationValue(v); }
};

class TDetailFilterDialog : public TConvFilterDialog {
  Q_OBJECT
  Q_PROPERTY(double StdDeviation READ StdDeviation WRITE SetStdDeviation)

 public:
  explicit TDetailFilterDialog(QObject* parent = nullptr);
  void SetCaptions() override;
  void ConfigureFilter(TPGFilter& filter) const override;
  double StdDeviation() const { return StdDeviationValue(); }
  void SetStdDeviation(double v) { SetStdDeviationValue(v); }
};

class TSmoothFilterDialog : public TConvFilterDialog {
  Q_OBJECT
  Q_PROPERTY(double StdDeviation READ StdDeviation WRITE SetStdDeviation)

 public:
  explicit TSmoothFilterDialog(QObject* parent = nullptr);
  void SetCaptions() override;
  void ConfigureFilter(TPGFilter& filter) const override;
  double StdDeviation() const { return StdDeviationValue(); }
  void SetStdDeviation(double v) { SetStdDeviationValue(v); }
};

class TContourFilterDialog : public TConvFilterDialog {
  Q_OBJECT
  Q_PROPERTY(double StdDeviation READ StdDeviation WRITE SetStdDeviation)
  Q_PROPERTY(bool BlackBk READ BlackBk WRITE SetBlackBk)

 public:
  explicit TContourFilterDialog(QObject* parent = nullptr);
  void SetCaptions() override;
  void ConfigureFilter(TPGFilter& filter) const override;
  void SaveValues() override;
  void RestoreValues() override;
  double StdDeviation() const { return StdDeviationValue(); }
  void SetStdDeviation(double v) { SetStdDeviationValue(v); }
  // The black background is radio 2; radio 1 means the opposite.
  bool BlackBk() const { return Radio2Selected; }
  void SetBlackBk(bool v);

 private:
  // Radio 2's state at the start of the run, written back on cancel.
  bool savedBlack_ = false;
};

class TBlurFilterDialog : public TConvFilterDialog {
  Q_OBJECT
  Q_PROPERTY(double Radius READ Radius WRITE SetRadius)

 public:
  explicit TBlurFilterDialog(QObject* parent = nullptr);
  void SetCaptions() override;
  void ConfigureFilter(TPGFilter& filter) const override;
  // Slider 1 in hundredths, 0.5..5.
  double Radius() const { return Slider[0].Position / 100.0; }
  void SetRadius(double v);
};

}  // namespace qv
