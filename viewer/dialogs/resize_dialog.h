// TResizeForm, the "Resize" dialog: a new size in pixels or in percent of the current one,
// the resampling kernel and whether the aspect ratio is kept. It only collects the choice
// and keeps it in the settings; the Resize command does the work.
#pragma once

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace qv {

class TIniOut;

class TResizeForm : public QDialog {
  Q_OBJECT

 public:
  // The current size fills the value labels, the ratio box and the fields' starting values;
  // stored choices replace the starting values.
  TResizeForm(int currentWidth, int currentHeight, QWidget* parent = nullptr);
  ~TResizeForm() override;

  bool PixelSize() const;
  // The size the choice gives: the pixel fields, or the current size scaled by the percent
  // fields (rounded to the nearest, halves to even). May be 0, negative or huge.
  int64_t NewWidth() const;
  int64_t NewHeight() const;
  int FilterIndex() const;

  QSpinBox* WidthField() const { return width_; }
  QSpinBox* HeightField() const { return height_; }
  QSpinBox* WidthPercentField() const { return widthPercent_; }
  QSpinBox* HeightPercentField() const { return heightPercent_; }
  QLineEdit* RatioField() const { return ratio_; }
  QCheckBox* KeepAspectBox() const { return keepAspect_; }
  QRadioButton* PixelButton() const { return pixel_; }
  QRadioButton* PercentButton() const { return percent_; }
  QComboBox* FilterList() const { return filter_; }

  // Where the settings live: the kernel under kResizeKey, the rest under kResizeFieldsKey.
  static const char* const kResizeKey;
  static const char* const kResizeFieldsKey;

 public slots:
  void accept() override;
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Build();
  void ChooseMode();
  bool Ratio(double& ratio);
  void HeightChanged();
  void WidthChanged();
  void PercentChanged(QSpinBox* changed);
  void KeepAspectClicked();

  int currentWidth_, currentHeight_;
  QLabel* cWidth_;
  QLabel* cHeight_;
  QRadioButton* pixel_;
  QRadioButton* percent_;
  QSpinBox* width_;
  QSpinBox* height_;
  QSpinBox* widthPercent_;
  QSpinBox* heightPercent_;
  QComboBox* filter_;
  QCheckBox* keepAspect_;
  QLineEdit* ratio_;
  std::unique_ptr<TIniOut> settings_;
  bool applying_ = false;  // a rule is setting a field: its own change runs no rule
};

}  // namespace qv
