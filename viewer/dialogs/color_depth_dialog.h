// TColors, the "Change Color Depth" dialog: 2, 16 or 256 colours with a choice of palette
// (fixed ones, or one optimised for the picture with a number of colours), or true colour,
// and whether the reduction weighs the channels and dithers. Nothing is kept between uses.
#pragma once

#include <QDialog>
#include <vector>

#include "viewer/commands/operation_images.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace qv {

class TColors : public QDialog {
  Q_OBJECT

 public:
  // The picture's size and depth (BitCountNum 0..3): the depth is shown, the size checked.
  TColors(int currentBitCountNum, int width, int height, QWidget* parent = nullptr);

  TColorDepthChoice Choice() const;

  // The depth buttons, 0: 2 colours ... 3: true colour.
  QRadioButton* DepthButton(int bitCountNum) const { return depth_[bitCountNum]; }
  // A palette button of a depth by its palette (pNone: "Optimized"); null if it has none.
  QRadioButton* PaletteButton(int bitCountNum, TPaletteIdent palette) const;
  QGroupBox* SubGroup(int bitCountNum) const { return sub_[bitCountNum]; }
  QSpinBox* Colors4Field() const { return colors4_; }
  QSpinBox* Colors8Field() const { return colors8_; }
  QLabel* Colors8Label() const { return colors8Label_; }
  QCheckBox* SystemColorsBox() const { return systemColors_; }
  QCheckBox* RGBWeightingBox() const { return rgbWeighting_; }
  QCheckBox* DitheringBox() const { return dithering_; }
  QLabel* CurrentDepthLabel() const { return config_; }

 public slots:
  void accept() override;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct TPaletteButton {
    int bitCountNum;
    TPaletteIdent palette;
    QRadioButton* button;
  };
  void Build();
  QGroupBox* BuildSubGroup(int bitCountNum);
  void ChooseDepth(int bitCountNum);
  void SystemColorsClicked();

  int width_, height_;
  QLabel* config_;
  QRadioButton* depth_[4];
  QGroupBox* sub_[3];
  std::vector<TPaletteButton> palettes_;
  QSpinBox* colors4_;
  QSpinBox* colors8_;
  QLabel* colors8Label_;
  QCheckBox* systemColors_;
  QCheckBox* rgbWeighting_;
  QCheckBox* dithering_;
};

}  // namespace qv
