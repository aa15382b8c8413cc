// TCanvasSize, the "Change Canvas Size" dialog: a new width and height for the drawing area
// and where the picture sits on it, either centred on an axis or by the pixels added on
// each side (negative values crop). The two sides of an axis always add up to the change of
// size on that axis. The "Align Presets" panel sets the placement in one click.
#pragma once

#include <QDialog>
#include <QFrame>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace qv {

class TIniOut;

// The nine placements, row by row from the top left.
enum TAlignPreset {
  apTopLeft = 0,
  apTopCenter,
  apTopRight,
  apMiddleLeft,
  apMiddleCenter,
  apMiddleRight,
  apBottomLeft,
  apBottomCenter,
  apBottomRight
};

class TCanvasSize : public QDialog {
  Q_OBJECT

 public:
  TCanvasSize(int currentWidth, int currentHeight, QWidget* parent = nullptr);
  ~TCanvasSize() override;

  int NewWidth() const;
  int NewHeight() const;
  // Where the old picture's top left corner lands on the new canvas.
  int LeftBorder() const;
  int TopBorder() const;

  QSpinBox* WidthField() const { return newWidth_; }
  QSpinBox* HeightField() const { return newHeight_; }
  QSpinBox* TopField() const { return top_; }
  QSpinBox* BottomField() const { return bottom_; }
  QSpinBox* LeftField() const { return left_; }
  QSpinBox* RightField() const { return right_; }
  QCheckBox* CenterVBox() const { return centerV_; }
  QCheckBox* CenterHBox() const { return centerH_; }
  QPushButton* PresetsButton() const { return presetsButton_; }
  QFrame* PresetsPanel() const { return presets_; }
  QPushButton* PresetButton(TAlignPreset p) const { return presetButtons_[p]; }

  static const char* const kCanvasKey;

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Build();
  QFrame* BuildPresets();
  void ApplyCenter(bool vertical);
  void NewSizeChanged(bool vertical);
  void Balance(QSpinBox* changed);
  void ShowPresets();
  void ApplyPreset(TAlignPreset p);

  int currentWidth_, currentHeight_;
  QLabel* cWidth_;
  QLabel* cHeight_;
  QSpinBox* newWidth_;
  QSpinBox* newHeight_;
  QCheckBox* centerV_;
  QCheckBox* centerH_;
  QSpinBox* top_;
  QSpinBox* bottom_;
  QSpinBox* left_;
  QSpinBox* right_;
  QPushButton* presetsButton_;
  QFrame* presets_;
  QPushButton* presetButtons_[9];
  std::unique_ptr<TIniOut> settings_;
  bool loading_ = false;
};

}  // namespace qv
