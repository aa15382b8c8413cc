// TFilterForm: the dialog of an effect with parameters. Each parameter has a caption, a
// track bar, a spin box and its range beside it; the values are remembered per effect under
// the dialog's settings key ("Factor1", "Factor2", "Strecth"), read when the dialog shows
// (values outside the current ranges moved into them) and written on OK.
#pragma once

#include <functional>

#include "effects/dialogs/effect_preview_form.h"
#include "platform/settings_store.h"

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace qv {

class TFilterForm : public TEffectPreviewForm {
  Q_OBJECT

 public:
  TFilterForm(const TEffectSpec& spec, const TEffectSize& size, QWidget* parent = nullptr);

  // Range of parameter `index` (0 or 1): track bar, spin box and range label; then every
  // track bar's ticks and page size follow its range.
  void SetMin(int index, int value);
  void SetMax(int index, int value);

  TEffectSettings Settings() const override;
  void ApplyEffect() override;
  // OK: the settings are written, then the dialog closes.
  void accept() override;

  // The settings key under the current user.
  QString RegSection = QStringLiteral("SOFTWARE\\QvViewer\\Filters\\");

  // Called with the changed control before the preview is recomputed.
  std::function<void(QWidget*)> OnChangeF1, OnChangeF2, OnChangeAny;

  QLabel* F1Name;
  QSlider* F1Bar;
  QSpinBox* F1Spin;
  QLabel* F1Min;
  QLabel* F1Max;
  QLabel* F2Name;
  QSlider* F2Bar;
  QSpinBox* F2Spin;
  QLabel* F2Min;
  QLabel* Label4;  // the second parameter's maximum

 protected:
  void Prepare() override;
  // Reading stops silently at the first missing value; subclasses read their own first and
  // give false when reading should stop.
  virtual bool LoadSettings(const SettingsKey& key);
  virtual void SaveSettings(const SettingsKey& key);
  // Hides the second parameter's controls.
  void HideSecond();
  // Adds a labelled extra control below the parameters.
  void AddExtra(QWidget* control, QLabel* caption = nullptr);

 private:
  void BarMoved(int index);
  void SpinEdited(int index);
  void UpdateTicks();
  int extraRow_ = 0;
  bool syncing_ = false;
};

}  // namespace qv
