// The "Colors" tool window: foreground and background swatches overlapping on one panel
// (a click on the panel swaps them, a click on a swatch opens the colour dialog), and the
// preview swatch with the red, green and blue read-out of the colour under the pointer.
#pragma once

#include <QWidget>
#include <array>

#include "image/core/types.h"
#include "image/view/qt_canvas.h"

class QLabel;

namespace qv {

class TColorSwatches : public QWidget {
  Q_OBJECT

 public:
  explicit TColorSwatches(QWidget* parent = nullptr);

  TRGB Color(int slot) const { return colors_[slot]; }
  void SetColor(int slot, TRGB color);
  // The colour dialog's custom colours, as the settings keep them ("CustomColor").
  static QString CustomColorsText();
  static void SetCustomColorsText(const QString& text);

 signals:
  // A colour picked by the person (dialog or swap): the frame writes its settings at once.
  void ColorsPicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void PickColor(int slot);
  void ShowPreview(TRGB color);

  std::array<TRGB, 3> colors_{0xFFFFFF, 0x000000, 0x000000};
  QWidget* panel_;
  QWidget* swatch_[3];
  QLabel* value_[3];
};

TRGB FromQColor(const QColor& c);

}  // namespace qv
