// TFilterDialogForm: the modal form a filter dialog builds at run time, laid out after the
// dialog's reference layout (sliders with their captions, range labels and value texts, a
// preview, a check box or a radio pair, OK and Cancel), scaled to the screen and font.
#pragma once

#include <QDialog>
#include <QSlider>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace qv {

class TFilterDialog;
class TFilterPreview;
class TPGImage;
class TPixelGraphic;

// A track bar with a small mark at its default position.
class TMarkedSlider : public QSlider {
  Q_OBJECT

 public:
  TMarkedSlider(int mark, QWidget* parent);
  int Mark() const { return mark_; }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int mark_;
};

class TFilterDialogForm : public QDialog {
  Q_OBJECT

 public:
  TFilterDialogForm(TFilterDialog& dialog, QWidget* parent = nullptr);
  ~TFilterDialogForm() override;

  // Starts the preview of `rect` of `source` (all of it when empty).
  void StartPreview(TPixelGraphic& source, const QRect& rect);

  // ---- the controls, for tests and the accessibility tree
  QSlider* SliderControl(int k) const { return sliders_[k]; }
  QLabel* ValueLabel(int k) const { return values_[k]; }
  QCheckBox* CheckControl() const { return check_; }
  QRadioButton* Radio(int k) const { return k == 0 ? radio1_ : radio2_; }
  TPGImage* PreviewControl() const { return preview_; }
  TFilterPreview* Preview() const { return previewer_; }
  // The layout's scale (screen and font against the reference layout).
  double Scale() const { return scale_; }

 private:
  void Build();
  void ControlChanged();
  QRect Scaled(int x, int y, int w, int h) const;

  TFilterDialog& dialog_;
  double scale_ = 1;
  QSlider* sliders_[3] = {};
  QLabel* values_[3] = {};
  QCheckBox* check_ = nullptr;
  QRadioButton* radio1_ = nullptr;
  QRadioButton* radio2_ = nullptr;
  TPGImage* preview_ = nullptr;
  TFilterPreview* previewer_ = nullptr;
  bool building_ = false;
};

}  // namespace qv
